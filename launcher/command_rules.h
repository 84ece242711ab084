#pragma once
// Which commands the window offers in a given state; the menus ask here each
// time they open, so the rules can be tested without a window.
namespace kaskader {

struct EditorState {
  bool file_selected = false;  // a batch file of the list is loaded
  bool modified = false;       // the editor holds unsaved changes
  bool has_lines = false;      // the editor holds at least one line
};

struct EnabledCommands {
  bool new_batch, modify, duplicate, remove, save, save_as, execute, settings_menus;
};

EnabledCommands CommandsFor(const EditorState& s);

}  // namespace kaskader

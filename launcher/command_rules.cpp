/*
 * Unsaved changes switch off new_batch, modify, duplicate and settings_menus, are required by
 * save, and do not affect remove or execute.
 */
#include "launcher/command_rules.h"

namespace kaskader {

EnabledCommands CommandsFor(const EditorState& s) {
  EnabledCommands c{};
  c.new_batch = !s.modified;
  c.modify = s.file_selected && !s.modified;
  c.duplicate = s.file_selected && !s.modified;
  c.remove = s.file_selected;
  c.save = s.file_selected && s.modified;
  c.save_as = s.file_selected || s.modified;
  c.execute = s.has_lines;
  c.settings_menus = !s.modified;
  return c;
}

}  // namespace kaskader

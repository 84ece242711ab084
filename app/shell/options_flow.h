#pragma once
// File > Options: runs the options dialog over a copy of the settings and,
// on OK, takes the copy, writes the settings file and brings the open
// windows up to date (language, toolbar, editor fonts).

#include <QString>
#include <functional>

#include "app/common/settings.h"
#include "app/shell/options_dialog.h"

class QWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

struct OptionsContext {
  core::Interaction* ui = nullptr;
  QWidget* parent = nullptr;
  Settings* settings = nullptr;
  QString settingsPath;  // written on OK; empty: not written
  QString programDir;    // where the language files are
  // Translates the main window, the field pick list and every open child
  // window again and re-arranges the work-process toolbar.
  std::function<void()> retranslate;
  // Shows the dialog and returns its result; tests replace it to drive the
  // dialog without a modal loop.
  std::function<int(OptionsDialog&)> run;
};

// Returns true when the settings changed (OK or Restore defaults).
bool OptionsCommand(OptionsContext& context);

// Gives the editor settings and every open editor window the fonts,
// backgrounds and tab spaces of `settings`.
void ApplyEditorSettings(const Settings& settings);

}  // namespace quendra::app

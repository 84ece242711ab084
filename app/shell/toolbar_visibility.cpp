/*
 * Switches two toolbars on and off, writes the user's choice to the settings and then runs the
 * changed callback so that the caller can refresh. Hiding for data entry works apart from this: it
 * touches only the bars, not their saved settings, and tracks open forms until the last is
 * destroyed.
 */
#include "app/shell/toolbar_visibility.h"

#include <QToolBar>

#include "app/common/settings.h"

namespace quendra::app {

ToolbarVisibility::ToolbarVisibility(Settings& settings, QWidget& window, QToolBar& process, QToolBar& editor,
                                     std::function<void()> changed)
    : settings_(settings), window_(window), process_(process), editor_(editor), changed_(std::move(changed)) {}

// Asks whether the bar would show if the window did, so the answer holds even before the window
// itself is visible.
bool ToolbarVisibility::shown(QToolBar& bar) const { return bar.isVisibleTo(&window_); }

void ToolbarVisibility::toggleProcess() {
  process_.setVisible(!shown(process_));
  settings_.prcsToolBar = shown(process_);
  changed_();
}

void ToolbarVisibility::toggleEditor() {
  editor_.setVisible(!shown(editor_));
  settings_.edToolBar = shown(editor_);
  changed_();
}

void ToolbarVisibility::toggleBoth() {
  const bool show = !(shown(process_) && shown(editor_));
  process_.setVisible(show);
  editor_.setVisible(show);
  settings_.prcsToolBar = settings_.edToolBar = show;
  changed_();
}

void ToolbarVisibility::toggleHideDuringEntry() {
  settings_.hideToolBars = !settings_.hideToolBars;
  changed_();
}

void ToolbarVisibility::formOpened(QObject& form) {
  if (!settings_.hideToolBars) return;
  // Related forms open together and close in any order: only the state
  // before the first of them is worth restoring.
  if (entryForms_.isEmpty()) {
    processBeforeEntry_ = shown(process_);
    editorBeforeEntry_ = shown(editor_);
  }
  entryForms_.append(&form);
  process_.hide();
  editor_.hide();
  changed_();
  // At this point gone serves only as a pointer to compare. The bars return when the list empties,
  // so with two forms open the first to close changes nothing.
  QObject::connect(&form, &QObject::destroyed, &window_, [this](QObject* gone) {
    if (!entryForms_.removeOne(gone) || !entryForms_.isEmpty()) return;
    process_.setVisible(processBeforeEntry_);
    editor_.setVisible(editorBeforeEntry_);
    changed_();
  });
}

}  // namespace quendra::app

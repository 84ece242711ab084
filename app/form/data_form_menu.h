#pragma once
// The menus of a data form: "&File", "&Goto", "Fil&ter" and, in check-editing
// mode, "F&ields". The form owns them; the main window shows them in its menu
// bar while the form is the active child. Their shortcuts are shown in the
// menus but handled by the form's key handling, so they never clash with the
// main window's own shortcuts.

#include <QList>
#include <QMap>
#include <string>

#include "entry/entry_session.h"

class QAction;
class QMenu;
class QKeyEvent;

namespace quendra::app {

class FormAccess;

struct DataFormMenus {
  QMenu* file = nullptr;
  QMenu* gotoMenu = nullptr;
  QMenu* filter = nullptr;
  QMenu* fields = nullptr;
  QMap<int, QAction*> actions;  // by text number

  // The menus to show in the menu bar for the form's mode.
  QList<QMenu*> shown(entry::FormMode mode) const;
  // The enabled action whose shortcut is `key`, or null.
  QAction* actionForKey(const QKeyEvent* key) const;
};

// Builds the menus of `form`; the menus are children of the form.
DataFormMenus BuildDataFormMenus(FormAccess& form, entry::FormMode mode);

// The text shown for a command whose feature is not in this version yet.
std::string NotAvailableText(const std::string& caption);
std::string NotAvailableText(int captionNumber);

}  // namespace quendra::app

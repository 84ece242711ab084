/*
 * Builds a form's menus around a map that holds one action per text number, so a command appearing
 * in two menus is the same action in both. Choosing an item calls the form or its entry session,
 * or shows a message when the command has no handler. Key presses do not reach the actions by
 * themselves: the form looks up the action through actionForKey. The mode decides which menus are
 * shown and which actions start disabled.
 */
#include "app/form/data_form_menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "app/common/qt_text.h"
#include "app/form/form_access.h"
#include "app/form/record_history_window.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

// Removes the mnemonic marker, which would show as a plain character in a message: "&File" becomes
// "File".
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

QMenu* NewMenu(FormAccess& form, int number) {
  auto* menu = new QMenu(Tr(number), &form.formWidget());
  menu->setObjectName(QStringLiteral("formMenu%1").arg(number));
  return menu;
}

}  // namespace

std::string NotAvailableText(const std::string& caption) {
  return "\"" + caption + "\" is not available in this version yet.";
}

std::string NotAvailableText(int captionNumber) { return NotAvailableText(FromQt(Plain(Tr(captionNumber)))); }

QList<QMenu*> DataFormMenus::shown(entry::FormMode mode) const {
  switch (mode) {
    case entry::FormMode::Entry: return {file, gotoMenu, filter};
    case entry::FormMode::Preview: return {file, gotoMenu};
    case entry::FormMode::CheckEditing: return {file, fields};
  }
  // Reached only by a mode value outside the three cases; no menus are shown then.
  return {};
}

QAction* DataFormMenus::actionForKey(const QKeyEvent* key) const {
  // The keypad flag is dropped so that, for example, Ctrl+Home on the numeric keypad matches the
  // same shortcut as the ordinary key.
  const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
  for (QAction* action : actions)
    if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return action;
  return nullptr;
}

DataFormMenus BuildDataFormMenus(FormAccess& form, entry::FormMode mode) {
  DataFormMenus m;
  // Adds the action for a number to a menu, creating it on first use. On a later call for the same
  // number the handler and shortcut passed in are ignored, so the first call must be the one that
  // carries them.
  auto item = [&](QMenu* menu, int number, std::function<void()> handler,
                  const QKeySequence& shortcut = QKeySequence()) {
    QAction* action = m.actions.value(number);
    if (action == nullptr) {
      action = new QAction(Tr(number), &form.formWidget());
      action->setObjectName(QStringLiteral("formAction%1").arg(number));
      action->setShortcut(shortcut);
      // Shown in the menu only: the form's key handling runs the command.
      action->setShortcutContext(Qt::WidgetShortcut);
      if (!handler)
        handler = [&form, number] { core::InfoMsg(form.interaction(), NotAvailableText(number)); };
      // The form widget is the connection's context, so the handler is disconnected when that
      // widget is destroyed. The handlers hold references to the form and its session, which must
      // stay alive as long as the actions can fire.
      QObject::connect(action, &QAction::triggered, &form.formWidget(), std::move(handler));
      m.actions.insert(number, action);
    }
    menu->addAction(action);
    return action;
  };
  entry::EntrySession& s = form.session();
  const bool entry = mode == entry::FormMode::Entry;

  m.file = NewMenu(form, 3410);
  item(m.file, 3412, [&form] { form.dataEntryNotes(); }, QKeySequence(Qt::Key_F5))
      ->setEnabled(mode != entry::FormMode::CheckEditing);
  item(m.file, 3413, [&form] { form.printForm(); }, QKeySequence(Qt::CTRL | Qt::Key_P));
  m.file->addSeparator();
  item(m.file, 3414, [&form] { form.closeForm(); }, QKeySequence(Qt::CTRL | Qt::Key_F4));
  m.file->addSeparator();
  item(m.file, 3416, [&form] { form.exitProgram(); });

  m.gotoMenu = NewMenu(form, 3420);
  item(m.gotoMenu, 3422, [&s] { s.newRecordCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
  item(m.gotoMenu, 3424, [&s] { s.toggleDeleteMark(); }, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  m.gotoMenu->addSeparator();
  item(m.gotoMenu, 3426, [&s] { s.nextRecord(); }, QKeySequence(Qt::CTRL | Qt::Key_PageDown));
  item(m.gotoMenu, 3428, [&s] { s.previousRecord(); }, QKeySequence(Qt::CTRL | Qt::Key_PageUp));
  item(m.gotoMenu, 3430, [&s] { s.firstRecord(); }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Home));
  item(m.gotoMenu, 3432, [&s] { s.lastRecord(); }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_End));
  m.gotoMenu->addSeparator();
  item(m.gotoMenu, 3434, [&s] { s.focusFirstField(); }, QKeySequence(Qt::CTRL | Qt::Key_Home));
  item(m.gotoMenu, 3436, [&s] { s.focusLastField(); }, QKeySequence(Qt::CTRL | Qt::Key_End));
  item(m.gotoMenu, 3466, nullptr, QKeySequence(Qt::Key_F4));
  item(m.gotoMenu, 3468, nullptr, QKeySequence(Qt::SHIFT | Qt::Key_F4));
  m.gotoMenu->addSeparator();
  item(m.gotoMenu, 3437, [&s] { s.gotoRecordCommand(); }, QKeySequence(Qt::CTRL | Qt::Key_G));
  item(m.gotoMenu, 3438, nullptr, QKeySequence(Qt::CTRL | Qt::Key_F));
  item(m.gotoMenu, 3439, nullptr, QKeySequence(Qt::Key_F3));
  m.gotoMenu->addSeparator();
  item(m.gotoMenu, 24020, [&form] { ShowRecordHistory(form); },
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));

  m.filter = NewMenu(form, 3460);
  item(m.filter, 3462, [&s] { s.defineFilter(); });
  item(m.filter, 3464, [&s] { s.deactivateFilter(); })->setEnabled(false);
  // Whether a filter is active can change between two openings of the menu, so the state is read
  // each time it is about to show. The map is captured by copy because m is a local that is
  // returned to the caller.
  QObject::connect(m.filter, &QMenu::aboutToShow, &form.formWidget(), [&s, actions = m.actions] {
    actions.value(3464)->setEnabled(s.filterActive());
  });

  m.fields = NewMenu(form, 3440);
  // These three numbers already have actions from the Goto menu, so the null handlers are not
  // used: 3434 still moves to the first field. Building this menu before Goto would turn them into
  // "not available" items without shortcuts.
  item(m.fields, 3434, nullptr);
  item(m.fields, 3436, nullptr);
  item(m.fields, 3466, nullptr);
  // Alt+D belongs to the check editor only; elsewhere it opens a menu.
  item(m.fields, 3450, nullptr,
       mode == entry::FormMode::CheckEditing ? QKeySequence(Qt::ALT | Qt::Key_D) : QKeySequence());

  // Disabling works on the shared actions, so it holds in every menu that shows them. The field
  // moves 3434 and 3436 are not listed and stay enabled.
  if (!entry) {
    // No records behind a preview or the check editor's canvas.
    for (int n : {3422, 3424, 3426, 3428, 3430, 3432, 3437, 3438, 3439, 24020})
      m.actions.value(n)->setEnabled(false);
  }
  return m;
}

}  // namespace quendra::app

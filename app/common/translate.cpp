/*
 * Gives a window's controls their numbered texts. TranslateForm sets the title, then passes each
 * descendant object to TranslateObject, which reads the number from the object's property, fetches
 * the text and sets it in the way the control's class needs. MakeOkCancelButtons only stores
 * numbers on its two buttons, so they keep Qt's captions until TranslateForm runs on the window.
 */
#include "app/common/translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include "app/common/qt_text.h"

namespace quendra::app {

namespace {

// An absent property fails the conversion and gives 0, the same as a stored 0.
int TextNumber(const QObject* object) {
  bool ok = false;
  const int n = object->property(kTextNumberProperty).toInt(&ok);
  return ok ? n : 0;
}

void TranslateRadioGroup(QGroupBox* group, int number, const QString& text) {
  group->setTitle(text);
  const auto buttons = group->findChildren<QRadioButton*>();
  for (int i = 0; i < buttons.size(); ++i) buttons[i]->setText(Tr(number + i + 1));
}

void TranslateTabs(QTabWidget* tabs) {
  for (int i = 0; i < tabs->count(); ++i) {
    const int n = TextNumber(tabs->widget(i));
    if (n != 0) tabs->setTabText(i, Tr(n));
  }
}

// Counts from the number itself, unlike the radio group: number 200 gives the items 200, 201, 202.
// The texts are replaced in place, so the selected index stays.
void TranslateCombo(QComboBox* combo, int number) {
  for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Tr(number + i));
}

void TranslateObject(QObject* object) {
  const int n = TextNumber(object);
  if (n == 0) return;
  const QString text = Tr(n);
  // A blank text leaves the present caption; for a tab widget or combo box it also skips the pages
  // or items.
  if (text.trimmed().isEmpty()) return;

  // QToolButton is tested before its base class QAbstractButton; the other way round, tool buttons
  // would never reach the choice between caption and tool tip.
  if (auto* tool = qobject_cast<QToolButton*>(object)) {
    if (n < 10001)
      tool->setText(text);
    else
      tool->setToolTip(text);
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
    if (group->property(kRadioGroupProperty).toBool())
      TranslateRadioGroup(group, n, text);
    else
      group->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    button->setText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(object)) {
    menu->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->setText(text);
  } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
    TranslateTabs(tabs);
  } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
    TranslateCombo(combo, n);
  }
}

}  // namespace

void TranslateForm(QWidget* window) {
  if (window == nullptr) return;
  const int own = TextNumber(window);
  if (own != 0) window->setWindowTitle(Tr(own));
  for (QObject* child : window->findChildren<QObject*>()) TranslateObject(child);
}

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName("okButton");
  ok->setProperty(kTextNumberProperty, 3114);
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("cancelButton");
  cancel->setProperty(kTextNumberProperty, 3116);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace quendra::app

#pragma once
// What the parts a data form builds for itself (its menus, its record search)
// use of the form. They are handed this, never the window, so that nothing the
// window includes includes the window back.

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "entry/entry_session.h"

class QAction;
class QWidget;

namespace quendra::app {

class FormAccess {
 public:
  virtual ~FormAccess() = default;

  // The form as a widget: parent and context of what the parts make.
  virtual QWidget& formWidget() = 0;
  virtual entry::EntrySession& session() = 0;
  virtual core::Interaction& interaction() = 0;
  virtual core::TDatafileInfo& datafile() = 0;
  virtual entry::FormMode mode() const = 0;
  // The form's menu entry carrying a text number (null if none).
  virtual QAction* menuAction(int textNumber) const = 0;
  // Puts the entry focus on a field; one that cannot take it is brought into view.
  virtual void showField(int field) = 0;
  // Puts the entry focus on a field.
  virtual void focusField(int field) = 0;

  // Commands of the form's File menu.
  virtual void dataEntryNotes() = 0;
  virtual void printForm() = 0;
  virtual void closeForm() = 0;
  virtual void exitProgram() = 0;
};

}  // namespace quendra::app

#pragma once
// What the entry logic needs of a data form. The Qt data form implements it;
// tests implement it with a plain recorder. Fields are named by their
// position in the data file's FieldList.

#include <string>

namespace quendra::entry {

// Which record commands the form offers at the moment.
struct NavigationState {
  bool first = false, previous = false, next = false, last = false;
  bool newRecord = false, deleteRecord = false, gotoRecord = false;
  bool find = false, findAgain = false;
};

class FormView {
 public:
  virtual ~FormView() = default;

  // Gives the entry field the focus and selects its whole text.
  virtual void focusField(int field) = 0;
  // Shows `text` in the entry field without reporting it back as an edit.
  virtual void setFieldText(int field, const std::string& text) = 0;
  // The label beside a field that shows the value label of its value.
  virtual void setCommentLabel(int /*field*/, const std::string& /*text*/) {}
  // Status panels 1 to 6 of the main window.
  virtual void setStatusPanel(int /*panel*/, const std::string& /*text*/) {}
  // The record box: " 12/40", " New/40", with " *" once modified.
  virtual void setRecordBox(const std::string& /*text*/) {}
  virtual void setNavigation(const NavigationState& /*state*/) {}
  // The deletion marker ("DEL") and the delete command's caption.
  virtual void setDeleteMark(bool /*marked*/, const std::string& /*commandCaption*/) {}
  // The type panel of the status-bar field (text and colour number).
  virtual void setTypePanel(const std::string& /*text*/, int /*colour*/) {}
  // Makes every entry field read-only (true) or gives each its own state back.
  virtual void setReadOnly(bool /*readOnly*/) {}
  // Opens the legal-value pick list of the field (it may be scrolled into view first).
  virtual void openPickList(int /*field*/) {}
  // A refused key or a pick list with nothing to pick.
  virtual void beep() {}
};

}  // namespace quendra::entry

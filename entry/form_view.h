#pragma once
// What the entry logic needs of a data form. The Qt data form implements it;
// tests implement it with a plain recorder. Fields are named by their
// position in the data file's FieldList.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quendra::entry {

// A program that an EXECUTE command asks to run, with its argument list.
struct ExecuteRequest {
  std::string program;
  std::vector<std::string> args;
  bool hide = false;
  bool wait = false;
};

struct ExecuteOutcome {
  enum class Status { Declined, Started, Failed };
  Status status = Status::Failed;
  int exitCode = -1;  // the exit code of a program that was waited for and ended normally
};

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
  // Closes one entry field to the user (false) or opens it again (true): the
  // key field of a related child shows its parent's value and cannot change.
  virtual void setFieldEnabled(int /*field*/, bool /*enabled*/) {}
  // Opens the legal-value pick list of the field (it may be scrolled into view first).
  virtual void openPickList(int /*field*/) {}
  // A refused key or a pick list with nothing to pick.
  virtual void beep() {}

  // --- Commands of the check file while data are keyed ---

  // HIDE (true): the entry field takes the form's background and is disabled,
  // staying in place; UNHIDE (false) gives it its own colour and state back.
  virtual void setFieldHidden(int /*field*/, bool /*hidden*/) {}
  // TYPE: the colour (RGB) of a field's comment label.
  virtual void setCommentColour(int /*field*/, std::uint32_t /*rgb*/) {}
  // COLOR QUESTION: font and background (RGB) of every question label (never
  // the comment labels); an absent colour stays as it is.
  virtual void setQuestionColours(std::optional<std::uint32_t> /*text*/,
                                  std::optional<std::uint32_t> /*back*/) {}
  // COLOR BACKGROUND: the form's background (RGB).
  virtual void setFormBackground(std::uint32_t /*rgb*/) {}
  // A HELP box with keys: shows `text` as a message of `kind` (0 warning,
  // 1 error, 2 information, 3 confirmation) without buttons until one of
  // `keys` (upper-cased) or Esc is pressed. Returns the 1-based position of
  // the key in `keys`, 0 for Esc.
  virtual int showHelpBox(const std::string& /*text*/, int /*kind*/, const std::string& /*keys*/) {
    return 0;
  }
  // A HELP box without keys: a message of `kind` with an OK button. False
  // when the form leaves it to the user interaction (core::ShowMessageDlg).
  virtual bool showHelpMessage(const std::string& /*text*/, int /*kind*/) { return false; }
  // BEEP: 0 the warning sound, 1 the question sound, otherwise the default sound.
  virtual void systemSound(int /*kind*/) { beep(); }
  virtual void setClipboardText(const std::string& /*text*/) {}
  // EXECUTE: shows the user the command line and runs it only when confirmed;
  // a waited program does not freeze the form.
  virtual ExecuteOutcome executeProgram(const ExecuteRequest& /*request*/) { return {}; }
  // WRITENOTE ... SHOW: the notes window of the data file.
  virtual void showNotes() {}
  // QUIT: closes the program (every form is asked to close).
  virtual void quitProgram() {}
};

}  // namespace quendra::entry

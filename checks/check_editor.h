#pragma once
// The interactive check editor without its window: which field is shown,
// what its boxes hold, the edits made through them, the keyboard commands of
// the data form (toggle, copy, insert, cut), the E&dit text of a whole field
// block, the label library and saving. The window only shows and forwards.

#include <memory>
#include <string>
#include <vector>

#include "checks/check_file_save.h"
#include "checks/label_text.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

// An entry of the value label list.
struct LabelListEntry {
  std::string text;   // as listed: " [none]" or the set name with its marker
  std::string shown;  // what the list shows (markers left off)
  bool own = false;   // a set of the data file itself: shown in bold
};

// The copied checks of the data form's Ctrl+C (one per process).
struct CheckClipboard {
  bool empty = true;
  bool FNoEnter = false, FRangeDefined = false, FMustEnter = false, FRepeat = false, FConfirm = false;
  bool FTypeComments = false;
  std::string FLegal, FValueLabel, FMin, FMax, FJumps;
  char FJumpResetChar = 0;
  std::int32_t FTypeColour = 0, FTypeCommentField = -1;
};
CheckClipboard& ChecksClipboard();

class CheckEditorSession {
 public:
  CheckEditorSession(core::TDatafileInfo& df, core::Interaction& ui);

  core::TDatafileInfo& datafile() { return df_; }

  // Adds the sets of the label library "Quendra.Lbl" (beside the data file,
  // else in `programDir`) to the data file's sets, each name with "\xA4".
  // A library that does not read cleanly is left out silently.
  void loadLabelLibrary(const std::string& programDir);

  // Fields in the selector (field list positions): all but today dates, ID
  // numbers and questions. Their trimmed, upper-case names.
  const std::vector<int>& selectorFields() const { return selector_; }
  std::vector<std::string> selectorNames() const;

  // The field shown (a field list position, -1 none); showing another one.
  int currentField() const { return field_; }
  void showField(int field);
  core::TeField* field();

  // What the boxes show for the current field.
  std::string typeName() const;
  std::string questionText() const;
  std::string rangeText() const;
  std::string jumpsText() const;
  std::string rangeHint() const;
  std::string jumpsHint() const;
  bool mustEnter() const;
  bool repeat() const;
  bool hasChecks() const;  // the E&dit caption is blue
  std::vector<LabelListEntry> labelList() const;
  int labelListIndex() const;  // the current field's entry in labelList()

  // Edits through the boxes. Range and jumps give false after showing their
  // message; the field then keeps its settings.
  bool applyRange(const std::string& text);
  bool applyJumps(const std::string& text);
  void setMustEnter(bool on);
  void setRepeat(bool on);
  void chooseValueLabel(const std::string& entryText);  // " [none]" or a listed name

  // Keyboard commands of the data form.
  void toggleMustEnter();
  void toggleRepeat();
  void copyChecks();
  void insertChecks();
  void cutChecks();

  // E&dit: the field block as text, and reading an edited text back into the
  // data file. False with the reader's report ("Line n: ...") when it fails;
  // the field then keeps its settings.
  std::string fieldBlockText() const;
  bool applyFieldBlockText(const std::string& text, std::string& report);

  // The value label editor: opening on a list entry ("" or " [none]" for a
  // new set) and taking its result. Returns the entry to select afterwards.
  LabelEditorStart startLabelEdit(const std::string& entry) const;
  std::string applyLabelEdit(const LabelEdit& edit, const std::string& openedName);

  bool modified() const { return modified_; }
  void markModified() { modified_ = true; }

  // Writes the check file through the check writer (keeping the previous one
  // as ".bak" when asked). The modified flag clears only after a good save;
  // a failure is shown to the user.
  bool save(bool keepBackup);

 private:
  bool isSelectable(int field) const;

  core::TDatafileInfo& df_;
  core::Interaction& ui_;
  std::vector<int> selector_;
  int field_ = -1;
  bool modified_ = false;
};

}  // namespace quendra::checks

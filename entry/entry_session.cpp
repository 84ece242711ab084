/*
 * Moves the user through the fields of a record and decides when a field may be left. Keys pass
 * keyPress and then textChanged, which stores the text and calls leaveField when the field is
 * full; leaveField runs the checks, the field's commands and its jumps, and then moves on or saves
 * the record. Most moves end in moveFocusTo, which runs exitChecks on the current field before
 * enterField makes the new one current. The methods share df_.CurField, the modified state of the
 * record and the commandMoved flag, and calls can nest, so CurField must be read again after any
 * step that may move the focus.
 */
#include "entry/entry_session.h"

#include <charconv>

#include "core/index/key_index.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/field_rules.h"
#include "entry/relate_member.h"
#include "entry/run_flags.h"

namespace quendra::entry {

using core::TeField;

namespace {

bool HasLegalOrLabels(const TeField& f) { return !f.FLegal.empty() || f.FValueLabelRec != nullptr; }

// Fields of these types are skipped in the focus order and are also spared when a jump resets the
// fields it passes.
bool IsProgramFilled(int type) {
  return type == core::ftTodayMDY || type == core::ftTodayDMY || type == core::ftTodayYMD ||
         type == core::ftIdNum;
}

void Warning(core::Interaction& ui, const std::string& text) {
  core::ShowMessageDlg(ui, text, core::MsgKind::Warning, core::mbOK);
}

}  // namespace

// The last field is marked at once because leaveField relies on LastField to know when the record
// is complete.
EntrySession::EntrySession(core::TDatafileInfo& df, FormView& form, core::Interaction& ui,
                           FormMode mode)
    : df_(df), form_(form), ui_(ui), mode_(mode), edited_(df.FieldList.size(), false) {
  markLastField();
}

// --- Focus order ---

bool EntrySession::isFocusable(int i) const {
  // An index out of range, such as the -1 that the searches return, is simply not focusable, so
  // callers need no test of their own.
  if (i < 0 || i >= static_cast<int>(df_.FieldList.size())) return false;
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  if (f.Felttype == core::ftQuestion || f.FLength == 0) return false;
  // While checks are being edited, even no-enter and program-filled fields can be reached.
  if (mode_ == FormMode::CheckEditing) return true;
  return !f.FNoEnter && !IsProgramFilled(f.Felttype);
}

int EntrySession::nextFocusable(int from) const {
  for (int i = from + 1; i < static_cast<int>(df_.FieldList.size()); ++i)
    if (isFocusable(i)) return i;
  return -1;
}

int EntrySession::previousFocusable(int from) const {
  for (int i = from - 1; i >= 0; --i)
    if (isFocusable(i)) return i;
  return -1;
}

int EntrySession::firstFocusable() const { return nextFocusable(-1); }
int EntrySession::lastFocusable() const { return previousFocusable(static_cast<int>(df_.FieldList.size())); }

// The mark depends on the mode and on FNoEnter, so it must be set again whenever either changes.
void EntrySession::markLastField() {
  int last = lastFocusable();
  for (std::size_t i = 0; i < df_.FieldList.size(); ++i)
    df_.FieldList[i]->LastField = static_cast<int>(i) == last;
}

// --- Display helpers ---

void EntrySession::setText(int i, const std::string& text) {
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  f.FFieldText = text;
  // Text set by the program does not count as typed, so typeCheck will not run the soundex
  // conversion on it again. The record is not marked modified here; that is left to the caller.
  edited_[static_cast<std::size_t>(i)] = false;
  form_.setFieldText(i, text);
  if (f.FIsTypeStatusBar) refreshTypePanel();
}

void EntrySession::markModified() {
  if (df_.CurRecModified) return;
  df_.CurRecModified = true;
  form_.setRecordBox(recordBoxText());
}

void EntrySession::refreshTypePanel() {
  // Only the first field with this flag feeds the panel.
  for (const auto& f : df_.FieldList)
    if (f->FIsTypeStatusBar) {
      form_.setTypePanel(statusCaption_ + " " + core::Trim(f->FFieldText), statusColour_);
      return;
    }
}

void EntrySession::showCommentLabel(int i) {
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  if (!f.FValueLabelRec) return;
  std::string label = core::ValueToLabel(core::Trim(f.FFieldText), f.FValueLabelRec.get());
  form_.setCommentLabel(i, label);
  // The label is also stored in the comment field, but only if it fits the length and suits the
  // type: a label of 12 characters is not cut to fit a field of 10. Equal text is not written
  // again.
  int target = f.FTypeCommentField;
  if (target >= 0 && target < static_cast<int>(df_.FieldList.size()) && target != i) {
    const TeField& t = *df_.FieldList[static_cast<std::size_t>(target)];
    if (t.FLength > 0 && label.size() <= t.FLength && core::IsCompliant(label, t.Felttype) &&
        t.FFieldText != label)
      setText(target, label);
  }
}

void EntrySession::setStatusPanels(int i) {
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  form_.setStatusPanel(1, " " + f.FName);
  std::string hint = TypeHint(f);
  form_.setStatusPanel(2, hint.empty() ? std::string() : " " + hint);
  form_.setStatusPanel(3, f.FMustEnter ? "Must enter" : "");
  form_.setStatusPanel(4, " " + core::GetText(21638) + " " + std::to_string(f.FLength));
  form_.setStatusPanel(5, df_.IsReadOnly ? core::GetText(21674) : "");
  std::string filter;
  if (filterActive_ && filterField_ >= 0)
    filter = " " + core::GetText(21676) + " " +
             df_.FieldList[static_cast<std::size_t>(filterField_)]->FName + "=\"" + filterText_ + "\"";
  form_.setStatusPanel(6, filter);
}

void EntrySession::runBlock(CommandBlock block, int field) {
  // Cleared first, so that callers can read the flag afterwards as the result of this block and
  // not of an earlier one.
  Flags().commandMoved = false;
  if (hook_) hook_(*this, block, field);
}

// --- Entering a field ---

void EntrySession::enterField(int i) {
  if (i < 0) return;
  // CurField is set before the BEFORE ENTRY commands run, so they see the field being entered as
  // the current one.
  df_.CurField = i;
  leaveDir_ = LeaveDirection::Idle;
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  setStatusPanels(i);
  form_.focusField(i);
  if (mode_ != FormMode::CheckEditing && f.FBeforeCmds) {
    runBlock(CommandBlock::BeforeEntry, i);
    // The commands have sent the focus elsewhere, so opening a pick list for this field would be
    // wrong.
    if (Flags().commandMoved) return;
  }
  if (mode_ != FormMode::CheckEditing && f.FShowLegalPickList && HasLegalOrLabels(f) &&
      core::Trim(f.FFieldText).empty() && !PickListItems(f).empty())
    form_.openPickList(i);
}

// --- Keys and edits ---

KeyDecision EntrySession::keyPress(char ch, const std::string& textSoFar) {
  KeyDecision d;
  if (df_.IsReadOnly) return d;
  int i = df_.CurField;
  if (!isFocusable(i)) return d;
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  // Enter is handled as a move and never becomes part of the text, so the decision stays a refusal
  // even when the move succeeds.
  if (ch == kEnter) {
    leaveField();
    return d;
  }
  // On these fields a plus sign is refused without a beep.
  if (ch == '+' && HasLegalOrLabels(f) && mode_ != FormMode::CheckEditing) return d;
  if (!AcceptsKey(f, df_, ch)) {
    if (ch != kTab) form_.beep();
    return d;
  }
  d.accept = true;
  d.appendComma = NeedsAutoComma(f, textSoFar, ch);
  return d;
}

// Stores text that is already in the edit box. Normalised text is sent back to the form so that
// both agree. The edited_ mark is cleared by the next setText, while touched_ stays until
// forgetChanges and so tells whether the user changed the field in this record.
void EntrySession::textChanged(const std::string& typed) {
  int i = df_.CurField;
  if (df_.IsReadOnly || !isFocusable(i)) return;
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  markModified();
  std::string text = typed;
  if (f.Felttype == core::ftBoolean) text = NormaliseBoolean(typed);
  if (f.Felttype == core::ftUpperText) text = core::UpperCase(typed);
  if (text != typed) form_.setFieldText(i, text);
  f.FFieldText = text;
  edited_[static_cast<std::size_t>(i)] = true;
  touched_[static_cast<std::size_t>(i)] = true;
  if (f.FIsTypeStatusBar) refreshTypePanel();

  std::size_t maxLength = f.Felttype == core::ftCrypt ? f.FCryptEntryLength : f.FLength;
  // A field that is not full waits for more keys; a maximum of 0 never triggers the automatic
  // move.
  if (maxLength == 0 || text.size() < maxLength) return;
  // This point is reached only with a full field, so a single "-" counts only where the maximum
  // length is 1. A missing value of "9" then replaces it, while "99" is too long for such a field
  // and empties it.
  if (text == "-") {
    std::string missing = FirstMissingValue(f, df_);
    if (!missing.empty()) setText(i, missing.size() > f.FLength ? std::string() : missing);
  }
  if (!df_.Confirm && !f.FConfirm) leaveField();
}

// The current field is looked up again for each character because a full field may pass the focus
// on. With a first field of length 2 and no confirmation, "123" puts "12" there and, if the checks
// pass, "3" in the next field.
void EntrySession::typeText(const std::string& text) {
  for (char ch : text) {
    int i = df_.CurField;
    if (!isFocusable(i)) return;
    const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
    std::string current = f.FFieldText;
    KeyDecision d = keyPress(ch, current);
    if (!d.accept) continue;
    if (ch == kBackspace) {
      if (current.empty()) continue;
      current.pop_back();
    } else {
      std::size_t maxLength = f.Felttype == core::ftCrypt ? f.FCryptEntryLength : f.FLength;
      if (ch == kCtrlC || ch == kCtrlV) continue;
      // The comma goes into a local copy, so if no room is left for the character after it, both
      // are dropped and the field keeps its old text.
      if (d.appendComma) current += ',';
      if (current.size() >= maxLength) continue;  // the edit box takes no more
      current += ch;
    }
    form_.setFieldText(i, current);
    textChanged(current);
  }
}

// --- Checks ---

bool EntrySession::typeCheck(int i, bool includeInteger) {
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  const int type = f.Felttype;
  // Starts from the text as it stands, so a type with no branch below passes unchanged.
  CheckResult r;
  r.text = f.FFieldText;
  if (type == core::ftDateMDY || type == core::ftDateDMY || type == core::ftDateYMD) {
    r = HandleDates(f.FFieldText, f, df_);
  } else if (type == core::ftFloat) {
    r = HandleFloat(f.FFieldText, f, df_);
  } else if (type == core::ftSoundex) {
    // Converted only when the user typed it; a code already produced must not be converted a
    // second time.
    if (edited_[static_cast<std::size_t>(i)]) r.text = HandleSoundex(f.FFieldText, f, df_);
  } else if (type == core::ftInteger || type == core::ftText || type == core::ftUpperText ||
             type == core::ftCrypt) {
    if (HasMissingValues(f, df_)) r.text = SubstituteMissing(f.FFieldText, f, df_);
    // leaveField leaves the integer test out and exitChecks includes it, so a bad integer is
    // reported by the second check.
    if (includeInteger && type == core::ftInteger) {
      CheckResult ir = HandleInteger(r.text);
      if (!ir.accepted) r = ir;
    }
  }
  if (!r.accepted) {
    core::ErrorMsg(ui_, r.message);
    return false;
  }
  // Writing only on a difference keeps the edited_ mark when the check changed nothing.
  if (r.text != f.FFieldText) setText(i, r.text);
  return true;
}

bool EntrySession::legalCheck(int i) {
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  CheckResult r = CheckLegalValues(f.FFieldText, f, df_);
  if (!r.accepted) {
    core::ErrorMsg(ui_, r.message);
    return false;
  }
  if (r.text != f.FFieldText) setText(i, r.text);
  return true;
}

// Looks for another record with the same value in a unique key. Duplicate is returned even after
// the move to the other record, so the caller must refuse to go on: the field it was leaving now
// shows a different record.
EntrySession::KeyCheck EntrySession::checkKey(int i, bool moveToDuplicate) {
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  int k = f.FIndex;
  if (k <= 0 || k > core::kMaxKeys) return KeyCheck::Passed;
  bool unique = df_.IndexIsUnique[static_cast<std::size_t>(k)];
  // Only the first 30 characters are looked up, so values that differ after that are searched for
  // alike.
  std::string value = f.FFieldText.substr(0, std::min<std::size_t>(f.FFieldText.size(), 30));
  // Tested before the index, so a blank unique key is reported even when no index is open.
  if (core::Trim(value).empty()) return unique ? KeyCheck::BlankUnique : KeyCheck::Passed;
  if (!unique || !df_.Index || k > df_.IndexCount) return KeyCheck::Passed;
  std::int32_t r = core::SearchKey(df_, k, core::KeyText(f.Felttype, value));
  // Finding the current record itself is no duplicate, which lets an existing record be saved with
  // its key unchanged.
  if (r <= 0 || r == df_.CurRecord) return KeyCheck::Passed;
  std::string rs = std::to_string(r);
  core::Button answer = core::ShowMessageDlg(
      ui_, core::Format(core::GetText(21651), {core::Trim(f.FName), rs, rs}),
      core::MsgKind::Confirmation, core::mbYes | core::mbNo);
  if (answer == core::mbYes && moveToDuplicate) {
    // The user chose to see the record that holds the value: what was typed
    // here duplicates it and cannot be saved anyway. Other changes of this
    // record would be lost with it, so that needs a second yes.
    if (hasOtherChanges(i) &&
        core::ConfirmDlg(
            ui_,
            "The other changes to this record have not been saved and will be lost.\r\r"
            "Go to record #" +
                rs + " all the same?",
            core::mbYes | core::mbNo) != core::mbYes)
      return KeyCheck::Duplicate;
    readRecord(r);
  }
  return KeyCheck::Duplicate;
}

// The given field is left out because its own text is the duplicate, which could not be saved
// anyway.
bool EntrySession::hasOtherChanges(int field) const {
  if (markToggled_) return true;
  for (std::size_t j = 0; j < touched_.size(); ++j)
    if (touched_[j] && static_cast<int>(j) != field) return true;
  return false;
}

void EntrySession::forgetChanges() {
  touched_.assign(df_.FieldList.size(), false);
  markToggled_ = false;
}

// Checks the current field before the focus or the record changes, and puts the focus back on it
// when a check fails. The type check comes first because it may rewrite the text that the legal
// and key checks then read.
bool EntrySession::exitChecks(bool programmaticRecordChange) {
  int i = df_.CurField;
  if (!isFocusable(i) || mode_ == FormMode::CheckEditing) {
    leaveDir_ = LeaveDirection::Idle;
    return true;
  }
  // Nothing was changed in the record, so values already in the file are not questioned when the
  // user only passes through.
  if (!df_.CurRecModified) {
    showCommentLabel(i);
    leaveDir_ = LeaveDirection::Idle;
    lastCheckOk_ = true;
    return true;
  }
  bool ok = typeCheck(i, true);
  if (ok) ok = legalCheck(i);
  if (ok) {
    KeyCheck kc = checkKey(i, true);
    if (kc == KeyCheck::BlankUnique) Warning(ui_, core::GetText(21642));
    ok = kc == KeyCheck::Passed;
  }
  if (const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
      autoSearchHook_ && f.FAutoSearch && df_.CurRecord == core::NewRecord && !core::Trim(f.FFieldText).empty())
    autoSearchHook_(*this, i);
  if (ok && !programmaticRecordChange) showCommentLabel(i);
  if (!ok) {
    form_.setCommentLabel(i, "");
    form_.focusField(i);
  }
  leaveDir_ = LeaveDirection::Idle;
  lastCheckOk_ = ok;
  return ok;
}

// --- Leaving a field ---

void EntrySession::moveFocusTo(int target, LeaveDirection dir) {
  // A target of -1 does nothing, and failed checks keep the focus. Neither is reported, so callers
  // compare CurField with the field they wanted or left.
  if (target < 0) return;
  leaveDir_ = dir;
  if (!exitChecks(false)) return;
  enterField(target);
}

// Carries out a forward move out of the current field. True means the step has been dealt with,
// which includes waiting for a related file or staying in a one-field round; false means the move
// was refused or there was nowhere to go.
bool EntrySession::leaveField() {
  int i = df_.CurField;
  if (!isFocusable(i)) return false;
  if (mode_ == FormMode::CheckEditing) {
    int next = nextFocusable(i);
    enterField(next >= 0 ? next : firstFocusable());
    return true;
  }
  if (df_.IsReadOnly) return false;
  TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  leaveDir_ = LeaveDirection::Forward;
  auto refuse = [this, i]() {
    form_.focusField(i);
    leaveDir_ = LeaveDirection::Idle;
    lastCheckOk_ = false;
    return false;
  };

  if (f.FMustEnter && core::Trim(f.FFieldText).empty()) {
    Warning(ui_, core::GetText(21642));
    return refuse();
  }
  bool ok = true;
  if (f.FIndex > 0) {
    KeyCheck kc = checkKey(i, true);
    // A duplicate ends the step at once, since checkKey may have read another record. A blank
    // unique key only clears ok, so the type check still runs before the refusal.
    if (kc == KeyCheck::Duplicate) return refuse();
    if (kc == KeyCheck::BlankUnique) {
      Warning(ui_, core::GetText(21642));
      ok = false;
    }
  }
  if (!typeCheck(i, false)) ok = false;
  if (ok && HasLegalOrLabels(f)) ok = legalCheck(i);
  if (!ok) return refuse();

  if (f.FAfterCmds) {
    Flags().exitRequest = false;
    runBlock(CommandBlock::AfterEntry, i);
    // A RELATE among them opened a child: the move waits for its return.
    if (relate_ && relate_->waitingForChild()) {
      relate_->queueLeaveField(0, f.LastField);
      return true;
    }
    // Commands that moved the focus have already decided where to go; a jump or the normal step on
    // top would move it twice.
    if (Flags().commandMoved) return true;
    if (df_.CurField != i) return true;
  }
  // Jumps come before the last-field test, so a jump out of the last field wins over saving the
  // record.
  if (!f.FJumps.empty() && handleJumps(i)) return true;

  // The last field ends the record: an unchanged one is not saved, and outside related files the
  // focus goes round to the first field. A changed one must be saved before the next record is
  // shown.
  if (f.LastField) {
    bool wasModified = df_.CurRecModified;
    if (!exitChecks(false)) return false;
    if (!wasModified) {
      // In related files an unchanged record is passed over: a one-to-one
      // child goes back to its parent, any other file shows the next record.
      if (relate_ && relate_->inHierarchy()) {
        if (relate_->oneToOneChild())
          relate_->returnToParent();
        else
          changeRecord(RecordMove::Next);
        return true;
      }
      enterField(firstFocusable());
      return true;
    }
    if (relate_ && relate_->oneToOneChild()) {
      relate_->returnToParent();  // asks and saves on the way
      return true;
    }
    if (saveRecord()) {
      changeRecord(RecordMove::Next);
      return true;
    }
    form_.focusField(i);
    return false;
  }
  // moveFocusTo checks the field once more, which also covers whatever the AFTER ENTRY commands
  // wrote into it.
  int next = nextFocusable(i);
  moveFocusTo(next, LeaveDirection::Forward);
  return df_.CurField != i;
}

// Going back runs exitChecks only, so neither the must-enter rule nor the AFTER ENTRY commands
// stand in the way. The result is false if the focus ends up anywhere but in the previous field.
bool EntrySession::moveBackward() {
  int i = df_.CurField;
  int prev = previousFocusable(i);
  if (prev < 0 || df_.IsReadOnly) return false;
  moveFocusTo(prev, LeaveDirection::Backward);
  return df_.CurField == prev;
}

bool EntrySession::requestFocus(int field) {
  if (!isFocusable(field)) return false;
  if (field == df_.CurField) return true;
  moveFocusTo(field, LeaveDirection::Idle);
  return df_.CurField == field;
}

bool EntrySession::focusFirstField() {
  if (df_.CurField != firstFocusable()) leaveDir_ = LeaveDirection::FirstField;
  return requestFocus(firstFocusable());
}

bool EntrySession::focusLastField() {
  if (df_.CurField != lastFocusable()) leaveDir_ = LeaveDirection::LastField;
  return requestFocus(lastFocusable());
}

void EntrySession::showPickList() {
  int i = df_.CurField;
  if (!isFocusable(i)) return;
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  if (!HasLegalOrLabels(f)) {
    form_.beep();
    return;
  }
  if (!PickListItems(f).empty()) form_.openPickList(i);
}

// The choice takes the same path as typed text, so a value that fills the field can also move the
// focus on.
void EntrySession::pickListChosen(const std::string& item) {
  int i = df_.CurField;
  if (!isFocusable(i) || df_.IsReadOnly) return;
  std::string value = PickListValue(item);
  form_.setFieldText(i, value);
  textChanged(value);
}

// --- For commands ---

void EntrySession::setFieldByCommand(int field, const std::string& text, bool modify) {
  if (field < 0 || field >= static_cast<int>(df_.FieldList.size())) return;
  setText(field, text);
  // Without modify the record still counts as unchanged, and exitChecks then passes its fields
  // without checking them.
  if (modify) markModified();
}

void EntrySession::gotoFieldByCommand(int field) {
  if (!isFocusable(field)) return;
  if (field == df_.CurField) {
    // Entering the field again would run its BEFORE ENTRY once more.
    form_.focusField(field);
    return;
  }
  moveFocusTo(field, LeaveDirection::Programmatic);
}

// The checks may rewrite the field, so they run before the save; if either fails, the record stays
// on screen.
bool EntrySession::writeByCommand() {
  leaveDir_ = LeaveDirection::Programmatic;
  if (!exitChecks(true) || !saveRecord()) return false;
  changeRecord(RecordMove::Next);
  return true;
}

// Only a duplicate fails here; a blank value in a unique key passes.
bool EntrySession::keyCheckByCommand(int field) {
  return checkKey(field, true) != KeyCheck::Duplicate;
}

// --- Jumps ---

bool EntrySession::handleJumps(int i) {
  // FJumps is either "AUTOJUMP,target" or a list of "value>target" items. True tells leaveField
  // that the move has been handled; false lets it go on with the normal step.
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  std::vector<std::string> items = SplitCommaText(f.FJumps);
  std::string target;
  bool autoJump = items.size() == 2 && core::UpperCase(items[0]) == "AUTOJUMP";
  if (autoJump) {
    target = core::UpperCase(core::Trim(items[1]));
  } else {
    std::string text = core::Trim(f.FFieldText);
    for (const auto& item : items) {
      std::size_t gt = item.find('>');
      if (gt == std::string::npos) continue;
      std::string value = core::Trim(item.substr(0, gt));
      // The first match wins, so "*" belongs at the end. With "1>V5,*>END", the value 1 goes to
      // V5, 2 goes to END, and an empty field does not jump.
      if (value == text || (value == "*" && !text.empty())) {
        target = core::UpperCase(core::Trim(item.substr(gt + 1)));
        break;
      }
    }
  }
  if (target.empty()) return false;

  const int count = static_cast<int>(df_.FieldList.size());
  int dest = -1;
  bool toEnd = false;
  if (target == "END") {
    dest = lastFocusable();
    toEnd = true;
  } else if (target == "SKIPNEXTFIELD") {
    // Counts fields that hold data, even those the user cannot enter. From field 3 with a question
    // at 4, the fields counted are 5 and 6, so the jump goes to 6.
    int seen = 0;
    for (int j = i + 1; j < count; ++j) {
      const TeField& g = *df_.FieldList[static_cast<std::size_t>(j)];
      if (g.Felttype == core::ftQuestion || g.FLength == 0) continue;
      if (++seen == 2) {
        dest = j;
        break;
      }
    }
    int last = lastFocusable();
    // With fewer than two such fields left, or a goal beyond the last focusable field, the jump
    // stops at that last field.
    if (dest < 0 || dest > last) dest = last;
    if (dest >= 0 && !isFocusable(dest)) {
      int next = nextFocusable(dest);
      dest = next >= 0 ? next : last;
    }
  } else if (target == "WRITE") {
    leaveDir_ = LeaveDirection::Programmatic;
    if (exitChecks(true) && saveRecord()) {
      changeRecord(RecordMove::Next);
      Flags().commandMoved = true;
      return true;
    }
    return false;
  } else {
    dest = df_.GetFieldNumber(target);
    // A named field that cannot take the focus cancels the jump, and the normal step follows.
    if (dest >= 0 && !isFocusable(dest)) dest = -1;
  }
  // An END jump from the last field lands on itself, so it counts as no jump and leaveField goes
  // on to save the record.
  if (dest < 0 || dest == i) return false;

  // Only a forward jump passes over fields; a backward one must not wipe values already entered.
  if (!autoJump && f.FJumpResetChar != 0 && dest > i)
    resetSkippedFields(i, toEnd ? count - 1 : dest);
  Flags().commandMoved = true;
  moveFocusTo(dest, LeaveDirection::Forward);
  return true;
}

// Works on the fields strictly between the two positions, so the source and the field at end keep
// their values.
void EntrySession::resetSkippedFields(int from, int end) {
  const TeField& source = *df_.FieldList[static_cast<std::size_t>(from)];
  char reset = source.FJumpResetChar;
  for (int j = from + 1; j < end; ++j) {
    TeField& g = *df_.FieldList[static_cast<std::size_t>(j)];
    if (g.Felttype == core::ftQuestion || g.FLength == 0 || IsProgramFilled(g.Felttype)) continue;
    // With the reset character 9, an integer of length 3 becomes "999"; with X it is emptied,
    // while a text field of that length becomes "XXX". Dates are emptied whatever the character,
    // as a repeated one would not make a date.
    bool numeric = g.Felttype == core::ftInteger || g.Felttype == core::ftFloat;
    bool empty = reset == ' ' || core::IsDateType(g.Felttype) ||
                 (numeric && !(reset >= '0' && reset <= '9'));
    std::string value = empty ? std::string() : core::StrOfChar(reset, g.FLength);
    if (g.FFieldText != value) setText(j, value);
    form_.setCommentLabel(j, "");
  }
  markModified();
}

}  // namespace quendra::entry

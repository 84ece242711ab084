// Record-level behaviour of EntrySession: new, read, save, delete marks,
// navigation, the filter and closing.
#include <charconv>

#include "checks/check_file_data.h"
#include "core/error.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/entry_session.h"
#include "entry/relate_member.h"
#include "entry/run_flags.h"

namespace quendra::entry {

using core::TeField;

namespace {

// Tells which fields startNewRecord leaves untouched. newRecordIsBlank uses the same test, so a
// text that was carried on does not by itself count as data the user typed.
bool KeptOnNewRecord(const TeField& f) {
  return f.Felttype == core::ftQuestion || f.FLength == 0 || core::IsTodayType(f.Felttype) ||
         f.Felttype == core::ftIdNum || f.FRepeat;
}

// A whole number typed by the user, or false (also when it does not fit).
bool ParseWhole(const std::string& text, long long& value) {
  std::string t = core::Trim(text);
  if (!core::IsValidInteger(t)) return false;
  const char* b = t.data();
  const char* e = t.data() + t.size();
  // std::from_chars takes a leading minus but not a plus, so "+12" has to lose its sign to parse
  // as 12.
  if (*b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, value);
  // A string of digits too long for long long fails through ec, and the test of p refuses a number
  // followed by other characters.
  return ec == std::errc() && p == e;
}

}  // namespace

// The order matters: the per-field flags are sized first because readRecord and startNewRecord
// index them, the last record is read next for its carried-on values, and BEFORE FILE runs before
// the new record is started.
void EntrySession::begin(int firstId, bool runBeforeFile) {
  // A caption already given through setStatusBarCaption wins over the one in the check file.
  if (df_.CheckData && statusCaption_.empty()) {
    statusCaption_ = df_.CheckData->StatusBarText;
    statusColour_ = df_.CheckData->StatusBarColour;
  }
  markLastField();
  edited_.assign(df_.FieldList.size(), false);
  forgetChanges();
  if (mode_ == FormMode::Entry && !df_.IsReadOnly) {
    audit_.open(ui_, df_);
    audit_.setReasonRequired(df_.CheckData && df_.CheckData->AuditReason);
  }
  bool hasRepeat = false;
  for (const auto& f : df_.FieldList) hasRepeat = hasRepeat || f->FRepeat;
  // The last record is read only to leave its REPEAT and ID texts in the fields. Passing false
  // skips updateCurRecEdit, so BEFORE RECORD does not run for a record the user never sees;
  // startNewRecord then clears the other fields.
  if (df_.NumRecords > 0 && (hasRepeat || df_.IdNumField >= 0)) readRecord(df_.NumRecords, false);
  if (df_.IdNumField >= 0) {
    if (df_.NumRecords > 0) {
      long long last = 0;
      const std::string& text = df_.FieldList[static_cast<std::size_t>(df_.IdNumField)]->FFieldText;
      // A last ID of "41" makes the next one 42. Text that is not a whole number, or a value of
      // INT32_MAX or more, starts again at 1, so adding one cannot overflow.
      df_.NextIDNumber = ParseWhole(text, last) && last < INT32_MAX ? static_cast<std::int32_t>(last + 1) : 1;
    } else {
      df_.NextIDNumber = firstId;
    }
  }
  if (mode_ == FormMode::Entry && runBeforeFile) runBlock(CommandBlock::BeforeFile);
  df_.CurRecModified = false;
  if (df_.IsReadOnly) form_.setReadOnly(true);
  startNewRecord();
  enterFirstUnlessMoved();
}

// A GOTO in BEFORE RECORD has already placed the focus.
void EntrySession::enterFirstUnlessMoved() {
  if (!Flags().commandMoved) enterField(firstFocusable());
}

// --- Record state ---

std::string EntrySession::recordBoxText() const {
  // Record 3 of 10 with unsaved changes gives " 3/10 *"; a new record shows a text in place of its
  // number.
  std::string text = " ";
  text += df_.CurRecord == core::NewRecord ? core::GetText(21652) : std::to_string(df_.CurRecord);
  text += "/" + std::to_string(df_.NumRecords);
  if (df_.CurRecModified) text += " *";
  return text;
}

// Works out which record commands the form offers, from the record count, the current record and
// the mode. It changes nothing, so it can be called again whenever one of these changes.
NavigationState EntrySession::navigationState() const {
  NavigationState s;
  const bool preview = mode_ == FormMode::Preview;
  const bool isNew = df_.CurRecord == core::NewRecord;
  const std::int32_t count = df_.NumRecords, cur = df_.CurRecord;
  s.newRecord = mode_ == FormMode::Entry;
  s.first = s.last = s.gotoRecord = s.find = count > 0 && !preview;
  s.deleteRecord = !isNew && count > 0 && !preview;
  s.findAgain = s.find && searchDefined_;
  // Off on record 1 and on the new record of an empty file; on a new record with records behind
  // it, Previous leads to the last one.
  s.previous = !((cur <= 1 && !isNew) || (isNew && count == 0) || preview);
  // On the last record cur equals count and Next stays on, since performMove starts a new record
  // from there.
  s.next = !(count < cur || preview || (isNew && count == 0 && preview));
  return s;
}

// Common last step of readRecord and startNewRecord. The record number, texts and deletion mark
// must be set before it, because the form and the BEFORE RECORD commands work from them.
void EntrySession::updateCurRecEdit() {
  form_.setRecordBox(recordBoxText());
  form_.setNavigation(navigationState());
  form_.setDeleteMark(df_.CurRecDeleted, core::GetText(df_.CurRecDeleted ? 21654 : 21656));
  refreshTypePanel();
  // Local variables start empty in every record; GLOBAL and CUMULATIVE ones carry on.
  if (df_.CheckData)
    for (const auto& var : df_.CheckData->DefinedVars)
      if (var && var->FScope == checks::scopeLocal) var->FFieldText.clear();
  if (mode_ == FormMode::Entry) runBlock(CommandBlock::BeforeRecord);
  // Values that BEFORE RECORD filled in are not the user's changes, so the flag is cleared after
  // the block; otherwise merely looking at a record would bring up the save question.
  df_.CurRecModified = false;
  form_.setRecordBox(recordBoxText());
}

void EntrySession::startNewRecord() {
  for (std::size_t j = 0; j < df_.FieldList.size(); ++j) {
    TeField& f = *df_.FieldList[j];
    form_.setCommentLabel(static_cast<int>(j), "");
    // Under a filter the key field keeps its text, so the new record starts with the value already
    // there.
    if (KeptOnNewRecord(f) || (filterActive_ && static_cast<int>(j) == filterField_)) continue;
    f.FFieldText.clear();
    edited_[j] = false;
    form_.setFieldText(static_cast<int>(j), "");
  }
  df_.CurRecord = core::NewRecord;
  df_.CurRecModified = false;
  df_.CurRecDeleted = false;
  forgetChanges();
  // Shows the next number without advancing it. This comes before updateCurRecEdit, so BEFORE
  // RECORD already finds the ID in place.
  if (df_.IdNumField >= 0) setText(df_.IdNumField, std::to_string(df_.NextIDNumber));
  updateCurRecEdit();
}

void EntrySession::readRecord(std::int32_t n, bool update) {
  // Callers rely on a number out of range being ignored: in an empty file First asks for record 1
  // and Last for record 0, and both leave the form as it is.
  if (n < 1 || n > df_.NumRecords) return;
  try {
    core::ReadRecord(ui_, df_, n);
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui_, e.what());
    // CurRecord and the modified flag are still those of the record shown before, as they change
    // only after a successful read.
    return;
  }
  for (std::size_t j = 0; j < df_.FieldList.size(); ++j) {
    const TeField& f = *df_.FieldList[j];
    edited_[j] = false;
    form_.setCommentLabel(static_cast<int>(j), "");
    if (f.Felttype != core::ftQuestion && f.FLength > 0) form_.setFieldText(static_cast<int>(j), f.FFieldText);
  }
  df_.CurRecord = n;
  df_.CurRecModified = false;
  forgetChanges();
  if (update) updateCurRecEdit();
}

// --- Saving ---

bool EntrySession::writeCurrentRecord() {
  writeFailed_ = false;
  Flags().exitRequest = false;
  // AFTER RECORD runs before the write, so values its commands set are still saved with the
  // record.
  runBlock(CommandBlock::AfterRecord);
  // A command that moved the focus calls off the write. writeFailed_ stays false here, which is
  // why leaveRecord tests commandMoved as well.
  if (Flags().commandMoved) return false;
  return storeRecord();
}

bool EntrySession::storeRecord() {
  if (!relateKeyHolds()) return false;
  writeFailed_ = false;
  // Remembered now because CurRecord gets a real number once the write has succeeded.
  const bool wasNew = df_.CurRecord == core::NewRecord;
  // The trail's entry goes first: a change it cannot log is not saved.
  if (!audit_.beforeWrite(ui_, df_, df_.CurRecord)) {
    writeFailed_ = true;
    // Still marked as modified, so the next attempt to leave the record goes through the save
    // again.
    df_.CurRecModified = true;
    return false;
  }
  try {
    core::WriteRecord(ui_, df_, df_.CurRecord);
  } catch (const core::CoreError& e) {
    // The file keeps what it had; the typed record stays on the form.
    writeFailed_ = true;
    df_.CurRecModified = true;
    // The trail has already taken its entry for this change, so it must be told that the write did
    // not happen.
    audit_.writeFailed(ui_);
    core::ErrorMsg(ui_, e.what());
    return false;
  }
  // A new record is added at the end: saved into a file of 10, it becomes record 11.
  if (wasNew) df_.CurRecord = df_.NumRecords;
  ++recordsWritten_;
  df_.CurRecModified = false;
  forgetChanges();
  // The write can change these dates, so the form is given their texts again.
  for (std::size_t j = 0; j < df_.FieldList.size(); ++j)
    if (core::IsTodayType(df_.FieldList[j]->Felttype))
      form_.setFieldText(static_cast<int>(j), df_.FieldList[j]->FFieldText);
  form_.setRecordBox(recordBoxText());
  form_.setNavigation(navigationState());
  return true;
}

bool EntrySession::saveRecord() {
  writeFailed_ = false;
  if (df_.IsReadOnly || mode_ != FormMode::Entry) return false;
  if (relate_ && relate_->oneToOneChild()) {
    relate_->returnToParent();  // a one-to-one child saves by going back
    return false;
  }
  core::Button answer = df_.AutoSave ? core::mbYes
                                     : core::ConfirmDlg(ui_, saveQuestion(), core::mbYes | core::mbNo);
  if (answer == core::mbYes) return writeCurrentRecord();
  // After No, a focus move left over from an earlier command must not make leaveRecord keep the
  // user in the record.
  Flags().commandMoved = false;
  return false;
}

// Decides whether a new record can be dropped without checks or a question. One showing only its
// ID number and a carried-on REPEAT value is blank; typing in that REPEAT field makes it count.
bool EntrySession::newRecordIsBlank() const {
  if (df_.CurRecord != core::NewRecord) return false;
  for (std::size_t j = 0; j < df_.FieldList.size(); ++j) {
    const TeField& f = *df_.FieldList[j];
    if (filterActive_ && static_cast<int>(j) == filterField_) continue;
    // Carried-on values count only where the user typed them in this record.
    if (KeptOnNewRecord(f) && !(f.FRepeat && j < touched_.size() && touched_[j])) continue;
    if (!core::Trim(f.FFieldText).empty()) return false;
  }
  return true;
}

// True means that the caller may replace the record on the form: it was unchanged, was saved, or
// the user chose not to save it.
bool EntrySession::leaveRecord() {
  // A new record whose typed values were all cleared again holds nothing to
  // save; its checks (an empty unique key) must not keep the user in it.
  if (df_.CurRecModified && newRecordIsBlank()) df_.CurRecModified = false;
  if (!df_.CurRecModified) return true;
  leaveDir_ = LeaveDirection::Programmatic;
  if (!exitChecks(true)) return false;
  if (!df_.CurRecModified) return true;
  // The result is not used because false also stands for the answer No; the test below picks out
  // the cases that must stop the move.
  saveRecord();
  // Moving on after a refused write would throw the typed record away.
  if (writeFailed_ || Flags().commandMoved) return false;
  return true;
}

// --- Navigation ---

void EntrySession::changeRecord(RecordMove move, int n) {
  // A new record saved on the way out is the last record now; the move still
  // goes from "new": Previous shows that record, Next a fresh new record.
  const bool fromNew = df_.CurRecord == core::NewRecord;
  if (!leaveRecord()) return;
  if (filterActive_)
    performFilteredMove(move, n, fromNew);
  else
    performMove(move, n, fromNew);
}

void EntrySession::performMove(RecordMove move, std::int32_t n, bool fromNew) {
  // The count is read after the save, while cur still says "new". A new record just saved as
  // number 11 is therefore what Previous shows, not number 10.
  const std::int32_t count = df_.NumRecords, cur = fromNew ? core::NewRecord : df_.CurRecord;
  switch (move) {
    case RecordMove::Next:
      if (cur != core::NewRecord && cur < count) {
        readRecord(cur + 1);
      } else {
        startNewRecord();
        enterFirstUnlessMoved();
      }
      break;
    case RecordMove::Previous:
      if (cur == core::NewRecord) readRecord(count);
      else if (cur >= 2) readRecord(cur - 1);
      break;
    case RecordMove::First: readRecord(1); break;
    case RecordMove::Last: readRecord(count); break;
    case RecordMove::Goto: readRecord(n); break;
  }
}

void EntrySession::showRecordNotFound() { core::ErrorMsg(ui_, core::GetText(23142)); }

void EntrySession::performFilteredMove(RecordMove move, std::int32_t n, bool fromNew) {
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(filterField_)];
  const int k = f.FIndex;
  const std::int32_t count = df_.NumRecords, cur = fromNew ? core::NewRecord : df_.CurRecord;
  auto find = [&](core::FindDirection dir, std::int32_t from) {
    // Covers Previous on record 1, which would search from 0, and any search in an empty file;
    // both count as not found.
    if (from < 1 || from > count) return std::int32_t{-1};
    return core::FindKey(df_, k, filterText_, dir, from);
  };
  auto newRecord = [this]() {
    startNewRecord();
    enterFirstUnlessMoved();
  };
  std::int32_t found = -1;
  switch (move) {
    case RecordMove::Next:
      if (cur == core::NewRecord || cur >= count) return newRecord();
      // Without n the search starts behind the current record. defineFilter passes the current
      // number instead: on record 5 of 10 it searches from 5, so that record can itself be the
      // match, while a plain Next searches from 6.
      found = find(core::FindDirection::Forward, n > 0 ? n : cur + 1);
      if (found > 0) return readRecord(found);
      return newRecord();
    case RecordMove::First:
      found = find(core::FindDirection::Forward, 1);
      if (found > 0) return readRecord(found);
      // Next and First open a new record when nothing matches; Previous, Last and Goto leave the
      // current record and show the message.
      return newRecord();
    case RecordMove::Previous:
      found = find(core::FindDirection::Backward, cur == core::NewRecord ? count : cur - 1);
      break;
    case RecordMove::Last:
      found = find(core::FindDirection::Backward, count);
      break;
    case RecordMove::Goto:
      found = find(core::FindDirection::Only, n);
      break;
  }
  if (found > 0) readRecord(found);
  else showRecordNotFound();
}

void EntrySession::gotoRecordCommand() {
  // The record is left before the number is asked for, so a new record saved here already counts
  // in the range test below.
  if (!leaveRecord()) return;
  if (df_.NumRecords <= 0) return;
  core::TextRequest request{core::GetText(21658), core::GetText(21660), ""};
  auto answer = ui_.askText(request);
  if (!answer) return;
  long long n = 0;
  if (!ParseWhole(*answer, n)) return;
  // Tested while n is still a long long, so the later cast to 32 bits cannot cut a large number
  // down to a valid one.
  if (n < 1 || n > df_.NumRecords) {
    core::ErrorMsg(ui_, core::GetText(21662));
    return;
  }
  if (filterActive_)
    performFilteredMove(RecordMove::Goto, static_cast<std::int32_t>(n));
  else
    performMove(RecordMove::Goto, static_cast<std::int32_t>(n));
}

void EntrySession::newRecordCommand() {
  if (df_.IsReadOnly || mode_ != FormMode::Entry) return;
  if (!leaveRecord()) return;
  startNewRecord();
  enterFirstUnlessMoved();
}

void EntrySession::toggleDeleteMark() {
  if (df_.IsReadOnly || mode_ != FormMode::Entry || df_.CurRecord == core::NewRecord) return;
  // Only setting the mark in a file with relations asks for confirmation; taking it off never
  // does.
  if (!df_.CurRecDeleted && df_.CheckData && df_.CheckData->HasRelations &&
      core::ShowMessageDlg(ui_, core::GetText(21692), core::MsgKind::Warning, core::mbOK | core::mbCancel) !=
          core::mbOK)
    return;
  df_.CurRecDeleted = !df_.CurRecDeleted;
  // Flipped rather than set, so marking and then unmarking leaves no change on record.
  markToggled_ = !markToggled_;
  markModified();
  form_.setDeleteMark(df_.CurRecDeleted, core::GetText(df_.CurRecDeleted ? 21654 : 21656));
}

// --- Search ---

void EntrySession::restoreNewRecord(const std::vector<std::string>& texts) {
  startNewRecord();
  for (std::size_t j = 0; j < texts.size() && j < df_.FieldList.size(); ++j) {
    const TeField& f = *df_.FieldList[j];
    // A text equal to what the new record already holds, such as a carried-on REPEAT value, is
    // skipped so that it does not count as typed.
    if (f.Felttype == core::ftQuestion || f.FLength == 0 || texts[j] == f.FFieldText) continue;
    setText(static_cast<int>(j), texts[j]);
    // Marked as typed in, so newRecordIsBlank also counts a REPEAT field that was put back.
    touched_[j] = true;
    df_.CurRecModified = true;
  }
  form_.setRecordBox(recordBoxText());
}

void EntrySession::setSearchDefined(bool defined) {
  searchDefined_ = defined;
  form_.setNavigation(navigationState());
}

// --- Filter ---

void EntrySession::defineFilter() {
  // A child entered from its parent stays on the parent's key value.
  if (relateKeyField_ >= 0) return;
  int i = df_.CurField;
  if (i < 0 || i >= static_cast<int>(df_.FieldList.size())) return;
  const TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  if (f.FIndex == 0 || !df_.Index) {
    core::ErrorMsg(ui_, core::GetText(21686));
    return;
  }
  // Filtering moves to another record, so the current one must pass its checks and the save
  // question first.
  if (df_.NumRecords > 0 && !leaveRecord()) return;
  core::TextRequest request{core::GetText(21688), core::GetText(21690), filterText_};
  auto answer = ui_.askText(request);
  // Cancelling the prompt leaves any earlier filter as it was.
  if (!answer) return;
  filterActive_ = true;
  filterField_ = i;
  filterText_ = *answer;
  setStatusPanels(df_.CurField);
  // From a new record the search starts at the first record.
  if (df_.CurRecord == core::NewRecord)
    performFilteredMove(RecordMove::First, 0);
  else
    performFilteredMove(RecordMove::Next, df_.CurRecord);
}

void EntrySession::deactivateFilter() {
  if (relateKeyField_ >= 0) return;
  // filterText_ is kept, so the next defineFilter offers the same text again.
  filterActive_ = false;
  filterField_ = -1;
  form_.setStatusPanel(6, "");
}

// --- Closing ---

bool EntrySession::closeRequest() {
  // Outside entry mode there is nothing to save and AFTER FILE does not run.
  if (mode_ != FormMode::Entry) return true;
  // A related child goes back to its parent instead of closing.
  if (relate_ && relate_->interceptClose()) return false;
  if (df_.CurRecModified && newRecordIsBlank()) df_.CurRecModified = false;
  if (df_.CurRecModified && !df_.IsReadOnly) {
    leaveDir_ = LeaveDirection::Programmatic;
    // A record that cannot pass its checks can still be given up: the save
    // question is asked all the same, and No closes without saving.
    if (!exitChecks(true)) {
      core::Button answer = core::ConfirmDlg(ui_, saveQuestion(), core::mbYes | core::mbNo | core::mbCancel);
      if (answer != core::mbNo) return false;
      runBlock(CommandBlock::AfterFile);
      return true;
    }
    if (df_.AutoSave) {
      // A refused write, or a focus move by AFTER RECORD, keeps the form open with the typed
      // record on it.
      if (!writeCurrentRecord()) return false;
      core::Button answer = core::ConfirmDlg(
          ui_, core::Format(core::GetText(21664), {df_.RecFileName}), core::mbYes | core::mbNo);
      // The record is already saved here; any answer but Yes only keeps the form open.
      if (answer != core::mbYes) return false;
    } else {
      core::Button answer = core::ConfirmDlg(ui_, saveQuestion(), core::mbYes | core::mbNo | core::mbCancel);
      // No goes on to close without saving, while Cancel stays in the form.
      if (answer != core::mbYes && answer != core::mbNo) return false;
      if (answer == core::mbYes && !writeCurrentRecord()) return false;
    }
  }
  runBlock(CommandBlock::AfterFile);
  return true;
}

}  // namespace quendra::entry

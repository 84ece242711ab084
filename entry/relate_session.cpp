// EntrySession's part in related files: writing the parent record when a
// child is entered, the child's filtered entry on the key of its parent, the
// save question on the way back and the parent's move that waited for it.
#include "core/error.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/entry_session.h"
#include "entry/relate_member.h"
#include "entry/run_flags.h"

namespace quendra::entry {

std::string EntrySession::saveQuestion() const {
  if (relate_ && relate_->inHierarchy()) return relate_->fileName() + "\r\r" + core::GetText(21666);
  return core::GetText(21666);
}

bool EntrySession::writeForRelate() {
  if (df_.IsReadOnly || mode_ != FormMode::Entry) return false;
  const bool wasNew = df_.CurRecord == core::NewRecord;
  if (!wasNew && !df_.CurRecModified) return true;
  return storeRecord();
}

void EntrySession::enterFromParent(int keyField, const std::string& keyValue) {
  if (keyField < 0 || keyField >= static_cast<int>(df_.FieldList.size())) return;
  core::TeField& key = *df_.FieldList[static_cast<std::size_t>(keyField)];
  if (relateKeyField_ < 0) relateKeyNoEnter_ = key.FNoEnter;
  relateKeyField_ = keyField;
  relateKeyValue_ = keyValue;
  key.FNoEnter = true;
  form_.setFieldEnabled(keyField, false);
  markLastField();
  filterActive_ = true;
  filterField_ = keyField;
  filterText_ = keyValue;
  // Nothing was typed here while the file was read-only.
  df_.CurRecModified = false;
  std::int32_t found = -1;
  if (df_.NumRecords > 0 && key.FIndex > 0 && df_.Index)
    found = core::FindKey(df_, key.FIndex, keyValue, core::FindDirection::Forward, 1);
  if (found > 0) {
    readRecord(found);
  } else {
    setText(keyField, keyValue);  // a new record keeps the filter field's value
    startNewRecord();
  }
  runBlock(CommandBlock::BeforeFile);
  df_.CurRecModified = false;
  form_.setRecordBox(recordBoxText());
  refreshTypePanel();
  enterFirstUnlessMoved();
}

bool EntrySession::saveBeforeReturn() {
  if (df_.CurRecModified && newRecordIsBlank()) df_.CurRecModified = false;
  if (!df_.CurRecModified || df_.IsReadOnly || mode_ != FormMode::Entry) return true;
  leaveDir_ = LeaveDirection::Programmatic;
  if (!exitChecks(true)) {
    // A record that fails its checks can be given up, never saved.
    core::Button answer = core::ConfirmDlg(ui_, saveQuestion(), core::mbYes | core::mbNo | core::mbCancel);
    if (answer != core::mbNo) return false;
    df_.CurRecModified = false;
    return true;
  }
  core::Button answer =
      df_.AutoSave ? core::mbYes : core::ConfirmDlg(ui_, saveQuestion(), core::mbYes | core::mbNo | core::mbCancel);
  if (answer == core::mbYes) return writeCurrentRecord();
  if (answer != core::mbNo) return false;
  df_.CurRecModified = false;
  return true;
}

void EntrySession::leaveToParent() {
  filterActive_ = false;
  filterField_ = -1;
  form_.setStatusPanel(6, "");
  if (relateKeyField_ >= 0 && relateKeyField_ < static_cast<int>(df_.FieldList.size())) {
    df_.FieldList[static_cast<std::size_t>(relateKeyField_)]->FNoEnter = relateKeyNoEnter_;
    form_.setFieldEnabled(relateKeyField_, true);
  }
  relateKeyField_ = -1;
  relateKeyValue_.clear();
  markLastField();
}

void EntrySession::returnToRecord(std::int32_t n) {
  if (df_.CurRecord != n) readRecord(n);
}

bool EntrySession::relateKeyHolds() {
  if (relateKeyField_ < 0 || relateKeyField_ >= static_cast<int>(df_.FieldList.size())) return true;
  const core::TeField& key = *df_.FieldList[static_cast<std::size_t>(relateKeyField_)];
  if (core::Trim(key.FFieldText) == core::Trim(relateKeyValue_)) return true;
  core::ErrorMsg(ui_, "The record was not saved: its key field " + core::Trim(key.FName) + " must hold \"" +
                          core::Trim(relateKeyValue_) + "\", the value of its parent record.");
  setText(relateKeyField_, relateKeyValue_);
  df_.CurRecModified = true;
  form_.setRecordBox(recordBoxText());
  return false;
}

void EntrySession::resumeLeave(int dir, bool leftLastField) {
  // A command earlier in the queue (GOTO) has placed the focus already.
  if (Flags().commandMoved) return;
  switch (dir) {
    case 1: moveBackward(); return;
    case 2: focusFirstField(); return;
    case 3: focusLastField(); return;
    default: break;
  }
  const int i = df_.CurField;
  if (!isFocusable(i) || df_.IsReadOnly) return;
  const core::TeField& f = *df_.FieldList[static_cast<std::size_t>(i)];
  leaveDir_ = LeaveDirection::Forward;
  if (!f.FJumps.empty() && handleJumps(i)) return;
  if (!(leftLastField || f.LastField)) {
    moveFocusTo(nextFocusable(i), LeaveDirection::Forward);
    return;
  }
  // The field left was the last one: the record is done, as on leaving it.
  const bool wasModified = df_.CurRecModified;
  if (!exitChecks(false)) return;
  if (relate_ && relate_->oneToOneChild()) {
    relate_->returnToParent();
    return;
  }
  if (!wasModified || saveRecord()) changeRecord(RecordMove::Next);
}

}  // namespace quendra::entry

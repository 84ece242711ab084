#pragma once
// Data entry on one open data file: the state of the current field and
// record, the checks run as fields are entered and left, saving, deletion
// marks, navigation between records, the record filter and closing. The
// session talks to its window through FormView and to the user through
// core::Interaction, so every rule runs without a screen.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "entry/form_view.h"
#include "entry/record_audit.h"

namespace quendra::entry {

class RelateMember;

// Command blocks of a check file, run through the command hook.
enum class CommandBlock { BeforeFile, AfterFile, BeforeRecord, AfterRecord, BeforeEntry, AfterEntry };

// How the current field is being left.
enum class LeaveDirection { Idle, Forward, Backward, FirstField, LastField, Programmatic };

enum class FormMode { Entry, Preview, CheckEditing };

enum class RecordMove { Next, Previous, First, Last, Goto };

// The result of a key pressed in an entry field.
struct KeyDecision {
  bool accept = false;       // insert the key's character
  bool appendComma = false;  // append "," first and put the caret at the end
  bool operator==(const KeyDecision&) const = default;
};

class EntrySession {
 public:
  // Runs a command block; `field` is the field list position for the entry
  // blocks, -1 otherwise. Commands report a focus move through Flags().
  using CommandHook = std::function<void(EntrySession&, CommandBlock, int field)>;

  EntrySession(core::TDatafileInfo& df, FormView& form, core::Interaction& ui,
               FormMode mode = FormMode::Entry);

  void setCommandHook(CommandHook hook) { hook_ = std::move(hook); }
  // Caption and colour number shown before the TYPE STATUSBAR field's value.
  void setStatusBarCaption(std::string caption, int colour) {
    statusCaption_ = std::move(caption);
    statusColour_ = colour;
  }

  // Starts entry on a freshly opened data file: carries REPEAT fields and the
  // ID number on from the last record, runs BEFORE FILE, starts a new record
  // and focuses the first field. `firstId` is the ID number of an empty file.
  // A related file opened with its parent starts without BEFORE FILE: that
  // runs each time the parent enters it.
  void begin(int firstId = 1, bool runBeforeFile = true);

  core::TDatafileInfo& datafile() { return df_; }
  int currentField() const { return df_.CurField; }
  LeaveDirection leaveDirection() const { return leaveDir_; }
  bool lastCheckAccepted() const { return lastCheckOk_; }

  // --- Field events (the form calls these) ---

  // A key typed in the current field (caret at the end of `textSoFar`).
  // Enter leaves the field forwards; a refused key beeps.
  KeyDecision keyPress(char ch, const std::string& textSoFar);
  // The user changed the text of the current field.
  void textChanged(const std::string& text);
  // Types `text` into the current field key by key, as a keyboard would.
  void typeText(const std::string& text);
  // Leaves the current field forwards (Enter, Tab, Down, a full field).
  // True when the focus left it.
  bool leaveField();
  // Moves to the previous field (Up, Shift+Tab); only the exit checks run.
  bool moveBackward();
  // Moves the focus to `field` (a mouse click, First/Last field). Runs the exit
  // checks of the current field; false and the focus stays when they fail.
  bool requestFocus(int field);
  bool focusFirstField();
  bool focusLastField();
  // The legal-value pick list was accepted with `item`.
  void pickListChosen(const std::string& item);
  // The user asked for the pick list (F9, "+"): opens it or beeps.
  void showPickList();

  // --- Record commands ---

  void changeRecord(RecordMove move, int n = 0);
  void nextRecord() { changeRecord(RecordMove::Next); }
  void previousRecord() { changeRecord(RecordMove::Previous); }
  void firstRecord() { changeRecord(RecordMove::First); }
  void lastRecord() { changeRecord(RecordMove::Last); }
  // Asks for a record number and goes there.
  void gotoRecordCommand();
  void newRecordCommand();
  // Marks or unmarks the current record for deletion.
  void toggleDeleteMark();
  // Asks "Save record to disk?" (unless auto-save) and writes the record.
  // True when the record was written.
  bool saveRecord();
  // Filter on the current key field: asks for the text and shows the first match.
  void defineFilter();
  void deactivateFilter();
  bool filterActive() const { return filterActive_; }
  // Closing the form: runs the checks and the save question. True when the
  // form may close (AFTER FILE has then run); false keeps it open.
  bool closeRequest();

  // Record box text for the current state.
  std::string recordBoxText() const;
  NavigationState navigationState() const;
  // Shows the status-bar field's caption and value in the type panel (also
  // when the form becomes active again).
  void refreshTypePanel();

  // --- For the commands of the check file ---

  // Puts `text` into a field as the program's value; `modify` marks the
  // record as modified.
  void setFieldByCommand(int field, const std::string& text, bool modify);
  // GOTO a field: the current field's exit checks, then the field is entered.
  void gotoFieldByCommand(int field);
  // GOTO WRITE: the exit checks, the save question, then the next record.
  // True when the record was saved.
  bool writeByCommand();
  // The key check of a field a command filled: false on a duplicate (after
  // the question; Yes shows the record that holds the value).
  bool keyCheckByCommand(int field);
  // Records written since entry began.
  int recordsWritten() const { return recordsWritten_; }

  // --- Record search ---

  // Called from the exit checks of an AUTOSEARCH field while a new record
  // holds a value in it.
  using AutoSearchHook = std::function<void(EntrySession&, int field)>;
  void setAutoSearchHook(AutoSearchHook hook) { autoSearchHook_ = std::move(hook); }
  // Leaves the current record before a search (exit checks, save question).
  bool leaveCurrentRecord() { return leaveRecord(); }
  // Shows record n as found (BEFORE RECORD runs).
  void showRecord(std::int32_t n) { readRecord(n); }
  // Starts the new record again with `texts` (per field list position) put back.
  void restoreNewRecord(const std::vector<std::string>& texts);
  // Find again is offered once a search has criteria.
  void setSearchDefined(bool defined);

  // --- Related files (relate_session.cpp) ---

  // The set of related files this data file belongs to; null when none.
  void setRelate(RelateMember* relate) { relate_ = relate; }
  RelateMember* relate() const { return relate_; }
  // RELATE: writes the current record at once, without a question or AFTER
  // RECORD. False (after the error) when it could not be written.
  bool writeForRelate();
  // The child side of RELATE: the filter on `keyField` with `keyValue`, the
  // first record with that value (or a new one with the key filled), the key
  // field closed to entry, BEFORE FILE, the focus on the first field.
  void enterFromParent(int keyField, const std::string& keyValue);
  // Before going back to the parent: the save question of a modified record
  // (Yes/No/Cancel). False when the user stays (Cancel, or a refused write).
  bool saveBeforeReturn();
  // Back in the parent: the filter off and the key field open again.
  void leaveToParent();
  // Back in the parent: shows record `n` again when another one is shown.
  void returnToRecord(std::int32_t n);
  // A queued leave-field entry: the move the parent's field would have made
  // when it was left (`dir` 0 next, 1 previous, 2 first, 3 last field).
  void resumeLeave(int dir, bool leftLastField);
  // The key value a child record must keep while entered from its parent.
  const std::string& relateKeyValue() const { return relateKeyValue_; }

 private:
  bool isFocusable(int field) const;
  int nextFocusable(int from) const;
  int previousFocusable(int from) const;
  int firstFocusable() const;
  int lastFocusable() const;
  void markLastField();

  void enterField(int field);
  void moveFocusTo(int field, LeaveDirection dir);
  bool exitChecks(bool programmaticRecordChange);
  enum class KeyCheck { Passed, Duplicate, BlankUnique };
  KeyCheck checkKey(int field, bool moveToDuplicate);
  // True when the record holds changes other than those typed in `field`.
  bool hasOtherChanges(int field) const;
  void forgetChanges();
  bool typeCheck(int field, bool includeInteger);
  bool legalCheck(int field);
  void setText(int field, const std::string& text);
  void showCommentLabel(int field);
  void setStatusPanels(int field);
  void markModified();

  // Runs the field's JUMPS; true when a jump moved the focus.
  bool handleJumps(int field);
  void resetSkippedFields(int from, int end);

  bool leaveRecord();
  // A new record in which every field the user can type in is blank.
  bool newRecordIsBlank() const;
  void startNewRecord();
  void enterFirstUnlessMoved();
  void readRecord(std::int32_t n, bool update = true);
  // `fromNew`: the move starts from a new record (saved on the way out or not).
  void performMove(RecordMove move, std::int32_t n, bool fromNew = false);
  void performFilteredMove(RecordMove move, std::int32_t n, bool fromNew = false);
  void updateCurRecEdit();
  bool writeCurrentRecord();
  // Writes the form's record (the parent's key must still hold in a related
  // child) and shows what the write changed; false, with the message shown, when it fails.
  bool storeRecord();
  void showRecordNotFound();

  void runBlock(CommandBlock block, int field = -1);

  core::TDatafileInfo& df_;
  FormView& form_;
  core::Interaction& ui_;
  FormMode mode_;
  CommandHook hook_;
  LeaveDirection leaveDir_ = LeaveDirection::Idle;
  bool lastCheckOk_ = true;
  std::vector<bool> edited_;  // per field: edited since the program last set it
  std::vector<bool> touched_;  // per field: typed in since the record was read or started
  bool markToggled_ = false;   // the deletion mark changed since then
  bool filterActive_ = false;
  int filterField_ = -1;
  std::string filterText_;
  std::string statusCaption_;
  int statusColour_ = 0;
  bool writeFailed_ = false;  // the last record write was refused by the disk
  int recordsWritten_ = 0;
  RecordAudit audit_;  // the data file's audit trail, when it has one
  AutoSearchHook autoSearchHook_;
  bool searchDefined_ = false;
  // Related files: the set, and while entered from a parent, the key field
  // (closed to entry; its own state before) and the value it must hold.
  bool relateKeyHolds();
  std::string saveQuestion() const;
  RelateMember* relate_ = nullptr;
  int relateKeyField_ = -1;
  bool relateKeyNoEnter_ = false;
  std::string relateKeyValue_;
};

}  // namespace quendra::entry

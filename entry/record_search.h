#pragma once
// Record search while a data form is open: criteria typed as "<5", "=abc",
// "*abc*" and so on, tested against the records of the data file forwards,
// backwards or all around. When every criterion field is a key whose index
// slot holds the field's value as it stands, the in-memory key index is
// searched instead of the file. AUTOSEARCH (looking up existing records
// while a new one is keyed in) and the field list of "Find field" live here
// too, so that every rule runs without a screen.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

class EntrySession;

constexpr int kMaxSearchCriteria = 10;

enum class SearchOperator { Equal = 1, NotEqual, Greater, Less, BeginsWith, EndsWith, Contains };
enum class SearchDirection { Forward = 0, Backward = 1, All = 2 };

// One criterion: a field, an operator and the text (upper case unless the
// search is case-sensitive); `number` for numeric fields ("." counts as 0).
struct TCrites {
  int field = -1;  // field list position
  SearchOperator op = SearchOperator::Equal;
  std::string text;
  double number = 0;
};

// The search options of one data file, kept between searches (Find again).
struct TFindByExOptions {
  std::int32_t startRecord = core::NewRecord;  // after a hit: the record found
  std::vector<TCrites> criteria;                // at most kMaxSearchCriteria
  bool allKeys = false;                         // every criterion field is a searchable key
  SearchDirection direction = SearchDirection::All;
  bool ignoreDeleted = true;
  bool caseSensitive = false;
  bool wholeWordsOnly = true;
};

// A row of the Find record grid as typed.
struct CriterionRow {
  std::string field;
  std::string criterion;
};

struct CriteriaError {
  int row = 0;  // 0-based row of the grid to go back to
  std::string message;
};

// Reads the grid rows into `options.criteria` (replacing them) by the
// options' case and whole-word settings, and sets `allKeys`. Rows without a
// field name are passed over; at most ten criteria are taken. Returns the
// first error (unknown field 22708, missing criterion 22408, misplaced
// wildcard 22410, a non-number for a numeric field 22412) with its row; the
// criteria are then left empty.
std::optional<CriteriaError> ParseCriteria(const core::TDatafileInfo& df, const std::vector<CriterionRow>& rows,
                                           TFindByExOptions& options);

// The operator, text and number of one criterion as typed (without the
// field); an error text as ParseCriteria gives it.
std::optional<std::string> ParseCriterion(const core::TeField& field, const std::string& typed,
                                          bool caseSensitive, bool wholeWordsOnly, TCrites& out);

// True when `value` (the field's text) satisfies `c`. `fieldType` decides
// between numeric and text comparison of greater and less.
bool CriterionMatches(const TCrites& c, int fieldType, std::string_view value, bool caseSensitive);

// True when the criteria may be answered from the key index: every field is
// a key whose slot keeps the whole trimmed value (no dates, whose slots are
// day numbers; no text longer than a slot) and the index covers every record.
bool IndexCanAnswer(const core::TDatafileInfo& df, const std::vector<TCrites>& criteria);

enum class SearchOutcome { Found, NotFound, Aborted };
struct SearchResult {
  SearchOutcome outcome = SearchOutcome::NotFound;
  std::int32_t record = -1;
};

// Runs a search with `options` from `options.startRecord` (core::NewRecord
// for a new record). The first record examined is the next one in the
// direction (record 1, or the last going backwards, from a new record);
// "All" goes on from record 1 after the last and ends with the start record.
// With `progress`, the progress window "Searching record" shows every
// step-th record and may be cancelled (Aborted). A hit becomes the new start
// record. Throws core::CoreError (20464) when the data file cannot be read.
SearchResult SearchDataFile(core::Interaction& ui, core::TDatafileInfo& df, TFindByExOptions& options,
                            bool progress);

// --- Commands of the data form (they run on an EntrySession) ---

// The steps of Find record for a window that shows its dialog without
// blocking: BeginFind refuses an empty file (with a message) and leaves the
// current record (exit checks, save question), false when the form stays;
// RunFind searches from the current record and shows the record found, or
// says 22402.
bool BeginFind(EntrySession& session, core::Interaction& ui);
void RunFind(EntrySession& session, core::Interaction& ui, TFindByExOptions& options);

// Find record after the dialog: leaves the current record (exit checks, save
// question), then `askCriteria` shows the dialog on `options` (false:
// cancelled). Searches and shows the record found, or says 22402.
using AskCriteria = std::function<bool(TFindByExOptions& options)>;
void FindRecordCommand(EntrySession& session, core::Interaction& ui, TFindByExOptions& options,
                       const AskCriteria& askCriteria);
// Find again: the last criteria from the current record. Nothing without criteria.
void FindAgainCommand(EntrySession& session, core::Interaction& ui, TFindByExOptions& options);

// AUTOSEARCH of `field` in a new record. `pickRecord` (AUTOSEARCH LIST)
// shows the hits and returns the record picked, or 0 for a new record.
using PickRecord = std::function<std::int32_t(const std::vector<std::int32_t>& hits,
                                              const std::vector<std::string>& columns)>;
void AutoSearch(EntrySession& session, core::Interaction& ui, int field, const PickRecord& pickRecord);

// The lines of the "Find field" list: (line, field list position) for every
// field other than a question.
std::vector<std::pair<std::string, int>> FieldSelectLines(const core::TDatafileInfo& df);

}  // namespace quendra::entry

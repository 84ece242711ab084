#pragma once
// The record walk shared by every export and by the reports that visit
// records: which records (range, filter, deleted records), in which order
// (index or file order), with progress, cancel and the failure rules.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"

namespace quendra::exchange {

// True for a trimmed, non-empty text without blanks made of the digits 0 to 9
// and the signs "+" and "-", a sign only as the first character.
bool IsWholeNumber(const std::string& text);

// How the range is applied: to the record number (exports and reports), or to
// the position in the walk's order before the record is read (the copy to a
// new data file, where in index order positions 5 to 10 are the 5th to 10th
// records of that order).
enum class RangeRule { RecordNumber, Position };

// The records a walk visits, resolved from the options.
struct RecordSelection {
  std::int32_t from = 1;
  std::int32_t to = 0;          // inclusive
  bool filterActive = false;    // the filter is ticked and not blank
  std::string filterText;
  bool indexOrder = false;      // the option is ticked and the file has key fields
  bool skipDeleted = true;
  RangeRule rangeRule = RangeRule::RecordNumber;
  // When set and no filter is active, only these fields are read into their
  // FFieldText (a walk that looks at a few fields); otherwise every field is.
  const std::vector<const core::TeField*>* onlyFields = nullptr;
};

// From = 1 and to = the record count, unless a range was chosen: then each end
// is the typed number when IsWholeNumber holds, else its default. Index order
// needs key fields (df.IndexCount > 0, i.e. the check file was applied).
RecordSelection SelectRecords(const core::TDatafileInfo& df, const ExportOptions& options);

// What the user sees of a walk.
struct WalkTexts {
  std::string progressCaption;
  // The progress label at position i of `total` (asked only at progress steps).
  std::function<std::string(std::int64_t i, std::int64_t total)> stepText;
  std::string abortQuestion;  // asked (Yes/No) when the cancel flag is seen
};
// "Exporting", "Exporting record no. %d", "Abort export?".
WalkTexts ExportWalkTexts();

enum class WalkStatus { Completed, Cancelled, Failed };

struct WalkResult {
  WalkStatus status = WalkStatus::Completed;
  std::int32_t included = 0;  // records handed to the visitor
};

// Visits the selected records: for each position i = 1 .. record count, the
// record at i (of index order, or record i) is read into the fields when the
// range lets it in; it is included when it is not deleted (or deleted records
// are wanted) and the filter, when active, is true. `visit` is called for
// each included record with the fields holding its values.
//
// The walk shows its progress window (refreshed at IsProgressStep positions)
// and, after each record, when the cancel flag is set, asks the abort
// question: Yes gives Cancelled, No goes on (asked once per cancel request).
// Failures are shown through `ui` before Failed is returned: an index that
// cannot be opened, a filter that is not a condition (its message), an
// ExportError thrown by `visit` (its message), and any other failure on a
// record ("Error occurred during export of record # %d" and the reason).
WalkResult WalkRecords(core::Interaction& ui, core::TDatafileInfo& df, const RecordSelection& selection,
                       const WalkTexts& texts, const std::function<void()>& visit);

}  // namespace quendra::exchange

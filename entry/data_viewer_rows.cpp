/*
 * Opens a data file for viewing and serves its records as grid rows. A request for a cell goes
 * from row to record number, then through a least-recently-used cache, and only a miss reads the
 * record from the file. Reading goes through the shared data file object's current-record state,
 * so the field texts are copied into the cache before anything else can replace them. Cached rows
 * are keyed by record number, which is why switching the order or the picked records needs no
 * flush.
 */
#include "entry/data_viewer_rows.h"

#include <algorithm>
#include <stdexcept>

#include "checks/apply_checks.h"
#include "core/index/key_index.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::entry {

// The data file is handed to the result only in the last step, so each early return leaves a null
// pointer and drops the half-opened file.
OpenForViewingResult OpenForViewing(core::Interaction& ui, const std::string& path) {
  OpenForViewingResult result;
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return result;
  }
  df->RecFileName = path;
  df->IsReadOnly = true;  // the viewer never writes
  if (!core::OpenDataFile(ui, *df)) return result;
  checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, *df);
  if (!checks.ok) {
    if (!checks.errorText.empty())
      core::ErrorMsg(ui, core::GetText(3212) + "\n" + core::GetText(3210));
    return result;
  }
  // A failed open or sort must not leave a partly built index behind: with Index null, hasKeyOrder
  // refuses key order and rows stay in record order.
  if (df->IndexCount > 0) {
    if (core::OpenIndex(ui, *df) && df->Index)
      core::SortByIndex(*df);
    else
      df->Index.reset();
  }
  result.df = std::move(df);
  return result;
}

// The cache holds at least one row, because rowFor takes the last list entry for reuse once the
// size reaches the limit, and with a limit of 0 it would do so on an empty list. Unknown names,
// question fields and repeated names in firstFields are skipped, so a field gets one column at
// most.
DataViewerRows::DataViewerRows(core::Interaction& ui, core::TDatafileInfo& df,
                               const std::vector<std::string>& firstFields, std::size_t cacheRows)
    : ui_(ui), df_(df), cacheRows_(std::max<std::size_t>(cacheRows, 1)) {
  for (const std::string& name : firstFields) {
    int n = df.GetFieldNumber(name);
    if (n >= 0 && df.FieldList[static_cast<std::size_t>(n)]->Felttype != core::ftQuestion &&
        std::find(columns_.begin(), columns_.end(), n) == columns_.end())
      columns_.push_back(n);
  }
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    int n = static_cast<int>(i);
    if (df.FieldList[i]->Felttype != core::ftQuestion &&
        std::find(columns_.begin(), columns_.end(), n) == columns_.end())
      columns_.push_back(n);
  }
  keyOrder_ = hasKeyOrder();
}

const core::TeField& DataViewerRows::field(int column) const {
  return *df_.FieldList.at(static_cast<std::size_t>(fieldAt(column)));
}

std::string DataViewerRows::headerText(int column) const { return " " + field(column).FName + " "; }

bool DataViewerRows::leftAligned(int column) const { return core::IsTextType(field(column).Felttype); }

// The sorted list must cover the whole file, since recordAt asks for positions up to NumRecords;
// 90 entries for 100 records would leave the last ten rows without a record.
bool DataViewerRows::hasKeyOrder() const {
  return df_.IndexCount > 0 && df_.Index &&
         static_cast<std::int32_t>(df_.Index->sorted.size()) >= df_.NumRecords;
}

void DataViewerRows::setKeyOrder(bool on) { keyOrder_ = on && hasKeyOrder(); }

// Rows count from 0 and records from 1, so 0 can mean "no record": row 0 in record order gives
// record 1. While picking, the key order is ignored.
std::int32_t DataViewerRows::recordAt(std::int32_t row) const {
  if (picking_) return row >= 0 && row < rowCount() ? records_[static_cast<std::size_t>(row)] : 0;
  if (row < 0 || row >= df_.NumRecords) return 0;
  return keyOrder_ ? core::SortedRecordAt(df_, row + 1) : row + 1;
}

// The returned reference is good only until the next call, which may reuse that row's buffers for
// another record.
const DataViewerRows::Row& DataViewerRows::rowFor(std::int32_t row) {
  std::int32_t record = recordAt(row);
  if (record <= 0) throw std::out_of_range("row");
  auto found = cacheIndex_.find(record);
  if (found != cacheIndex_.end()) {
    // Moving the node within the list keeps its iterator valid, so the map entry needs no update.
    cache_.splice(cache_.begin(), cache_, found->second);
    return cache_.front().second;
  }
  // Reuse the least recently used row's buffers once the cache is full.
  if (cache_.size() >= cacheRows_) {
    // The old record must leave the map before its node gets a new key, or the map would lead to
    // another record's values.
    cacheIndex_.erase(cache_.back().first);
    cache_.splice(cache_.begin(), cache_, std::prev(cache_.end()));
  } else {
    cache_.emplace_front();
  }
  auto& [key, decoded] = cache_.front();
  key = record;
  cacheIndex_[record] = cache_.begin();
  try {
    core::ReadRecord(ui_, df_, record);
  } catch (...) {
    // The node may still hold the values of the row it replaced, so a failed read removes it from
    // both containers; otherwise the next request would find it as a hit.
    cacheIndex_.erase(record);
    cache_.pop_front();
    throw;
  }
  ++recordsRead_;
  decoded.deleted = df_.CurRecDeleted;
  decoded.values.resize(columns_.size());
  for (std::size_t c = 0; c < columns_.size(); ++c)
    decoded.values[c] = df_.FieldList[static_cast<std::size_t>(columns_[c])]->FFieldText;
  return decoded;
}

// While picking, record 0 and rows out of range give an empty cell; without picking, a row out of
// range throws from rowFor.
std::string DataViewerRows::cell(std::int32_t row, int column) {
  if (picking_ && recordAt(row) == 0) return {};
  const Row& r = rowFor(row);
  const std::string& value = r.values.at(static_cast<std::size_t>(column));
  const core::TeField& f = field(column);
  if (showLabels_ && f.FValueLabelRec) return core::ValueToLabel(value, f.FValueLabelRec.get());
  return value;
}

bool DataViewerRows::deleted(std::int32_t row) { return !(picking_ && recordAt(row) == 0) && rowFor(row).deleted; }

std::string DataViewerRows::copyText(std::int32_t firstRow, std::int32_t lastRow,
                                     const std::vector<int>& columns, bool withRecordNumber) {
  std::string out;
  auto endLine = [&out] {
    // Exactly one tab goes, so an empty last cell keeps its separator: cells "a" and "" give "a",
    // a tab and the line end.
    if (!out.empty() && out.back() == '\t') out.pop_back();
    out += "\r\n";
  };
  if (withRecordNumber) out += core::GetText(5552) + "\t";
  for (int c : columns) out += core::Trim(headerText(c)) + "\t";
  endLine();
  firstRow = std::max<std::int32_t>(firstRow, 0);
  lastRow = std::min<std::int32_t>(lastRow, rowCount() - 1);
  for (std::int32_t r = firstRow; r <= lastRow; ++r) {
    if (withRecordNumber) out += std::to_string(recordAt(r)) + "\t";
    for (int c : columns) out += cell(r, c) + "\t";
    endLine();
  }
  return out;
}

}  // namespace quendra::entry

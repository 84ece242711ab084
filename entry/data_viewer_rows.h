#pragma once
// The rows of the read-only data grid (the data viewer and the record
// picker): one row per record, one column per field, values or labels, in
// record-number or key order. Records are read on demand and a small cache
// keeps the decoded rows last asked for, so a file of millions of records
// opens at once and memory stays flat while the user scrolls.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

struct OpenForViewingResult {
  std::unique_ptr<core::TDatafileInfo> df;  // null when not opened (a message was shown)
};

// Opens `path` read-only for viewing: the header and fields, the check file
// (value labels and keys; errors give 3212 and 3210), and the key index when
// there are keys. An index that cannot be used leaves the file in record
// order (IndexCount stays, Index null) rather than refusing it.
OpenForViewingResult OpenForViewing(core::Interaction& ui, const std::string& path);

class DataViewerRows {
 public:
  // `df` must stay open while the rows are used. `firstFields` (field names)
  // come first, then every other non-question field in field order.
  DataViewerRows(core::Interaction& ui, core::TDatafileInfo& df,
                 const std::vector<std::string>& firstFields = {}, std::size_t cacheRows = 512);

  std::int32_t rowCount() const {
    return picking_ ? static_cast<std::int32_t>(records_.size()) : df_.NumRecords;
  }
  // The record picker: only these records, in this order; 0 stands for a
  // new record, whose cells are empty.
  void setRecords(std::vector<std::int32_t> records) {
    records_ = std::move(records);
    picking_ = true;
  }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  // Field list position shown in column c.
  int fieldAt(int column) const { return columns_.at(static_cast<std::size_t>(column)); }
  const core::TeField& field(int column) const;
  // " NAME " as the column header shows it.
  std::string headerText(int column) const;
  // Text fields read from the left, numbers, dates and the rest from the right.
  bool leftAligned(int column) const;

  // Key order is offered only when the key index is open.
  bool hasKeyOrder() const;
  bool keyOrder() const { return keyOrder_; }
  void setKeyOrder(bool on);
  bool showLabels() const { return showLabels_; }
  void setShowLabels(bool on) { showLabels_ = on; }

  // Record number shown in row `row` (0-based).
  std::int32_t recordAt(std::int32_t row) const;
  // Cell text as shown: the trimmed value, or its label (empty when none)
  // while labels are shown and the field has labels. Throws CoreError when
  // the record cannot be read.
  std::string cell(std::int32_t row, int column);
  bool deleted(std::int32_t row);

  // The clipboard text of a block: a header line, then one line per row,
  // cells separated by tabs, lines ended by CR LF. With `withRecordNumber`
  // the block starts with the record number column ("Rec.no.").
  std::string copyText(std::int32_t firstRow, std::int32_t lastRow, const std::vector<int>& columns,
                       bool withRecordNumber);

  // Records decoded since opening (for measuring the cache).
  std::int64_t recordsRead() const { return recordsRead_; }

 private:
  struct Row {
    std::vector<std::string> values;  // per column
    bool deleted = false;
  };
  const Row& rowFor(std::int32_t row);

  core::Interaction& ui_;
  core::TDatafileInfo& df_;
  std::vector<int> columns_;
  bool keyOrder_ = false;
  bool showLabels_ = true;
  std::size_t cacheRows_;
  // Most recently used first; the map points into the list.
  std::list<std::pair<std::int32_t, Row>> cache_;
  std::unordered_map<std::int32_t, std::list<std::pair<std::int32_t, Row>>::iterator> cacheIndex_;
  std::int64_t recordsRead_ = 0;
  std::vector<std::int32_t> records_;
  bool picking_ = false;
};

}  // namespace quendra::entry

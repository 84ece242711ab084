#pragma once
// The record filter of exports and reports: an expression of the check
// language that is evaluated on the current record's field values. Kept
// apart so that how the expression is prepared (now: read once, and each
// record's field values put into the compiled tree) can change in one place.

#include <string>

#include "core/rec/datafile.h"

namespace quendra::exchange {

class RecordFilter {
 public:
  // `text` is the filter as typed (Windows-1252). The data file's fields and
  // defined variables are the names it may use.
  RecordFilter(const core::TDatafileInfo& df, std::string text);
  ~RecordFilter();
  RecordFilter(const RecordFilter&) = delete;
  RecordFilter& operator=(const RecordFilter&) = delete;

  // True when the filter is true for the fields' current values. Throws
  // ExportError 23318 (the filter text, a line break and "is not a valid
  // Boolean expression", then the engine's reason) when it cannot be read,
  // is not a condition, or fails on this record.
  bool Accepts();

  const std::string& text() const { return text_; }

 private:
  struct Impl;
  const core::TDatafileInfo& df_;
  std::string text_;
  Impl* impl_;
};

// True when the filter text asks for brackets: it contains AND or OR in any
// letter case, even inside a name (COLOR), and lacks "(" or ")".
bool FilterNeedsBrackets(const std::string& text);

}  // namespace quendra::exchange

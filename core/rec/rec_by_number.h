#pragma once
// Records of a data file read by number, for walks that pair records of two
// files: while the numbers asked for rise (files keyed in the same order) a
// block of records is read at once, otherwise the one record asked for.

#include <cstdint>
#include <vector>

#include "core/rec/datafile.h"

namespace quendra::core {

class RecordsByNumber {
 public:
  // Reads through df.DataStream, which must stay open.
  explicit RecordsByNumber(const TDatafileInfo& df);
  // The RecLength bytes of record n (1 to NumRecords; a last record without
  // its final CR LF is completed), valid until the next call. Throws
  // CoreError 20464 when the record cannot be read.
  const char* at(std::int32_t n);

 private:
  void load(std::int32_t n, std::int32_t count);

  const TDatafileInfo& df_;
  std::vector<char> block_;
  std::int32_t blockRecords_ = 1, first_ = 0, count_ = 0, lastAsked_ = -1000;
};

}  // namespace quendra::core

#pragma once
// Sequential, buffered reading of the records of a data file, independent of
// the data file's own DataStream (tools, index building, verification).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"

namespace quendra::core {

class RecReader {
 public:
  // Opens df.RecFileName for reading positioned at record 1 (df.Offset).
  // Returns null when the file cannot be opened.
  static std::unique_ptr<RecReader> Open(const TDatafileInfo& df, std::size_t bufferSize = 1 << 20);
  ~RecReader();
  RecReader(const RecReader&) = delete;
  RecReader& operator=(const RecReader&) = delete;

  // The raw bytes of the next record (RecLength bytes; a last record without
  // its final CR LF is completed), or null at the end of the records.
  // Throws CoreError 20464 when fewer bytes than a record remain.
  const char* Next();
  // Positions before record n (1-based).
  void Seek(std::int32_t n);
  // Number of the record Next() returned last (0 before the first).
  std::int32_t Current() const { return current_; }

 private:
  RecReader() = default;
  bool Fill();

  int fd_ = -1;
  std::int64_t offset_ = 0;     // position of record 1
  std::int64_t dataEnd_ = 0;    // end of the record bytes (EOF mark excluded)
  std::uint32_t recLength_ = 0;
  std::int32_t numRecords_ = 0;
  std::int32_t current_ = 0;
  std::int64_t filePos_ = 0;    // file position of buffer_[end_]
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::string last_;            // a completed last record
};

}  // namespace quendra::core

#pragma once
// Appending records one after another to a new data file (tools that copy
// records into a new file), with a buffer and honest disk-error reporting.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/rec_stream.h"

namespace quendra::core {

class RecWriter {
 public:
  // Opens df.RecFileName for appending (after CreateDataFile). Null when it
  // cannot be opened.
  static std::unique_ptr<RecWriter> Append(const TDatafileInfo& df, std::size_t bufferSize = 1 << 20);
  // Flushes; errors while flushing here are lost, so call Close() first.
  ~RecWriter();
  RecWriter(const RecWriter&) = delete;
  RecWriter& operator=(const RecWriter&) = delete;

  // Adds bytes; throws CoreError ("Disk full!" / "Error writing to disk  (I/O error n)").
  void Write(const std::string& bytes);
  // Flushes and closes; throws like Write.
  void Close();

 private:
  RecWriter() = default;
  void Flush();

  std::shared_ptr<RecStream> file_;
  std::int64_t pos_ = 0;  // file position of buffer_[0]
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace quendra::core

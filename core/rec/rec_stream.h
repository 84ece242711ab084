#pragma once
// An open file read and written at byte positions (the data file's
// DataStream, the index file). 64-bit positions; no buffering of writes, so a
// write that returns has reached the system. A test hook can make writes fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quendra::core {

class RecStream {
 public:
  enum class Mode { Read, ReadWrite, Create };
  // Opens `path`; null when it cannot be opened (errno is kept).
  static std::shared_ptr<RecStream> Open(const std::string& path, Mode mode);
  ~RecStream();
  RecStream(const RecStream&) = delete;
  RecStream& operator=(const RecStream&) = delete;

  std::int64_t Size() const;
  // Reads exactly `size` bytes at `offset`; false when fewer are there or on error.
  bool ReadAt(std::int64_t offset, char* data, std::size_t size) const;
  // Writes all bytes at `offset`; false on error (nothing is retried here).
  bool WriteAt(std::int64_t offset, const char* data, std::size_t size);
  // Cuts the file to `size` bytes; false on error.
  bool Truncate(std::int64_t size);
  const std::string& path() const { return path_; }

  // Test hook: called before every write; returning true makes it fail.
  using WriteFault = std::function<bool(std::int64_t offset, std::size_t size)>;
  static void SetWriteFault(WriteFault fault);

 private:
  RecStream() = default;
  int fd_ = -1;
  std::string path_;
};

}  // namespace quendra::core

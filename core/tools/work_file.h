#pragma once
// Work files of the tools that rewrite a data file: written beside it, flushed
// to the disk, then swapped in so the data file's name always holds either the
// complete previous file or the complete new one.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendra::core {

bool FileExists(const std::string& path);
void RemoveFileQuietly(const std::string& path);

// The existing file `stem` + `extension` beside `path` (exact name first, then
// in any letter case), or an empty string.
std::string CompanionFile(const std::string& path, const std::string& extension);

// The name of `path` with its last extension replaced by `extension` (".bak").
std::string WithExtension(const std::string& path, const std::string& extension);

// Removes the work file on every way out but a completed swap.
class WorkFileGuard {
 public:
  explicit WorkFileGuard(std::string name) : name_(std::move(name)) {}
  ~WorkFileGuard() {
    if (!name_.empty()) RemoveFileQuietly(name_);
  }
  WorkFileGuard(const WorkFileGuard&) = delete;
  WorkFileGuard& operator=(const WorkFileGuard&) = delete;
  void release() { name_.clear(); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// A new file written front to back through a buffer. Errors throw CoreError
// with "Disk full!" or "Error writing to disk  (I/O error n)".
class WorkFileWriter {
 public:
  // Creates (or empties) `path`; throws CoreError 20756 with the name when it cannot.
  explicit WorkFileWriter(const std::string& path, std::size_t bufferSize = 1 << 20);
  ~WorkFileWriter();
  WorkFileWriter(const WorkFileWriter&) = delete;
  WorkFileWriter& operator=(const WorkFileWriter&) = delete;

  void Write(std::string_view bytes);
  // Writes what is buffered, flushes the file to the disk (fsync) and closes it.
  void Finish();

 private:
  void Flush();
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// Replaces `target` by the flushed `work` file and keeps the previous target
// as `backup` (an older backup is removed first). The previous file gets its
// second name before the work file is renamed over it, so `target` exists at
// every moment; the folder is flushed afterwards. False when the swap could
// not be made (the target is then unchanged, the work file stays).
bool SwapInKeepingBackup(const std::string& target, const std::string& work, const std::string& backup);

// Replaces `target` by the flushed `work` file without keeping the previous one.
bool ReplaceWithWorkFile(const std::string& target, const std::string& work);

}  // namespace quendra::core

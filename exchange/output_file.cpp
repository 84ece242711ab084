/*
 * Writes an output into a temporary file beside its final place and gives it the real name only
 * when complete. Bytes gather in a buffer that Flush empties to disk; Commit flushes, syncs,
 * closes and renames, in that order. An object destroyed without a successful Commit removes its
 * temporary file. CanCreateBeside uses the same helper as the constructor, so the check made
 * beforehand tries what the export will do.
 */
#include "exchange/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/interaction.h"
#include "core/text/texts.h"
#include "exchange/export_error.h"

namespace quendra::exchange {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Shared by all OutputFile objects; while set, each Flush fails as if the disk were full.
std::atomic<bool> g_failWrites{false};

// "out.txt" gives "." and "/out.txt" gives "/", so the result can be opened as a folder.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new, empty, uniquely named file beside `path`; -1 when none can be made.
int MakeTemporary(const std::string& path, std::string& tempPath) {
  // The same folder keeps the later rename within one file system. "/d/out.txt" gives
  // "/d/.out.txt.part-" and six characters chosen by mkstemp, which writes them into its argument
  // and so needs the modifiable copy below.
  std::string pattern = FolderOf(path) + "/." + BaseName(path) + ".part-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return -1;
  // mkstemp makes the file private; the output gets the usual permissions.
  static const mode_t mask = [] {
    // The mask can only be read by setting it, so it is put back at once. This happens once per
    // process; a mask of 022 gives the file mode 0644.
    mode_t m = ::umask(0);
    ::umask(m);
    return m;
  }();
  ::fchmod(fd, 0666 & ~mask);
  tempPath = name.data();
  return fd;
}

[[noreturn]] void ThrowWriteError(int error) {
  if (error == ENOSPC || error == EDQUOT) throw ExportError(0, "Disk full!");
  throw ExportError(0, "Error writing to disk  (I/O error " + std::to_string(error) + ")");
}

}  // namespace

std::string CannotCreateText(const std::string& path) {
  return core::Format(core::GetText(22348), {path}) + "\r\r" + core::GetText(25640);
}

bool CanCreateBeside(const std::string& path) {
  std::string temp;
  int fd = MakeTemporary(path, temp);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(temp.c_str());
  return true;
}

void OutputFile::FailWritesForTesting(bool fail) { g_failWrites = fail; }

OutputFile::OutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  fd_ = MakeTemporary(finalPath_, tempPath_);
  if (fd_ < 0) throw ExportError(22348, CannotCreateText(finalPath_));
  buffer_.resize(kBufferSize);
}

OutputFile::~OutputFile() { Discard(); }

// May be called again: the descriptor and the name are cleared, so a second call does nothing.
void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

// A buffer that has just been filled waits for the next byte or an explicit Flush.
void OutputFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == buffer_.size()) Flush();
    std::size_t n = std::min(bytes.size(), buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

// Gives room for n bytes without moving used_. After a Flush used_ is 0, so growing the buffer to
// exactly n is enough. The pointer holds only until the buffer is next flushed or resized.
char* OutputFile::Claim(std::size_t n) {
  if (buffer_.size() - used_ < n) {
    Flush();
    if (buffer_.size() < n) buffer_.resize(n);
  }
  return buffer_.data() + used_;
}

void OutputFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  // Buffered bytes must go out first, or a later Flush could write over this change. pwrite leaves
  // the file position alone, so the next Flush continues where this one ended.
  Flush();
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(errno);
    }
    // Without this a write that takes nothing would repeat for ever.
    if (n == 0) ThrowWriteError(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

void OutputFile::Flush() {
  if (g_failWrites) ThrowWriteError(ENOSPC);
  std::size_t done = 0;
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowWriteError(errno);
    }
    if (n == 0) ThrowWriteError(ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void OutputFile::Commit() {
  if (fd_ < 0) throw ExportError(22348, CannotCreateText(finalPath_));
  // The data is synced before the rename, so that after a crash the final name does not stand for
  // a half-written file.
  Flush();
  // The writer may have written the temporary file through another handle
  // (a data file); this handle still reaches the same file for the sync.
  if (::fsync(fd_) != 0) ThrowWriteError(errno);
  if (::close(fd_) != 0) {
    // The descriptor is given up even when close fails, so Discard does not close the same number
    // again.
    fd_ = -1;
    ThrowWriteError(errno);
  }
  fd_ = -1;
  if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0)
    throw ExportError(22348, CannotCreateText(finalPath_));
  // Set only after the rename, so a failed one still leaves the destructor to remove the temporary
  // file.
  committed_ = true;
  // The rename itself lasts only once the folder is on disk as well.
  int dir = ::open(FolderOf(finalPath_).c_str(), O_RDONLY | O_DIRECTORY);
  // A folder that cannot be opened is no error here, as the output is already in place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace quendra::exchange

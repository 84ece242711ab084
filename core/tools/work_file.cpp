/*
 * Writes a replacement file through a memory buffer and then renames it over the file it replaces,
 * with or without keeping the previous one. A caller passes its bytes to Write in order, calls
 * Finish to get them onto the disk, and only then calls one of the swap functions, which take the
 * work file as already flushed. Failures while writing are thrown as CoreError, whereas the swap
 * functions report theirs by returning false.
 */
#include "core/tools/work_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/files/file_lock.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

// Maps an errno value to the message the user sees; a full disk gets its own text because the user
// can act on it.
[[noreturn]] void DiskError(int error) {
  if (error == ENOSPC) throw CoreError(0, "Disk full!");
  throw CoreError(0, "Error writing to disk  (I/O error " + std::to_string(error) + ")");
}

// A bare file name has no parent path, so it yields "." and the search runs in the current folder.
std::string FolderOf(const std::string& path) {
  fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

}  // namespace

// The error_code overload makes an unreadable path count as absent instead of throwing; folders
// also give false.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

void RemoveFileQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(fs::path(path), ec);
}

std::string WithExtension(const std::string& path, const std::string& extension) {
  fs::path p(path);
  p.replace_extension(extension);
  return p.string();
}

std::string CompanionFile(const std::string& path, const std::string& extension) {
  std::string exact = WithExtension(path, extension);
  if (FileExists(exact)) return exact;
  return FindFileIgnoringCase(FolderOf(path), fs::path(exact).filename().string());
}

WorkFileWriter::WorkFileWriter(const std::string& path, std::size_t bufferSize) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw CoreError(20756, Format(GetText(20756), {path}));
  buffer_.resize(std::max<std::size_t>(bufferSize, 4096));
}

// Closes the descriptor without flushing, so bytes still in the buffer are lost unless Finish ran.
WorkFileWriter::~WorkFileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void WorkFileWriter::Flush() {
  std::size_t done = 0;
  // write may accept fewer bytes than asked, so the loop goes on from where it stopped; EINTR
  // merely repeats the call.
  while (done < used_) {
    ssize_t n = ::write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      DiskError(errno);
    }
    if (n == 0) DiskError(ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void WorkFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) DiskError(EBADF);
  if (used_ + bytes.size() > buffer_.size()) Flush();
  // A block as large as the buffer goes straight to the file. The buffer is empty by then:
  // anything pending would have pushed the sum over the size and been flushed above, so the byte
  // order holds.
  if (bytes.size() >= buffer_.size()) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        DiskError(errno);
      }
      if (n == 0) DiskError(ENOSPC);
      done += static_cast<std::size_t>(n);
    }
    return;
  }
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void WorkFileWriter::Finish() {
  if (fd_ < 0) DiskError(EBADF);
  Flush();
  int fd = fd_;
  // Cleared before fsync and close, so that a throw below can't make the destructor close the same
  // descriptor again.
  fd_ = -1;
  if (::fsync(fd) != 0) {
    // Saved first because close may overwrite errno.
    int error = errno;
    ::close(fd);
    DiskError(error);
  }
  if (::close(fd) != 0) DiskError(errno);
}

bool SwapInKeepingBackup(const std::string& target, const std::string& work, const std::string& backup) {
  // Exclusive from before the backup is made until after the swap; another
  // program reading or writing the file makes the swap fail, changing nothing.
  LockStatus status = LockStatus::Locked;
  auto lock = TryLockFile(target, LockMode::Exclusive, &status);
  if (status == LockStatus::Busy) return false;
  std::error_code ec;
  // A hard link can't be created over an existing name, so the older backup has to go first.
  fs::remove(fs::path(backup), ec);
  fs::create_hard_link(fs::path(target), fs::path(backup), ec);
  if (ec) {
    // A file system without hard links: a flushed copy keeps the previous file.
    ec.clear();
    fs::copy_file(fs::path(target), fs::path(backup), fs::copy_options::overwrite_existing, ec);
    if (ec || !SyncFile(backup)) return false;
  }
  return ReplaceDurably(work, target);
}

bool ReplaceWithWorkFile(const std::string& target, const std::string& work) {
  return ReplaceDurably(work, target);
}

}  // namespace quendra::core

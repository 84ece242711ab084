#include "core/files/durable_file.h"

#include "core/files/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quendra::core {
namespace fs = std::filesystem;

namespace {

bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  int saved = errno;
  ::close(fd);
  errno = saved;
  return rc == 0;
}

std::string FolderOf(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

bool SyncFile(const std::string& path) {
  return SyncPath(path, O_RDONLY);
}

bool SyncFolderOf(const std::string& path) {
  if (SyncPath(FolderOf(path), O_RDONLY | O_DIRECTORY)) return true;
  // Some file systems cannot flush a folder; their renames are as durable as they get.
  return errno == EINVAL || errno == ENOTSUP;
}

std::string WorkNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  fs::path p(target);
  std::string base = p.filename().string();
  for (;;) {
    std::string name = base + ".~" + std::to_string(::getpid()) + "-" +
                       std::to_string(counter.fetch_add(1)) + ".tmp";
    fs::path candidate = p.parent_path() / name;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec)) && !ec) return candidate.string();
    if (ec) return candidate.string();  // the write itself will report the folder's problem
  }
}

bool ReplaceDurably(const std::string& work, const std::string& target, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    return false;
  };
  // Held across the rename: no other program may have the old file open for
  // writing while the new one takes its name (taken already by most callers).
  LockStatus status = LockStatus::Locked;
  auto lock = TryLockFile(target, LockMode::Exclusive, &status);
  if (status == LockStatus::Busy) {
    if (error) *error = "the file is in use by another program";
    return false;
  }
  if (!SyncFile(work)) return fail("cannot flush the new file to the disk");
  if (::rename(work.c_str(), target.c_str()) != 0) return fail("cannot rename the new file");
  // The new content is in place; a failed folder flush only leaves the
  // rename less certain to survive a power loss: noted, not a failure.
  if (!SyncFolderOf(target)) fail("cannot flush the folder to the disk");
  return true;
}

DurableReplace::DurableReplace(std::string target)
    : target_(std::move(target)), work_(WorkNameFor(target_)) {
  LockStatus status = LockStatus::Locked;
  lock_ = TryLockFile(target_, LockMode::Exclusive, &status);
  busy_ = status == LockStatus::Busy;
  if (busy_) error_ = "the file is in use by another program";
}

DurableReplace::~DurableReplace() {
  if (!committed_) Abandon();
}

bool DurableReplace::Commit() {
  if (committed_) return true;
  if (busy_) return false;
  error_.clear();
  committed_ = ReplaceDurably(work_, target_, &error_);
  return committed_;
}

void DurableReplace::Abandon() {
  std::error_code ec;
  fs::remove(fs::path(work_), ec);
}

}  // namespace quendra::core

/*
 * Writes a file under a hidden temporary name and gives it its final name in one step. The
 * constructor creates the file, write fills it, and commit or keep closes it and ends its life as
 * a temporary; otherwise the destructor deletes it. One process-wide counter feeds the names made
 * here.
 */
#include "archive/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quendra::archive {

namespace {

// Shared by UniqueWorkName and TempFile, so two threads never draw the same number; the process id
// in the name separates processes.
std::atomic<unsigned> g_counter{0};

std::string FolderOf(const std::string& name) {
  // Keeps the slash so that a name can be appended: "a/b.rec" gives "a/", and "b.rec" gives an
  // empty string.
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

std::string UniqueWorkName(const std::string& path, const std::string& suffix) {
  const std::string folder = FolderOf(path);
  for (;;) {
    std::string candidate = folder + ".qnd-" + std::to_string(::getpid()) + "-" +
                            std::to_string(g_counter.fetch_add(1)) + suffix;
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
  }
}

TempFile::TempFile(int dirFd, const std::string& finalName) : dirFd_(dirFd), finalName_(finalName) {
  // A short hidden name of our own: the final name may already be at the
  // length limit of the file system.
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName_ = FolderOf(finalName) + ".qnd-" + std::to_string(::getpid()) + "-" +
                std::to_string(g_counter.fetch_add(1)) + ".part";
    fd_ = ::openat(dirFd_, tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0666);
    if (fd_ >= 0) return;
    // O_EXCL refuses a name already taken, and the next number is tried; another error would only
    // repeat itself.
    if (errno != EEXIST) break;
  }
  error_ = std::strerror(errno);
  // An empty name tells the destructor that there is no file of ours to remove.
  tempName_.clear();
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_ && !tempName_.empty()) ::unlinkat(dirFd_, tempName_.c_str(), 0);
}

void TempFile::fail() {
  error_ = std::strerror(errno);
}

bool TempFile::write(const void* data, std::size_t size) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail();
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool TempFile::flushAndClose(bool sync) {
  if (fd_ < 0) return false;
  const bool synced = !sync || ::fsync(fd_) == 0;
  if (!synced) fail();
  const bool closed = ::close(fd_) == 0;
  // Keeps the fsync message when both calls fail, since the first failure is the telling one.
  if (!closed && synced) fail();
  fd_ = -1;
  return synced && closed;
}

bool TempFile::commit(bool replace, bool sync) {
  if (!flushAndClose(sync)) return false;
  int rc = -1;
  if (replace) {
    rc = ::renameat(dirFd_, tempName_.c_str(), dirFd_, finalName_.c_str());
  } else {
    rc = ::renameat2(dirFd_, tempName_.c_str(), dirFd_, finalName_.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // File systems without the no-replace rename: a hard link fails on an
      // existing name just the same.
      rc = ::linkat(dirFd_, tempName_.c_str(), dirFd_, finalName_.c_str(), 0);
      if (rc == 0) ::unlinkat(dirFd_, tempName_.c_str(), 0);
    }
  }
  if (rc != 0) {
    // Read before fail(), whose library call may change errno.
    exists_ = errno == EEXIST;
    fail();
    return false;
  }
  // From here the destructor must leave the temporary name alone.
  done_ = true;
  return true;
}

bool TempFile::keep() {
  if (!flushAndClose()) return false;
  done_ = true;
  return true;
}

}  // namespace quendra::archive

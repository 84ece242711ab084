#include "core/files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::core {

namespace {

// The one lock this program holds on a file, and who relies on it.
struct Held {
  int fd = -1;
  bool writable = false;  // opened for writing: an exclusive lock is possible
  bool exclusive = false;
  int sharedHolders = 0;
  int exclusiveHolders = 0;
};

using FileKey = std::pair<unsigned long long, unsigned long long>;

std::map<FileKey, Held>* RegistryStorage() {
  static auto* held = new std::map<FileKey, Held>();  // outlives every holder
  return held;
}

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

// A forked child is another program: it does not share this program's
// locks (its copies of the descriptors would otherwise let it pass them).
void ForgetLocksInChild() {
  for (auto& [key, h] : *RegistryStorage()) ::close(h.fd);
  RegistryStorage()->clear();
}

std::map<FileKey, Held>& Registry() {
  static bool registered = (::pthread_atfork(nullptr, nullptr, ForgetLocksInChild), true);
  (void)registered;
  return *RegistryStorage();
}

// Sets the lock on the whole file; 0, or the errno.
int SetLock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return errno;
}

bool IsConflict(int error) { return error == EAGAIN || error == EACCES; }

// A file system without these locks (some network mounts) cannot guard the
// file: it is used as before rather than refused.
bool IsUnsupported(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

}  // namespace

FileLock::~FileLock() {
  std::lock_guard<std::mutex> guard(RegistryMutex());
  auto it = Registry().find({dev_, ino_});
  if (it == Registry().end()) return;
  Held& h = it->second;
  (mode_ == LockMode::Exclusive ? h.exclusiveHolders : h.sharedHolders)--;
  if (h.exclusiveHolders + h.sharedHolders <= 0) {
    ::close(h.fd);  // closing the description releases its lock
    Registry().erase(it);
  } else if (h.exclusive && h.exclusiveHolders == 0) {
    SetLock(h.fd, F_RDLCK);  // giving up write access never conflicts
    h.exclusive = false;
  }
}

std::shared_ptr<FileLock> TryLockFile(const std::string& path, LockMode mode, LockStatus* status) {
  LockStatus dummy;
  LockStatus& st = status ? *status : dummy;
  std::lock_guard<std::mutex> guard(RegistryMutex());
  // A few rounds at most: each retry means a rewriter swapped a new file in
  // between looking and locking.
  for (int round = 0; round < 5; ++round) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
      st = errno == ENOENT ? LockStatus::Missing : LockStatus::Failed;
      return nullptr;
    }
    FileKey key{named.st_dev, named.st_ino};
    auto it = Registry().find(key);
    if (it != Registry().end()) {
      Held& h = it->second;
      if (mode == LockMode::Exclusive && !h.exclusive && h.writable) {
        int error = SetLock(h.fd, F_WRLCK);
        if (IsConflict(error)) {
          st = LockStatus::Busy;
          return nullptr;
        }
        h.exclusive = true;
      }
      (mode == LockMode::Exclusive ? h.exclusiveHolders : h.sharedHolders)++;
      st = LockStatus::Locked;
      return std::shared_ptr<FileLock>(new FileLock(path, mode, key.first, key.second));
    }

    Held h;
    h.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    h.writable = h.fd >= 0;
    if (h.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
      h.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (h.fd < 0) {
      st = errno == ENOENT ? LockStatus::Missing : LockStatus::Failed;
      if (errno == ENOENT) continue;  // renamed away just now: look again
      return nullptr;
    }
    h.exclusive = mode == LockMode::Exclusive && h.writable;
    int error = SetLock(h.fd, h.exclusive ? F_WRLCK : F_RDLCK);
    if (error != 0 && !IsUnsupported(error)) {
      ::close(h.fd);
      if (IsConflict(error)) {
        st = LockStatus::Busy;
        return nullptr;
      }
      errno = error;
      st = LockStatus::Failed;
      return nullptr;
    }
    // The lock counts only if the name still leads to the locked file.
    struct stat locked {}, now {};
    if (::fstat(h.fd, &locked) != 0 || ::stat(path.c_str(), &now) != 0 ||
        locked.st_dev != now.st_dev || locked.st_ino != now.st_ino) {
      ::close(h.fd);
      continue;
    }
    key = {locked.st_dev, locked.st_ino};
    if (Registry().count(key)) {  // the name moved to a file we hold already
      ::close(h.fd);
      continue;
    }
    (mode == LockMode::Exclusive ? h.exclusiveHolders : h.sharedHolders) = 1;
    Registry().emplace(key, h);
    st = LockStatus::Locked;
    return std::shared_ptr<FileLock>(new FileLock(path, mode, key.first, key.second));
  }
  st = LockStatus::Busy;
  return nullptr;
}

std::string DataFileInUseMessage(const std::string& path) {
  return Format(GetText(20108), {path}) + "\r" + GetText(20208);
}

}  // namespace quendra::core

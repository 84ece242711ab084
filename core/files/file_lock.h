#pragma once
// Advisory locks that keep two programs from writing the same data file at
// once. Readers hold a shared lock while the file is open; data entry and
// every command that writes or rewrites a file hold an exclusive one. The
// locks are open-file-description locks (fcntl F_OFD_SETLK): never waited
// for, released by the kernel when the holding program ends however it ends.
//
// Within one program all holders of one file share a single lock: the
// program holds it exclusively while any holder wants that, shared while only
// readers remain. Windows of one program coordinate among themselves; the
// lock keeps other programs out.
//
// A rewriter locks the existing file before it writes its work file and keeps
// the lock until the work file has been renamed over it. The rename gives
// the name a new file, so a lock taken on the old one after the swap would
// guard nothing: taking a lock checks that the locked file is still the one
// under the name, and takes it again on the new file when not.

#include <memory>
#include <string>

namespace quendra::core {

enum class LockMode { Shared, Exclusive };
enum class LockStatus {
  Locked,   // held (or the file system has no locks: nothing to guard with)
  Busy,     // another program holds a lock that conflicts
  Missing,  // no file of that name
  Failed,   // the file could not be opened to lock it (errno kept)
};

class FileLock {
 public:
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  const std::string& path() const { return path_; }
  LockMode mode() const { return mode_; }

 private:
  friend std::shared_ptr<FileLock> TryLockFile(const std::string&, LockMode, LockStatus*);
  FileLock(std::string path, LockMode mode, unsigned long long dev, unsigned long long ino)
      : path_(std::move(path)), mode_(mode), dev_(dev), ino_(ino) {}
  std::string path_;
  LockMode mode_;
  unsigned long long dev_, ino_;
};

// Takes a lock on the existing file `path` without waiting. Null unless the
// status is Locked. An exclusive lock on a file this user may not write is
// taken as a shared one: it still keeps writers of other programs out.
std::shared_ptr<FileLock> TryLockFile(const std::string& path, LockMode mode,
                                      LockStatus* status = nullptr);

// "Data file %s could not be opened." and the "used by another program" hint,
// naming `path`: what a user sees when a data file is locked elsewhere.
std::string DataFileInUseMessage(const std::string& path);

}  // namespace quendra::core

#pragma once
// A file written under a temporary name beside its final name and renamed
// over it only when complete (after fsync). Until commit() the final name is
// never touched; a file that is not committed is removed when the object goes.

#include <cstddef>
#include <string>

namespace quendra::archive {

// A name beside `path` (same folder) that does not exist yet: hidden, our own
// prefix, ending in `suffix`. For work files that others create under it.
std::string UniqueWorkName(const std::string& path, const std::string& suffix);

class TempFile {
 public:
  // The temporary file is made in the folder open as dirFd (AT_FDCWD for the
  // current folder), and will be renamed to finalName, relative to that
  // folder. Check ok() before writing; error() tells what failed.
  TempFile(int dirFd, const std::string& finalName);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& tempName() const { return tempName_; }
  // The platform's message of the last failure.
  const std::string& error() const { return error_; }

  bool write(const void* data, std::size_t size);
  // Flushes, closes and renames to the final name. With replace, what is
  // there is replaced (a link itself, never what it leads to); without it an
  // existing name makes commit() fail with exists() true. On failure the
  // temporary file is removed.
  // Without sync the data is not flushed first: for new files of a batch
  // that the caller flushes once at its end (nothing old is at stake).
  bool commit(bool replace = true, bool sync = true);
  bool exists() const { return exists_; }
  // Flushes, closes and keeps the file under its temporary name; the caller
  // takes it over (removeTemp() is no longer done).
  bool keep();

 private:
  bool flushAndClose(bool sync = true);
  void fail();

  int dirFd_;
  std::string finalName_;
  std::string tempName_;
  std::string error_;
  int fd_ = -1;
  bool done_ = false;
  bool exists_ = false;
};

}  // namespace quendra::archive

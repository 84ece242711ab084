/*
 * Wraps a file descriptor for reads and writes at given positions, repeating the system call until
 * all bytes are moved. No file position is shared between calls, so reads and writes can be mixed
 * in any order. The descriptor belongs to the stream and is closed with it.
 */
#include "core/rec/rec_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendra::core {

namespace {

// One hook serves all streams. As a local static it is constructed at first use, so initialisation
// order does not matter.
RecStream::WriteFault& Fault() {
  static RecStream::WriteFault fault;
  return fault;
}

}  // namespace

void RecStream::SetWriteFault(WriteFault fault) { Fault() = std::move(fault); }

std::shared_ptr<RecStream> RecStream::Open(const std::string& path, Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int saved = errno ? errno : EISDIR;
    ::close(fd);
    // close may change errno, so the caller's value is put back after it.
    errno = saved;
    return nullptr;
  }
  std::shared_ptr<RecStream> s(new RecStream());
  s->fd_ = fd;
  s->path_ = path;
  return s;
}

RecStream::~RecStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t RecStream::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool RecStream::ReadAt(std::int64_t offset, char* data, std::size_t size) const {
  if (offset < 0) return false;
  while (size > 0) {
    ssize_t n = ::pread(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The file ended early. The part already read stays in the caller's memory.
    if (n == 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool RecStream::WriteAt(std::int64_t offset, const char* data, std::size_t size) {
  if (offset < 0) return false;
  // Asked once per call, before any byte is written, so a simulated failure leaves the file
  // unchanged.
  if (Fault() && Fault()(offset, size)) {
    errno = EIO;
    return false;
  }
  while (size > 0) {
    // pwrite may accept part of the data; the loop goes on behind it. If a later round fails, the
    // earlier bytes stay in the file.
    ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool RecStream::Truncate(std::int64_t size) {
  return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

}  // namespace quendra::core

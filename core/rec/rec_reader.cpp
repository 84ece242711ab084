/*
 * Hands out fixed-length records from a data file one after another through a single buffer.
 * Opening accepts regular files alone, leaves a trailing end mark out of the data and positions at
 * record 1. Each read then returns a pointer into the buffer, which is refilled when less than one
 * record is left. Refills read at explicit positions, so the descriptor's own offset plays no
 * part.
 */
#include "core/rec/rec_reader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::core {

std::unique_ptr<RecReader> RecReader::Open(const TDatafileInfo& df, std::size_t bufferSize) {
  if (df.RecLength == 0) return nullptr;
  int fd = ::open(df.RecFileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<RecReader> r(new RecReader());
  // From here the destructor closes the descriptor, also on the early return below.
  r->fd_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::int64_t size = static_cast<std::int64_t>(st.st_size);
  if (size > 0) {
    char last = 0;
    if (::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == kEofMark) --size;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  r->offset_ = df.Offset;
  r->dataEnd_ = size;
  r->recLength_ = df.RecLength;
  r->numRecords_ = df.NumRecords;
  // Room for two records at least, so a refill can keep part of one and still complete it.
  r->buffer_.resize(std::max<std::size_t>(bufferSize, 2 * df.RecLength));
  r->Seek(1);
  return r;
}

RecReader::~RecReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Touches no disk: it sets the position and empties the buffer. With an offset of 100 and 50-byte
// records, Seek(3) gives file position 200.
void RecReader::Seek(std::int32_t n) {
  if (n < 1) n = 1;
  current_ = n - 1;
  filePos_ = offset_ + static_cast<std::int64_t>(n - 1) * recLength_;
  begin_ = end_ = 0;
}

bool RecReader::Fill() {
  // The unread tail moves to the front, so a record split across two fills becomes contiguous.
  std::size_t kept = end_ - begin_;
  if (kept > 0 && begin_ > 0) std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
  begin_ = 0;
  end_ = kept;
  while (end_ < buffer_.size() && filePos_ < dataEnd_) {
    std::size_t want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size() - end_), dataEnd_ - filePos_));
    ssize_t n = ::pread(fd_, buffer_.data() + end_, want, static_cast<off_t>(filePos_));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes before dataEnd_ means the file has shrunk since it was opened.
    if (n <= 0) return false;
    end_ += static_cast<std::size_t>(n);
    filePos_ += n;
  }
  return true;
}

const char* RecReader::Next() {
  if (current_ >= numRecords_) return nullptr;
  if (end_ - begin_ < recLength_) {
    if (!Fill()) throw CoreError(20464, GetText(20464));
    if (end_ - begin_ < recLength_) {
      // Only the last record may lack its final CR LF.
      if (current_ + 1 != numRecords_ || end_ - begin_ + 2 != recLength_)
        throw CoreError(20464, GetText(20464));
      last_.assign(buffer_.data() + begin_, end_ - begin_);
      last_ += "\r\n";
      begin_ = end_;
      ++current_;
      return last_.data();
    }
  }
  // The pointer holds until a later call moves or refills the buffer.
  const char* record = buffer_.data() + begin_;
  begin_ += recLength_;
  ++current_;
  return record;
}

}  // namespace quendra::core

/*
 * Collects bytes in a buffer and writes them to the end of an existing file in large blocks. Write
 * fills the buffer and flushes when it is full, and Close flushes the rest. Failed writes become
 * CoreError exceptions.
 */
#include "core/rec/rec_writer.h"

#include <cerrno>
#include <cstring>

#include "core/error.h"

namespace quendra::core {

namespace {

[[noreturn]] void DiskError(int error) {
  if (error == ENOSPC) throw CoreError(0, "Disk full!");
  throw CoreError(0, "Error writing to disk  (I/O error " + std::to_string(error) + ")");
}

}  // namespace

std::unique_ptr<RecWriter> RecWriter::Append(const TDatafileInfo& df, std::size_t bufferSize) {
  auto file = RecStream::Open(df.RecFileName, RecStream::Mode::ReadWrite);
  if (!file) return nullptr;
  std::int64_t size = file->Size();
  if (size < 0) return nullptr;
  // New records replace an end-of-file mark.
  if (size > 0) {
    char last = 0;
    if (file->ReadAt(size - 1, &last, 1) && last == 26) --size;
  }
  std::unique_ptr<RecWriter> w(new RecWriter());
  w->file_ = std::move(file);
  // The end mark is stepped over, not cut off: the first flush overwrites it, and without one it
  // stays.
  w->pos_ = size;
  w->buffer_.resize(std::max<std::size_t>(bufferSize, 4096));
  return w;
}

RecWriter::~RecWriter() {
  try {
    // After Close() file_ is null and nothing is left to do.
    if (file_) Flush();
  } catch (const CoreError&) {
    // Close() reports errors; a writer dropped without it already failed.
  }
}

void RecWriter::Write(const std::string& bytes) {
  if (!file_) DiskError(EBADF);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Flushes when more bytes are waiting, so a record may be split between two flushes.
    if (used_ == buffer_.size()) Flush();
    std::size_t take = std::min(bytes.size() - done, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes.data() + done, take);
    used_ += take;
    done += take;
  }
}

void RecWriter::Flush() {
  if (used_ == 0) return;
  if (!file_->WriteAt(pos_, buffer_.data(), used_)) {
    // errno is saved before later calls can change it. Dropping the buffered bytes keeps the
    // destructor from trying the failed write again.
    int error = errno;
    used_ = 0;
    DiskError(error);
  }
  pos_ += static_cast<std::int64_t>(used_);
  used_ = 0;
}

void RecWriter::Close() {
  if (!file_) return;
  Flush();
  file_.reset();
}

}  // namespace quendra::core

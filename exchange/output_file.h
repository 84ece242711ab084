#pragma once
// An output file written under a temporary name beside its real name and
// renamed over it only when complete: a cancelled or failed export leaves an
// existing file of that name untouched and nothing half-written behind.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quendra::exchange {

class OutputFile {
 public:
  // Creates an empty temporary file in the folder of `finalPath`. Throws
  // ExportError 22348 (+ 25640) when the folder does not take a new file.
  explicit OutputFile(std::string finalPath);
  // Removes the temporary file unless Commit() succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& finalPath() const { return finalPath_; }
  // Where the bytes go until Commit(); writers that produce the file by other
  // means (a data file) may write this path themselves.
  const std::string& tempPath() const { return tempPath_; }

  // Buffered append. Throws ExportError ("Disk full!" / "Error writing to
  // disk  (I/O error n)") when the disk refuses the bytes.
  void Write(std::string_view bytes);
  // Room for `n` more bytes at the end of the buffer (flushing first when
  // needed): write at most n bytes there, then call Advance with the count.
  // Saves a copy for writers that build their lines in place.
  char* Claim(std::size_t n);
  void Advance(std::size_t n) { used_ += n; }
  // Writes what is buffered, then overwrites bytes written earlier at
  // `offset` (a count in a header, known only at the end). Throws like Write.
  void WriteAt(std::uint64_t offset, std::string_view bytes);
  // Writes what is buffered, flushes the file to disk and renames it over
  // finalPath. Throws ExportError like Write, or 22348 when the rename fails.
  void Commit();
  // Removes the temporary file now (also done by the destructor).
  void Discard();

  // For tests: make the next write fail as a full disk does.
  static void FailWritesForTesting(bool fail);

 private:
  void Flush();

  std::string finalPath_;
  std::string tempPath_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool committed_ = false;
};

// True when a new file can be made in the folder of `path` (a temporary file
// is created there and removed again). Nothing under `path` itself changes.
bool CanCreateBeside(const std::string& path);

// The text shown when `path` cannot be created: 22348 with the name, two line
// breaks and 25640.
std::string CannotCreateText(const std::string& path);

}  // namespace quendra::exchange

/*
 * Replaces a check file in one step: SaveCheckFile encodes the writer's text the way the present
 * file is stored, and SaveCheckText puts it in a work file, flushes it, sets its permissions and
 * renames it over the target. WorkFile owns that temporary file until the rename, so an early
 * return on failure also cleans up. A process-wide hook can make the write fail.
 */
#include "checks/check_file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "checks/check_writer.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"

namespace quendra::checks {

namespace fs = std::filesystem;

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

SaveWriteHook& WriteHook() {
  static SaveWriteHook hook;
  return hook;
}

// Closes the descriptor and removes the work file unless released.
class WorkFile {
 public:
  // mkstemp fills in the six X's in place, hence the writable, null-terminated copy of the
  // pattern. On failure the name is emptied, so the destructor has nothing to remove.
  explicit WorkFile(std::string pattern) : name_(std::move(pattern)) {
    std::vector<char> buf(name_.begin(), name_.end());
    buf.push_back('\0');
    fd_ = ::mkstemp(buf.data());
    name_ = fd_ >= 0 ? std::string(buf.data()) : std::string();
  }
  ~WorkFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  bool open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // write may take fewer bytes than asked: if 4096 of 10000 go out, the next round starts at byte
  // 4096. An interrupted call is retried; zero bytes counts as failure, which keeps the loop from
  // spinning.
  bool writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Flushes to the disk and closes; false when either fails.
  bool finish() {
    bool ok = ::fsync(fd_) == 0;
    // close stands first in the expression so that it runs even when the flush failed.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
    return ok;
  }
  void release() { name_.clear(); }

 private:
  int fd_ = -1;
  std::string name_;
};

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

SaveCheckResult Failed(const std::string& path) {
  return {false, core::Format(core::GetText(22106), {path}) + "\r\r" + core::GetText(20206)};
}

}  // namespace

void SetSaveWriteHook(SaveWriteHook hook) { WriteHook() = std::move(hook); }

std::string BackupName(const std::string& path) {
  fs::path p(path);
  p.replace_extension(".bak");
  return p.string();
}

SaveCheckResult SaveCheckText(const std::string& path, const std::string& text, bool keepBackup) {
  const fs::path target(path);
  const fs::path folder = target.parent_path();
  // "x/data.chk" gives "x/.data.chk.XXXXXX". Staying in the target's folder keeps the rename
  // within one file system.
  WorkFile work((folder.empty() ? std::string() : folder.string() + "/") + "." +
                target.filename().string() + ".XXXXXX");
  if (!work.open()) return Failed(path);
  bool ok = !WriteHook() || WriteHook()(text);
  ok = ok && work.writeAll(text);
  // finish comes before ok so the descriptor is closed after a failed write too.
  ok = work.finish() && ok;
  if (!ok) return Failed(path);

  // The new file keeps the old one's permissions.
  std::error_code ec;
  if (fs::exists(target, ec)) {
    auto perms = fs::status(target, ec).permissions();
    if (!ec) fs::permissions(work.name(), perms, ec);
  } else {
    // mkstemp creates the file for its owner alone, so a new check file needs group and others'
    // read access added.
    fs::permissions(work.name(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read, ec);
  }

  if (keepBackup && fs::exists(target, ec)) {
    // The old file gets its second name before the new one takes the first,
    // so the check file's name never stands empty.
    const std::string backup = BackupName(path);
    // A hard link cannot be created over an existing name, so the older backup goes first.
    fs::remove(backup, ec);
    fs::create_hard_link(target, backup, ec);
    if (ec) {
      ec.clear();
      // Some file systems have no hard links; a plain copy serves there.
      fs::copy_file(target, backup, fs::copy_options::overwrite_existing, ec);
      if (ec) return Failed(path);
    }
  }
  if (std::rename(work.name().c_str(), path.c_str()) != 0) return Failed(path);
  // The work name is gone after the rename, so the destructor must not unlink it.
  work.release();
  SyncFolder(folder);
  return {true, {}};
}

CheckFileEncoding CheckFileEncodingOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return CheckFileEncoding::Cp1252;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.compare(0, 3, kByteOrderMark) == 0) return CheckFileEncoding::Utf8WithBom;
  return core::DecodeTextFile(bytes).utf8 ? CheckFileEncoding::Utf8 : CheckFileEncoding::Cp1252;
}

std::string EncodeCheckText(const std::string& text, CheckFileEncoding encoding) {
  if (encoding == CheckFileEncoding::Cp1252 && !core::DecodeTextFile(text).utf8) return text;
  // UTF-8 made from Windows-1252 is valid, so it is read as UTF-8 again.
  const std::string mark =
      encoding == CheckFileEncoding::Utf8 ? std::string() : std::string(kByteOrderMark);
  return mark + core::Cp1252ToUtf8(text);
}

SaveCheckResult SaveCheckFile(const core::TDatafileInfo& df, bool keepBackup) {
  // The old file's encoding is read while the arguments are built, before the file is replaced.
  return SaveCheckText(df.ChkFileName,
                       EncodeCheckText(CheckFileText(df), CheckFileEncodingOf(df.ChkFileName)),
                       keepBackup);
}

}  // namespace quendra::checks

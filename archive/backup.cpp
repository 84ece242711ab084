/*
 * Copies a data file and its companions into another folder, either as one request that may ask
 * about existing targets or as a list that replaces them. Both routes get the existing files from
 * BackupFilesOf, the new names from TargetName, and hand each pair to CopyFileVerified. That
 * function writes a TempFile, reads it back against the source and only then renames it. A failed
 * copy travels up as ArchiveError; the two entry points catch it, show it and stop, leaving the
 * files already copied in place.
 */
#include "archive/backup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "archive/archive_error.h"
#include "archive/temp_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = 8192;

// Built on first use and empty until SetBackupWriteFault fills it; the reference lets the setter
// and the copy loop share one object.
std::function<bool()>& WriteFault() {
  static std::function<bool()> fault;
  return fault;
}

// Closes a descriptor when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

[[noreturn]] void Fail(const std::string& file, const std::string& why) {
  throw ArchiveError(0, "Cannot copy " + file + ": " + why);
}

// Reads up to `size` bytes; fewer only at the end of the file. -1 on error.
ssize_t ReadPiece(int fd, char* buf, std::size_t size) {
  // Filling the whole piece matters to the comparison in CopyFileVerified: read may return less
  // than asked, and equal files read in different steps would look different.
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves, not the spelling of the paths, so a link to the source is
  // recognised too. A missing target gives false.
  return fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

// The name a file of a backup gets: the data file's name, with the
// companion's extension in lower case.
std::string TargetName(const fs::path& rec, const std::string& file) {
  fs::path name = rec.filename();
  // Works because BackupFilesOf passes the data file's path on unchanged. For /d/Study.REC the
  // data file stays Study.REC, while /d/STUDY.CHK becomes Study.chk.
  if (file != rec.string()) {
    std::string ext = fs::path(file).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    name.replace_extension(ext);
  }
  return name.string();
}

std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

void SetBackupWriteFault(std::function<bool()> fault) { WriteFault() = std::move(fault); }

std::vector<std::string> BackupFilesOf(const std::string& recPath) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_regular_file(recPath, ec)) return out;
  out.push_back(recPath);
  fs::path p(recPath);
  // A bare file name has no parent path, so the search is pointed at the current folder.
  const std::string folder = p.parent_path().empty() ? "." : p.parent_path().string();
  for (const char* ext : {".chk", ".qes", ".not", ".eix", ".audit"}) {
    fs::path companion = p;
    companion.replace_extension(ext);
    std::string found = fs::is_regular_file(companion, ec)
                            ? companion.string()
                            : core::FindFileIgnoringCase(folder, companion.filename().string());
    if (!found.empty()) out.push_back(found);
  }
  return out;
}

void CopyFileVerified(const std::string& source, const std::string& target) {
  if (SameFile(source, target)) Fail(source, "the copy would replace the file itself");
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) Fail(source, std::strerror(errno));
  TempFile out(AT_FDCWD, target);
  if (!out.ok()) Fail(target, out.error());
  std::vector<char> buf(kPiece), check(kPiece);
  for (;;) {
    ssize_t n = ReadPiece(in.fd, buf.data(), kPiece);
    if (n < 0) Fail(source, std::strerror(errno));
    if (n == 0) break;
    if (WriteFault() && WriteFault()()) Fail(target, std::strerror(ENOSPC));
    if (!out.write(buf.data(), static_cast<std::size_t>(n))) Fail(target, out.error());
  }
  // The copy counts only when it reads back as the source.
  if (::lseek(in.fd, 0, SEEK_SET) != 0) Fail(source, std::strerror(errno));
  // The TempFile was made relative to the current folder, so its temporary name opens as an
  // ordinary path. It writes without a buffer, so this second descriptor sees the bytes before
  // commit.
  Fd back(::open(out.tempName().c_str(), O_RDONLY | O_CLOEXEC));
  if (back.fd < 0) Fail(target, std::strerror(errno));
  for (;;) {
    ssize_t a = ReadPiece(in.fd, buf.data(), kPiece);
    ssize_t b = ReadPiece(back.fd, check.data(), kPiece);
    // Errors are ruled out before the comparison, because -1 cast to size_t would be a huge
    // length.
    if (a < 0 || b < 0) Fail(target, std::strerror(errno));
    // Lengths come first, so memcmp never looks at leftovers of an earlier piece. A file of 10000
    // bytes is compared as 8192, then 1808, and a pair of zeros ends the loop.
    if (a != b || std::memcmp(buf.data(), check.data(), static_cast<std::size_t>(a)) != 0)
      Fail(target, "the copy differs from the original");
    if (a == 0) break;
  }
  // A throw before this line leaves the target untouched; the TempFile destructor removes the
  // unfinished copy.
  if (!out.commit(true, true)) Fail(target, out.error());
}

std::string BackupRequestError(const std::string& recPath, const std::string& destDir) {
  std::error_code ec;
  const std::string ext = core::UpperCase(fs::path(recPath).extension().string());
  if (core::Trim(recPath).empty() || ext != ".REC") return core::GetText(21506);
  if (!fs::is_regular_file(recPath, ec)) return core::Format(core::GetText(20110), {recPath});
  if (core::Trim(destDir).empty()) return core::GetText(21508);
  if (!fs::is_directory(destDir, ec)) return core::GetText(21510);
  return std::string();
}

BackupResult BackupDatafile(core::Interaction& ui, const std::string& recPath, const std::string& destDir,
                            Overwrite overwrite) {
  BackupResult r;
  // Returns the result as it stands: done still false, with the targets copied so far listed.
  auto refuse = [&](const std::string& text) {
    r.error = text;
    core::ErrorMsg(ui, text);
    return r;
  };
  std::error_code ec;
  if (std::string why = BackupRequestError(recPath, destDir); !why.empty()) return refuse(why);

  const std::string dest = WithSlash(destDir);
  const fs::path rec(recPath);
  // True from the start for Always; an All answer sets it for the remaining files.
  bool all = overwrite == Overwrite::Always;
  for (const std::string& file : BackupFilesOf(recPath)) {
    // Companions are named after the data file, whatever case they had.
    const std::string target = dest + TargetName(rec, file);
    if (fs::exists(target, ec) && !all) {
      // With Never no question is asked, and this default keeps the target.
      core::Button answer = core::mbNo;
      if (overwrite == Overwrite::Ask) {
        core::MessageRequest q;
        q.text = core::Format(core::GetText(21500), {target});
        q.kind = core::MsgKind::Warning;
        q.buttons = core::mbYes | core::mbNo | core::mbAll;
        answer = ui.showMessage(q);
      }
      if (answer == core::mbAll) all = true;
      // Anything but Yes or All keeps the target. The run goes on, and done still becomes true at
      // the end.
      if (answer != core::mbYes && answer != core::mbAll) {
        r.skipped.push_back(target);
        continue;
      }
    }
    try {
      CopyFileVerified(file, target);
    } catch (const ArchiveError& e) {
      return refuse(e.what());
    }
    r.copied.push_back(target);
  }
  r.done = true;
  core::InfoMsg(ui, core::GetText(21502));
  return r;
}

bool BackupToFolder(core::Interaction& ui, const std::vector<std::string>& list) {
  if (list.size() < 2) return false;
  std::error_code ec;
  fs::create_directories(list[0], ec);
  if (!fs::is_directory(list[0], ec)) {
    core::ErrorMsg(ui, core::Format(core::GetText(21512), {list[0]}));
    return false;
  }
  const std::string dest = WithSlash(list[0]);
  core::InfoMsg(ui, core::Format(core::GetText(21514), {list[1], list[0]}));
  const fs::path base = fs::absolute(fs::path(list[1]).parent_path(), ec);
  try {
    for (std::size_t i = 1; i < list.size(); ++i) {
      const fs::path item = fs::absolute(list[i], ec);
      // Works on the path text alone. With item 1 at /d/main.rec, /d/sub/a.rec gives "sub" and
      // lands in that subfolder of the destination. Item 1 itself gives "." and /e/b.rec gives
      // "../e"; both are cleared and go directly into the destination.
      std::string relative = item.parent_path().lexically_relative(base).string();
      if (relative == "." || relative.find("..") != std::string::npos || relative.find(':') != std::string::npos ||
          (!relative.empty() && relative[0] == '/'))
        relative.clear();
      const std::string folder = dest + (relative.empty() ? std::string() : WithSlash(relative));
      fs::create_directories(folder, ec);
      for (const std::string& file : BackupFilesOf(item.string())) {
        CopyFileVerified(file, folder + TargetName(item, file));
      }
    }
  } catch (const ArchiveError& e) {
    core::ErrorMsg(ui, core::Format(core::GetText(21516), {list[1]}) + "\r\r" + core::GetText(21520) + "\r\r" +
                           e.what());
    return false;
  }
  core::InfoMsg(ui, core::GetText(21502));
  return true;
}

}  // namespace quendra::archive

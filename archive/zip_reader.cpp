/*
 * Unpacks a ZIP archive into a folder without letting an entry write outside it. ExtractZip takes
 * the entries in order: SafeEntryPath splits and vets the name, link entries are passed over, and
 * OpenFolders walks to the entry's folder. The data then flows through a TempFile in that folder
 * and is renamed into place. Work below the target uses folder descriptors instead of joined
 * paths, so a folder swapped for a link meanwhile cannot redirect a write. Entries passed over are
 * listed in the result, while a read or write error ends the run.
 */
#include "archive/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "archive/temp_file.h"

namespace quendra::archive {

namespace {

constexpr std::size_t kBuffer = 64 * 1024;

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // The moved-from object is set to -1, so a descriptor has one owner and is closed once.
  Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd >= 0) ::close(fd);
      fd = other.fd;
      other.fd = -1;
    }
    return *this;
  }
};

struct ZipCloser {
  // Discard drops the handle without trying to write anything back, which suits an archive opened
  // for reading.
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

enum class DirOutcome { Ok, Unsafe, Failed };

// Opens (creating when missing) the folders of `parts` below root, one level
// at a time and never through a link.
DirOutcome OpenFolders(int root, const std::vector<std::string>& parts, std::size_t count, Fd& out,
                       std::string& error) {
  // A duplicate, because current closes what it holds at each step down and the caller still needs
  // root.
  Fd current(::dup(root));
  if (current.fd < 0) {
    error = std::strerror(errno);
    return DirOutcome::Failed;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = parts[i].c_str();
    int fd = ::openat(current.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      // EEXIST is accepted: someone else may have made the folder since the failed open. The open
      // that follows still checks that it is a real folder.
      if (::mkdirat(current.fd, name, 0777) != 0 && errno != EEXIST) {
        error = parts[i] + ": " + std::strerror(errno);
        return DirOutcome::Failed;
      }
      fd = ::openat(current.fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
      // A link or a file where a folder should be: writing there could leave the target.
      if (errno == ELOOP || errno == ENOTDIR) return DirOutcome::Unsafe;
      error = parts[i] + ": " + std::strerror(errno);
      return DirOutcome::Failed;
    }
    // Closes the parent level and keeps the child, so the next name is looked up inside the folder
    // just opened.
    current = Fd(fd);
  }
  out = std::move(current);
  return DirOutcome::Ok;
}

bool IsLinkEntry(zip_t* za, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0) return false;
  // Entries made on Unix keep the file mode in the upper 16 bits. Attributes of 0xA1FF0000 shift
  // down to octal 120777, which is a link. For other systems those bits say nothing about links.
  return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

}  // namespace

std::vector<std::string> SafeEntryPath(const std::string& entryName) {
  std::string name = entryName;
  // Backslashes become slashes first, so the checks below see both kinds of separator alike.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/') return {};
  // Refuses drive names such as "C:x" or "c:/x".
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return {};
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    // One ".." refuses the whole name, even where it would stay inside: "a/../b" gives an empty
    // list. Empty and "." parts are merely dropped, so "a//./b.txt" gives "a" and "b.txt".
    if (part == "..") return {};
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

UnzipResult ExtractZip(const std::string& zipPath, const std::string& folder, bool replaceExisting,
                       const ZipCallbacks& callbacks) {
  UnzipResult result;
  int errorCode = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(zipPath.c_str(), ZIP_RDONLY, &errorCode));
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    result.error = zipPath + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return result;
  }
  Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0) {
    result.error = folder + ": " + std::strerror(errno);
    return result;
  }

  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  // Progress counts uncompressed bytes; the declared sizes serve only for the percentage.
  double total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE))
      total += static_cast<double>(st.size);
  }
  double done = 0;
  // No real percentage equals -1, so the first report always goes out.
  int lastPercent = -1;
  auto report = [&] {
    // With 500 of 2000 bytes done this gives 25. The clamp holds the value at 100 when entries
    // unpack to more than they declared; a total of 0 counts as finished.
    const int percent =
        total > 0 ? std::clamp(static_cast<int>(done * 100.0 / total), 0, 100) : 100;
    if (percent != lastPercent && callbacks.progress) callbacks.progress(percent);
    lastPercent = percent;
  };
  auto cancelled = [&] { return callbacks.cancelled && callbacks.cancelled(); };
  std::vector<char> buffer(kBuffer);
  report();

  for (zip_int64_t i = 0; i < count; ++i) {
    if (cancelled()) {
      result.status = ZipStatus::Cancelled;
      return result;
    }
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip_stat_index(za.get(), index, ZIP_FL_ENC_GUESS, &st) != 0 ||
        !(st.valid & ZIP_STAT_NAME)) {
      result.error = zip_strerror(za.get());
      return result;
    }
    const std::string entryName = st.name;
    const std::vector<std::string> parts = SafeEntryPath(entryName);
    const bool isFolder =
        !entryName.empty() && (entryName.back() == '/' || entryName.back() == '\\');
    if (parts.empty()) {
      // "./" or "/" alone names the target itself; anything else leads out.
      if (!(isFolder && entryName.find("..") == std::string::npos && entryName[0] != '/'))
        result.skipped.push_back(entryName);
      continue;
    }
    if (IsLinkEntry(za.get(), index)) {
      result.skipped.push_back(entryName);
      continue;
    }
    Fd dir;
    // For "a/b/c.txt" the first two of three parts are folders; for "a/b/" both are, and opening
    // them is all the entry needs.
    const std::size_t folders = isFolder ? parts.size() : parts.size() - 1;
    const DirOutcome opened = OpenFolders(root.fd, parts, folders, dir, result.error);
    if (opened == DirOutcome::Unsafe) {
      result.skipped.push_back(entryName);
      continue;
    }
    if (opened == DirOutcome::Failed) return result;
    if (isFolder) continue;

    const std::string& leaf = parts.back();
    struct stat existing {};
    // Looks at the name itself, so a link standing there counts as existing and is never followed.
    const bool replacing = ::fstatat(dir.fd, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) {
      // A folder in the way is kept even when replacing is allowed, since a file cannot be renamed
      // over it.
      if (!replaceExisting || S_ISDIR(existing.st_mode)) {
        result.kept.push_back(entryName);
        // Bytes of a kept entry count as done, so the percentage keeps moving.
        if (st.valid & ZIP_STAT_SIZE) done += static_cast<double>(st.size);
        continue;
      }
    }

    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za.get(), index, 0));
    if (!in) {
      result.error = entryName + ": " + zip_strerror(za.get());
      return result;
    }
    // Declared after dir, so it is destroyed first: its destructor removes the temporary file
    // through dir's descriptor, which must still be open.
    TempFile out(dir.fd, leaf);
    if (!out.ok()) {
      result.error = entryName + ": " + out.error();
      return result;
    }
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
      if (n < 0) {
        result.error = entryName + ": " + zip_file_strerror(in.get());
        return result;
      }
      if (n == 0) break;
      if (!out.write(buffer.data(), static_cast<std::size_t>(n))) {
        result.error = entryName + ": " + out.error();
        return result;
      }
      done += static_cast<double>(n);
      report();
      if (cancelled()) {
        // The file in progress vanishes with its TempFile; entries finished earlier stay.
        result.status = ZipStatus::Cancelled;
        return result;
      }
    }
    if (st.valid & ZIP_STAT_MTIME) {
      // Sets the modification time and leaves the access time alone. It has to happen before
      // commit, which closes the descriptor.
      const struct timespec times[2] = {{0, UTIME_OMIT}, {st.mtime, 0}};
      ::futimens(out.fd(), times);
    }
    // A file that replaces another is flushed before the rename, so a crash
    // never leaves an empty file in place of the old one; new files are
    // flushed together at the end.
    if (!out.commit(replaceExisting, replacing)) {
      if (out.exists()) {
        // Appeared while we wrote it: still not ours to replace.
        result.kept.push_back(entryName);
        continue;
      }
      result.error = entryName + ": " + out.error();
      return result;
    }
    ++result.filesWritten;
  }
  // Covers the new files committed without their own flush, by flushing the whole file system that
  // holds the target.
  if (::syncfs(root.fd) != 0) {
    result.error = folder + ": " + std::strerror(errno);
    return result;
  }
  // Skipped entries added nothing to done, so it is raised to the total to let the last report
  // reach 100.
  done = total;
  report();
  result.status = ZipStatus::Done;
  return result;
}

}  // namespace quendra::archive

/*
 * Gathers the files to pack and writes them into a ZIP archive through libzip. CollectFiles turns
 * a directory walk into path and entry name pairs, and WriteZip registers each pair as a source.
 * The contents are read and compressed only inside zip_close, which is also where the progress and
 * cancel callbacks run. The finished work file is synced and then renamed over the target, in that
 * order, and a guard object deletes it on the early returns.
 */
#include "archive/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "archive/temp_file.h"

namespace quendra::archive {

namespace fs = std::filesystem;

namespace {

constexpr zip_uint32_t kCompressionLevel = 7;
constexpr const char* kProgramExtensions[] = {".rec", ".qes", ".chk", ".not", ".log", ".inc", ".audit"};

// Folds ASCII letters only, so the result does not depend on the locale and the bytes of accented
// UTF-8 letters pass through unchanged.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Compares the files themselves and not the spelling of their paths, so a relative path or a link
// still matches. An error, such as a path that does not exist, counts as "not the same".
bool SameFile(const fs::path& a, const std::string& b) {
  if (b.empty()) return false;
  std::error_code ec;
  return fs::equivalent(a, fs::path(b), ec) && !ec;
}

// Removes the temporary archive unless it was handed over.
struct TempGuard {
  std::string path;
  bool keep = false;
  ~TempGuard() {
    if (!keep && !path.empty()) ::unlink(path.c_str());
  }
};

struct ZipState {
  const ZipCallbacks* callbacks;
  // Lies outside 0 to 100, so the first report gets through even when it is 0.
  int lastPercent = -1;
};

void OnProgress(zip_t*, double done, void* data) {
  auto* state = static_cast<ZipState*>(data);
  // libzip reports a fraction from 0 to 1, which is cut to a whole percent: 0.256 gives 25, and a
  // following 0.259 gives 25 again and is dropped below.
  const int percent = std::clamp(static_cast<int>(done * 100.0), 0, 100);
  if (percent == state->lastPercent) return;
  state->lastPercent = percent;
  if (state->callbacks->progress) state->callbacks->progress(percent);
}

// A nonzero return makes zip_close stop with ZIP_ER_CANCELLED. Without a cancelled callback the
// run goes on.
int OnCancel(zip_t*, void* data) {
  auto* state = static_cast<ZipState*>(data);
  return state->callbacks->cancelled && state->callbacks->cancelled() ? 1 : 0;
}

bool SyncFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    // The message is taken before close, which may overwrite errno.
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

std::string ZipMessage(zip_t* za) {
  return zip_strerror(za);
}

}  // namespace

bool IsProgramFile(const std::string& fileName) {
  // Only the last extension counts, dot included: "a.REC" gives ".rec" and matches, "a.rec.bak"
  // gives ".bak" and does not.
  const std::string ext = Lower(fs::path(fileName).extension().string());
  return std::any_of(std::begin(kProgramExtensions), std::end(kProgramExtensions),
                     [&](const char* e) { return ext == e; });
}

std::vector<ZipInput> CollectFiles(const std::string& source, ArchiveSource kind, bool subfolders,
                                   const std::string& exclude) {
  std::vector<ZipInput> files;
  if (kind == ArchiveSource::SingleFile) {
    files.push_back({source, fs::path(source).filename().string()});
    return files;
  }
  const fs::path root(source);
  std::error_code ec;
  auto consider = [&](const fs::directory_entry& entry) {
    std::error_code sec;
    // Regular files only (a link to one packs its contents); pipes and devices
    // would block or never end.
    if (!entry.is_regular_file(sec) || sec) return;
    const std::string name = entry.path().filename().string();
    if (kind == ArchiveSource::ProgramFiles && !IsProgramFile(name)) return;
    if (name.rfind(".qnd-", 0) == 0) return;  // a work file of ours (a run in progress)
    if (SameFile(entry.path(), exclude)) return;
    // The entry name is relative to the root with "/" separators: for root /data/study, the file
    // /data/study/a/x.rec is stored as a/x.rec.
    files.push_back(
        {entry.path().string(), entry.path().lexically_relative(root).generic_string()});
  };
  const auto options = fs::directory_options::skip_permission_denied;
  if (subfolders) {
    for (fs::recursive_directory_iterator it(root, options, ec), end; !ec && it != end;
         it.increment(ec))
      consider(*it);
  } else {
    for (fs::directory_iterator it(root, options, ec), end; !ec && it != end; it.increment(ec))
      consider(*it);
  }
  // Directory iteration has no defined order, so sorting makes the order of entries repeatable.
  std::sort(files.begin(), files.end(),
            [](const ZipInput& a, const ZipInput& b) { return a.entryName < b.entryName; });
  return files;
}

ZipWriteResult WriteZip(const std::string& zipPath, const std::vector<ZipInput>& files,
                        const ZipCallbacks& callbacks) {
  ZipWriteResult result;
  if (files.empty()) {
    result.error = "There are no files to archive.";
    return result;
  }
  TempGuard temp{UniqueWorkName(zipPath, ".zip.part")};
  int errorCode = 0;
  // ZIP_EXCL makes the open fail if the work name already exists, so entries are not added to some
  // other archive.
  zip_t* za = zip_open(temp.path.c_str(), ZIP_CREATE | ZIP_EXCL, &errorCode);
  if (za == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    result.error = zip_error_strerror(&error);
    zip_error_fini(&error);
    return result;
  }
  // Callers build the message from za while passing it in, so it is complete before zip_discard
  // frees the archive.
  auto discard = [&](std::string message) {
    zip_discard(za);
    result.error = std::move(message);
    return result;
  };

  for (const ZipInput& file : files) {
    zip_source_t* source = zip_source_file(za, file.path.c_str(), 0, -1);
    if (source == nullptr) return discard(file.path + ": " + ZipMessage(za));
    const zip_int64_t index = zip_file_add(za, file.entryName.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) {
      // The archive takes ownership of the source only when zip_file_add succeeds; after a failure
      // it must be freed here.
      zip_source_free(source);
      return discard(file.entryName + ": " + ZipMessage(za));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, ZIP_CM_DEFLATE, kCompressionLevel) != 0)
      return discard(ZipMessage(za));
    // Unix permissions, so other tools restore them.
    struct stat st {};
    // ZIP keeps the Unix mode in the upper 16 bits: a regular file with mode 0644 is 0x81A4,
    // stored as 0x81A40000. If stat fails, only the permissions are left out.
    if (::stat(file.path.c_str(), &st) == 0)
      zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(st.st_mode & 0xffff) << 16);
  }

  // Both callbacks keep a pointer to this object, so it has to stay alive until zip_close returns.
  ZipState state{&callbacks};
  zip_register_progress_callback_with_state(za, 0.005, OnProgress, nullptr, &state);
  zip_register_cancel_callback_with_state(za, OnCancel, nullptr, &state);
  // A failed zip_close leaves the archive open, so the error is read first and the handle then
  // discarded. A cancelled run returns with an empty error text.
  if (zip_close(za) != 0) {
    const bool cancelled = zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
    std::string message = ZipMessage(za);
    zip_discard(za);
    if (cancelled) {
      result.status = ZipStatus::Cancelled;
      return result;
    }
    result.error = std::move(message);
    return result;
  }
  // The data must reach the disk before the rename; otherwise a system crash could leave the final
  // name on an incomplete archive.
  if (!SyncFile(temp.path, result.error)) return result;
  if (::rename(temp.path.c_str(), zipPath.c_str()) != 0) {
    result.error = std::strerror(errno);
    return result;
  }
  // The work name is gone after the rename, so the guard has nothing left to delete.
  temp.keep = true;
  result.status = ZipStatus::Done;
  return result;
}

}  // namespace quendra::archive

/*
 * Runs the two archive jobs: packing a folder or file into a ZIP that may then be encrypted, and
 * decrypting and unpacking it again. Each job has a check function, which trims the request in
 * place and names the box to correct, and a run function, which expects a request that passed. The
 * run functions leave the real work to the ZIP and key file code and turn the status values that
 * come back into messages. Between the two steps of a job the plain archive sits in a work file,
 * whose guard object deletes it at the end of the run unless its path was cleared.
 */
#include "archive/archive_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "archive/archive_error.h"
#include "archive/key_file.h"
#include "archive/temp_file.h"
#include "archive/zip_reader.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::archive {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMinPasswordLength = 6;

// Folds ASCII capitals in text but not in tail, so tail must be given in lower case: "A.KEY"
// matches ".key".
bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char a = text[text.size() - tail.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != tail[i]) return false;
  }
  return true;
}

bool IsFile(const std::string& path) {
  // The error_code overload keeps a path that cannot be examined from throwing; it simply counts
  // as no file.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  // A bare name such as "a.zip" has an empty parent, which would fail the folder check; "." stands
  // for the current folder.
  return folder.empty() ? std::string(".") : folder.string();
}

core::SecretString Trimmed(const core::SecretString& password) {
  return core::SecretString(core::Trim(password.str()));
}

std::string WithDetail(int textNumber, const std::string& detail) {
  std::string text = core::GetText(textNumber);
  if (!detail.empty()) text += "\r" + detail;
  return text;
}

ZipCallbacks CallbacksFor(core::Interaction& ui) {
  ZipCallbacks callbacks;
  // The callbacks hold ui by reference, so they must not outlive it.
  callbacks.progress = [&ui](int percent) { ui.progressStep(percent, {}); };
  callbacks.cancelled = [&ui] { return ui.cancelRequested(); };
  return callbacks;
}

// The progress window for the length of a scope.
class ProgressWindow {
 public:
  ProgressWindow(core::Interaction& ui, int textNumber) : ui_(ui) {
    ui_.progressBegin(core::GetText(textNumber), 100);
    ui_.progressStep(0, core::GetText(textNumber));
  }
  // Ending the progress in the destructor closes it on early returns and exceptions as well.
  ~ProgressWindow() { ui_.progressEnd(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  core::Interaction& ui_;
};

// Removes a work file when the scope ends, unless it was handed over.
struct WorkFile {
  // An empty path means there is nothing to delete; clearing it is how a file is handed over.
  std::string path;
  ~WorkFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

}  // namespace

std::string CreateOutputName(const CreateArchiveRequest& request) {
  // "x.zip" becomes "x.zip.key", while "x.KEY" stays as it is.
  if (request.encrypt && !EndsWithIgnoringCase(request.archiveName, ".key"))
    return request.archiveName + ".key";
  return request.archiveName;
}

std::string CompleteArchiveName(const std::string& name) {
  if (name.empty()) return name;
  fs::path path(name);
  // Whatever follows the last dot of the file name counts as an extension, so "run" becomes
  // "run.zip" but "run.v2" is left alone.
  if (!path.has_extension()) path += ".zip";
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  // The normalizing works on the text alone and does not look at links on disk. If no absolute
  // path can be formed, the completed name is returned as it stands.
  return ec ? path.string() : absolute.lexically_normal().string();
}

std::string ArchiveDateText(int year, int month, int day) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 gives no month text instead of reading past the table.
  const char* monthName = month >= 1 && month <= 12 ? kMonths[month - 1] : "";
  return std::to_string(day) + monthName + std::to_string(year);
}

std::string DefaultArchiveName(const std::string& source, bool singleFile, bool encrypt,
                               const std::string& dateText) {
  std::string base = source;
  // "/d/a.csv" as a single file gives "/d/a_7Mar2026.zip". For a folder, trailing slashes go
  // first, or "/d/in/" would put the archive inside the folder it packs; a lone "/" is kept.
  if (singleFile) {
    const fs::path path(source);
    base = path.has_extension() ? (path.parent_path() / path.stem()).string() : source;
  } else {
    while (base.size() > 1 && base.back() == '/') base.pop_back();
  }
  return base + "_" + dateText + ".zip" + (encrypt ? ".key" : "");
}

ArchiveField CheckCreateRequest(core::Interaction& ui, CreateArchiveRequest& request) {
  request.source = core::Trim(request.source);
  if (request.include == ArchiveSource::SingleFile) {
    if (!IsFile(request.source)) {
      core::ErrorMsg(ui, core::Format(core::GetText(22114), {request.source}));
      return ArchiveField::Source;
    }
  } else if (!IsFolder(request.source)) {
    core::ErrorMsg(ui, core::GetText(24328));
    return ArchiveField::Source;
  }
  request.archiveName = core::Trim(request.archiveName);
  if (request.archiveName.empty()) {
    core::ErrorMsg(ui, core::GetText(24330));
    return ArchiveField::ArchiveName;
  }
  const std::string folder = FolderOf(request.archiveName);
  if (!IsFolder(folder)) {
    core::ErrorMsg(ui, core::Format(core::GetText(21512), {folder}));
    return ArchiveField::ArchiveName;
  }
  // The checks from here on use the final name, since an added ".key" makes it a different file
  // from the one typed.
  const std::string output = CreateOutputName(request);
  // Must come before the overwrite question, because Exists() is true for a folder too.
  if (IsFolder(output)) {
    core::ErrorMsg(ui, core::Format(core::GetText(22348), {output}));
    return ArchiveField::ArchiveName;
  }
  if (Exists(output)) {
    const std::string question =
        output + " " + core::GetText(20446) + "\r\r" + core::GetText(20448);
    if (core::WarningYesNo(ui, question) != core::mbYes) return ArchiveField::ArchiveName;
  }
  if (request.encrypt) {
    // Trimming before the checks keeps outer blanks from counting: " abcd " has 4 characters and
    // fails the minimum of 6. The trimmed form stays in the request and is the one CreateArchive()
    // encrypts with.
    request.password = Trimmed(request.password);
    request.passwordAgain = Trimmed(request.passwordAgain);
    if (request.password.empty() || request.passwordAgain.empty() ||
        !(request.password == request.passwordAgain)) {
      core::ErrorMsg(ui, core::GetText(24332));
      return ArchiveField::Password;
    }
    if (request.password.size() < kMinPasswordLength) {
      core::ErrorMsg(ui, core::GetText(9026));
      return ArchiveField::Password;
    }
  }
  return ArchiveField::None;
}

CreateArchiveResult CreateArchive(core::Interaction& ui, const CreateArchiveRequest& request) {
  // The status starts as Failed, so the plain returns after an error message below report a
  // failure.
  CreateArchiveResult result;
  result.outputName = CreateOutputName(request);
  // An encrypted run packs into a work file beside the output, so no file of
  // the user's is written over or deleted on the way.
  WorkFile plain;
  // The assignment inside the condition arms the guard before anything is written. Without
  // encryption, plain.path stays empty and the archive goes straight to the output name, with
  // nothing for the guard to delete.
  const std::string zipPath = request.encrypt
                                  ? (plain.path = UniqueWorkName(result.outputName, ".zip"))
                                  : result.outputName;
  {
    // The inner scope closes the progress window before encryption starts and before the result
    // message.
    ProgressWindow progress(ui, 9200);
    const std::vector<ZipInput> files = CollectFiles(
        request.source, request.include,
        request.include != ArchiveSource::SingleFile && request.subfolders, result.outputName);
    // Set before packing, so a cancelled or failed run also reports how many files were collected.
    result.files = files.size();
    const ZipWriteResult written = WriteZip(zipPath, files, CallbacksFor(ui));
    if (written.status == ZipStatus::Cancelled) {
      result.status = ArchiveStatus::Cancelled;
      return result;
    }
    if (written.status != ZipStatus::Done) {
      core::ErrorMsg(ui, WithDetail(24300, written.error));
      return result;
    }
  }

  if (request.encrypt) {
    const KeyFileResult encrypted =
        EncryptArchiveFile(zipPath, result.outputName, request.password);
    switch (encrypted.status) {
      case KeyFileStatus::Done:
        break;
      case KeyFileStatus::CannotOpenInput:
        core::ErrorMsg(ui, core::Format(core::GetText(24302), {zipPath}));
        return result;
      case KeyFileStatus::CannotCreateOutput:
        core::ErrorMsg(ui, core::Format(core::GetText(24304), {result.outputName}));
        return result;
      // The remaining statuses share one message, with the detail added when there is one.
      default:
        core::ErrorMsg(ui, WithDetail(24306, encrypted.detail));
        return result;
    }
  }

  std::string text = core::Format(core::GetText(24308), {request.source});
  if (request.encrypt)
    text += " " + core::GetText(24310) + "\r\r";
  else
    text += ".\r\r";
  text += core::Format(core::GetText(24312), {result.outputName});
  core::InfoMsg(ui, text);
  result.status = ArchiveStatus::Done;
  return result;
}

std::string DecryptedName(const std::string& archiveName) {
  // Cuts four characters whatever they are: "a.zip.key" gives "a.zip". A name of four characters
  // or fewer gives an empty string, which RestoreArchive() refuses.
  return archiveName.size() > 4 ? archiveName.substr(0, archiveName.size() - 4) : std::string();
}

ArchiveField CheckRestoreRequest(core::Interaction& ui, RestoreArchiveRequest& request) {
  request.archiveName = core::Trim(request.archiveName);
  if (!IsFile(request.archiveName)) {
    core::ErrorMsg(ui, core::Format(core::GetText(22114), {request.archiveName}));
    return ArchiveField::ArchiveName;
  }
  if (request.decrypt) {
    // Trimmed exactly as Create archive trims, or such a password could never fit.
    request.password = Trimmed(request.password);
    if (request.password.empty()) {
      core::ErrorMsg(ui, core::GetText(24326));
      return ArchiveField::Password;
    }
  }
  // The folder comes last because this check may create it; a missing password thus leaves no new
  // folder behind.
  if (request.unzip) {
    request.folder = core::Trim(request.folder);
    if (request.folder.empty()) {
      core::ErrorMsg(ui, "Unable to create directory");
      return ArchiveField::Folder;
    }
    std::error_code ec;
    fs::create_directories(request.folder, ec);
    // Success is judged by the folder being there, not by ec, so one that existed before is
    // accepted as well.
    if (!IsFolder(request.folder)) {
      core::ErrorMsg(ui, core::Format(core::GetText(21512), {request.folder}));
      return ArchiveField::Folder;
    }
  }
  return ArchiveField::None;
}

RestoreArchiveResult RestoreArchive(core::Interaction& ui, const RestoreArchiveRequest& request) {
  RestoreArchiveResult result;
  // With neither step requested there is nothing to do, which counts as done and shows no message.
  if (!request.decrypt && !request.unzip) {
    result.status = ArchiveStatus::Done;
    return result;
  }
  const std::string& archive = request.archiveName;
  const std::string decrypted = DecryptedName(archive);
  // Declared outside the decrypt block because the file must survive until the unpacking below has
  // read it.
  WorkFile work;  // the decrypted archive while it is only a step on the way
  std::string zipPath = archive;

  if (request.decrypt) {
    if (::access(archive.c_str(), R_OK) != 0) {
      core::ErrorMsg(ui, core::Format(core::GetText(22104), {archive}));
      return result;
    }
    // The password is tried before the overwrite question and before any output is opened, so a
    // wrong one costs the user nothing.
    bool fits = false;
    try {
      fits = ArchivePasswordFits(archive, request.password);
    } catch (const ArchiveError& e) {
      core::ErrorMsg(ui, core::Format(core::GetText(24314), {archive}) + "\r" + e.what());
      return result;
    }
    // An archive name too short to yield a decrypted name gets the same message as a wrong
    // password.
    if (!fits || decrypted.empty()) {
      core::ErrorMsg(ui, core::GetText(9020));
      return result;
    }
    std::string target = decrypted;
    // When unpacking follows, the target is a work name and no question is needed. Decrypting
    // alone writes to the final name, so an existing file there needs a Yes.
    if (request.unzip) {
      target = work.path = UniqueWorkName(decrypted, ".zip");
    } else if (Exists(decrypted)) {
      const std::string question =
          decrypted + " " + core::GetText(20446) + "\r\r" + core::GetText(20448);
      if (core::WarningYesNo(ui, question) != core::mbYes) {
        result.status = ArchiveStatus::Cancelled;
        return result;
      }
    }
    const KeyFileResult done = DecryptArchiveFile(archive, target, request.password);
    switch (done.status) {
      case KeyFileStatus::Done:
        break;
      case KeyFileStatus::CannotOpenInput:
        core::ErrorMsg(ui, core::Format(core::GetText(22104), {archive}));
        return result;
      case KeyFileStatus::CannotCreateOutput:
        // Names the decrypted archive even when the target was the work file, whose name the user
        // never chose.
        core::ErrorMsg(ui, core::Format(core::GetText(22348), {decrypted}));
        return result;
      case KeyFileStatus::WrongPassword:
        core::ErrorMsg(ui, core::GetText(9020));
        return result;
      case KeyFileStatus::Failed:
        core::ErrorMsg(ui, core::Format(core::GetText(24314), {archive}) +
                               (done.detail.empty() ? std::string() : "\r" + done.detail));
        return result;
    }
    // Unpacking reads the decrypted file from here on; without decryption zipPath is still the
    // archive itself.
    zipPath = target;
    if (!request.unzip) result.decryptedName = decrypted;
  }

  if (request.unzip) {
    UnzipResult unzipped;
    {
      ProgressWindow progress(ui, 9202);
      unzipped = ExtractZip(zipPath, request.folder, request.replaceExisting, CallbacksFor(ui));
    }
    // Taken over before the status is looked at, so a failed or cancelled unpack still hands back
    // its lists and count.
    result.kept = std::move(unzipped.kept);
    result.skipped = std::move(unzipped.skipped);
    result.filesWritten = unzipped.filesWritten;
    // rename() would silently replace an existing file, hence the Exists() test before it. If the
    // name is taken or the rename fails, work.path stays set and the guard deletes the decrypted
    // archive. Without decryption work.path is empty and this is skipped.
    if (unzipped.status != ZipStatus::Done) {
      // A failed or cancelled unpack leaves the decrypted archive for another try.
      if (!work.path.empty() && !Exists(decrypted) &&
          ::rename(work.path.c_str(), decrypted.c_str()) == 0) {
        work.path.clear();
        result.decryptedName = decrypted;
      }
      // Tested after the rename, so a cancel keeps the decrypted archive too; it just shows no
      // message.
      if (unzipped.status == ZipStatus::Cancelled) {
        result.status = ArchiveStatus::Cancelled;
        return result;
      }
      core::ErrorMsg(ui, WithDetail(24316, unzipped.error));
      return result;
    }
  }

  // The first line names the archive; the second depends on which steps ran and names either the
  // folder or the decrypted file.
  std::string text = core::Format(core::GetText(24318), {archive}) + "\r";
  if (request.decrypt && request.unzip)
    text += core::Format(core::GetText(24320), {request.folder});
  else if (request.decrypt)
    text += core::Format(core::GetText(24322), {decrypted});
  else
    text += core::Format(core::GetText(24324), {request.folder});
  core::InfoMsg(ui, text);
  result.status = ArchiveStatus::Done;
  return result;
}

std::string KeptFilesReport(const RestoreArchiveResult& result) {
  std::string text;
  if (!result.kept.empty()) {
    text += "The following files already existed and has not been replaced:\r\r";
    for (const std::string& name : result.kept) text += name + "\r";
  }
  if (!result.skipped.empty()) {
    // The extra break sets the two lists apart, and is left out when the second stands alone.
    if (!text.empty()) text += "\r";
    text +=
        "The following entries were not restored, since they would be written outside the "
        "folder or are links:\r\r";
    for (const std::string& name : result.skipped) text += name + "\r";
  }
  return text;
}

}  // namespace quendra::archive

/*
 * Opens every file that the RELATE commands of a top file lead to, directly or through other
 * children, and returns them with their parents. The files are worked through level by level: each
 * opened child joins the list and has its own links followed in turn. Each link is tested for a
 * cycle, for a file already opened and for a usable key field. The first problem closes whatever
 * was opened and ends the work, so the caller gets the whole set or none of it.
 */
#include "entry/relate_open.h"

#include <filesystem>
#include <unistd.h>

#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/files/file_lock.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/open_for_entry.h"

namespace quendra::entry {

namespace fs = std::filesystem;

namespace {

std::string NameOnly(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One spelling per file: the paths of a RELATE and of the file opened may
// differ in letter case (from Windows) or in "..".
std::string SameFileKey(const std::string& path) {
  // weakly_canonical also accepts a path whose last parts do not exist; if it fails, the path is
  // used as given. The key serves for comparison only, and files are opened by their own path.
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  return core::UpperCase(ec ? path : p.string());
}

std::string Declared(const std::string& field, const core::TDatafileInfo& in) {
  return "\r\r(RELATE in field " + field + " of " + in.RecFileName + ")";
}

}  // namespace

// A file without check data has no relations, so the pointer is tested first.
bool HasRelatedFiles(const core::TDatafileInfo& df) {
  return df.CheckData && df.CheckData->HasRelations && !df.CheckData->Relations.empty();
}

RelatedFilesResult OpenRelatedFiles(core::Interaction& ui, core::TDatafileInfo& top,
                                    const std::function<bool(const std::string&)>& openElsewhere) {
  RelatedFilesResult result;
  // The result is moved out, so it must not be used after a call; each caller returns at once.
  auto fail = [&](const std::string& message) {
    core::ErrorMsg(ui, message);
    result.files.clear();  // closes every file opened so far
    return std::move(result);
  };
  // Node 0 is the top; node n is files[n - 1].
  std::vector<const core::TDatafileInfo*> dfs{&top};
  // dfs, parents and keys run in parallel: one index means the same file in all three, and -1 ends
  // the way up from the top.
  std::vector<int> parents{-1};
  std::vector<std::string> keys{SameFileKey(top.RecFileName)};
  const auto& registry = checks::RelationRegistry();

  // Counted by index because dfs grows inside the loop, which would invalidate iterators.
  // `declarer` refers to the data file itself, not to the slot in dfs, so it stays valid.
  for (std::size_t n = 0; n < dfs.size(); ++n) {
    const core::TDatafileInfo& declarer = *dfs[n];
    if (!declarer.CheckData) continue;
    for (const checks::RelationLink& link : declarer.CheckData->Relations) {
      if (link.RegistryIndex < 0 || link.RegistryIndex >= static_cast<int>(registry.size()))
        return fail(core::Format(core::GetText(20108), {"(RELATE)"}));
      const std::string path = registry[static_cast<std::size_t>(link.RegistryIndex)].Path;
      const std::string keyName =
          link.KeyField >= 0 && link.KeyField < static_cast<int>(declarer.FieldList.size())
              ? core::Trim(declarer.FieldList[static_cast<std::size_t>(link.KeyField)]->FName)
              : std::string();
      const std::string fromName =
          link.FromField >= 0 && link.FromField < static_cast<int>(declarer.FieldList.size())
              ? core::Trim(declarer.FieldList[static_cast<std::size_t>(link.FromField)]->FName)
              : keyName;
      // The key is compared with the declaring file and those above it. If A relates to B and B
      // back to A, then n is 1: B does not match, its parent 0 is A, which does, and the opening
      // fails.
      const std::string key = SameFileKey(path);

      // A file that relates back to itself or to a file above it.
      for (int up = static_cast<int>(n); up >= 0; up = parents[static_cast<std::size_t>(up)])
        if (keys[static_cast<std::size_t>(up)] == key)
          return fail(core::Format(core::GetText(20108), {path}) + "\r\rThe related files form a cycle: " +
                      NameOnly(declarer.RecFileName) + " relates back to " + NameOnly(path) +
                      ", which is above it in the hierarchy." + Declared(fromName, declarer));
      // The same child reached a second time is opened once.
      const core::TDatafileInfo* child = nullptr;
      // Starts at 1 because the top is above every file, so a link to it has already failed as a
      // cycle.
      for (std::size_t k = 1; k < keys.size(); ++k)
        if (keys[k] == key) child = dfs[k];

      if (!child) {
        std::error_code ec;
        // With the error code nothing is thrown; a path that cannot be examined counts as missing.
        if (!fs::exists(path, ec))
          return fail(core::Format(core::GetText(20110), {path}) + Declared(fromName, declarer));
        if (openElsewhere && openElsewhere(path))
          return fail(core::Format(core::GetText(20108), {path}) +
                      "\r\rIt is open in another window of this program. Close it there, then open " +
                      NameOnly(top.RecFileName) + " again.");
        // Another program holds it: a related file must be writable here.
        core::LockStatus status = core::LockStatus::Locked;
        auto probe = core::TryLockFile(path, core::LockMode::Exclusive, &status);
        // Only Busy ends the opening here; any other status goes on to the write test.
        if (status == core::LockStatus::Busy) return fail(core::DataFileInUseMessage(path));
        if (::access(path.c_str(), W_OK) != 0)
          return fail(core::Format(core::GetText(20108), {path}) +
                      "\r\rThe file is read-only: records could not be entered in it through RELATE.");
        OpenForEntryResult opened = OpenForEntry(ui, path);
        // No message is shown here: the error text and the check file's name go to the caller, and
        // the files opened so far are closed.
        if (opened.checkErrors) {
          result.files.clear();
          result.checkErrors = true;
          result.checkErrorText = opened.checkErrorText;
          result.checkFileName = opened.checkFileName;
          return result;
        }
        if (!opened.df) return fail(core::Format(core::GetText(20108), {path}));
        if (opened.df->IsReadOnly)
          return fail(core::Format(core::GetText(20108), {path}) +
                      "\r\rThe file is read-only: records could not be entered in it through RELATE.");
        child = opened.df.get();
        // The pointer in `child` was taken before this move and stays good, since only ownership
        // changes hands. The three lists below must grow along with result.files, or node n would
        // no longer be files[n - 1].
        result.files.push_back({path, static_cast<int>(n), link.RegistryIndex, std::move(opened.df)});
        dfs.push_back(child);
        parents.push_back(static_cast<int>(n));
        keys.push_back(key);
      }
      // The child must hold the key field, as a key, to be filtered on it.
      const int childKey = child->GetFieldNumber(keyName);
      // Also tested for a child opened earlier, since this link may name another key field than
      // the first one did.
      if (childKey < 0)
        return fail(core::Format(core::GetText(21680), {keyName, path}) + Declared(fromName, declarer));
      const core::TeField& f = *child->FieldList[static_cast<std::size_t>(childKey)];
      if (f.FIndex <= 0 || !child->Index)
        return fail("RELATE error. The field " + keyName + " of data file " + path +
                    " is not a KEY field: its records cannot be found by the value of " +
                    NameOnly(declarer.RecFileName) + "." + Declared(fromName, declarer));
    }
  }
  // The list backup of the top file takes the whole set along.
  if (top.CheckData && top.CheckData->BackupList) {
    // Emptied first, so that opening the same top again does not list its files twice.
    auto& related = top.CheckData->BackupList->RelatedFiles;
    related.clear();
    for (const RelatedFile& f : result.files) related.push_back(f.path);
  }
  // Set only here, after every link has passed.
  result.ok = true;
  return result;
}

}  // namespace quendra::entry

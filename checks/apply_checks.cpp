/*
 * Connects a data file to the check file beside it. ApplyCheckFile looks for the file, wipes what
 * earlier checks left in df and records the name; only when a file was found does it go on to
 * LoadCheckFile, which reads the bytes and hands the text to TCheckObj. LoadCheckFile itself
 * clears nothing in df.
 */
#include "checks/apply_checks.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/check_obj.h"
#include "checks/process_state.h"
#include "core/text/texts.h"

namespace quendra::checks {

namespace fs = std::filesystem;

namespace {

// Check files are small text files; anything far larger is not one.
constexpr std::uintmax_t kMaxCheckFileBytes = 64u * 1024u * 1024u;

}  // namespace

void ClearChecks(core::TDatafileInfo& df) {
  for (auto& field : df.FieldList) field->ResetCheckProperties();
  df.IndexCount = 0;
  // -1 marks a free slot, because 0 is the index of the first field.
  df.IndexFields.fill(-1);
  df.IndexIsUnique.fill(false);
  df.ValueLabels.clear();
  df.GlobalMissing = {};
  df.CheckData.reset();
}

CheckLoadResult LoadCheckFile(core::Interaction& ui, core::TDatafileInfo& df) {
  CheckLoadResult result;
  std::error_code ec;
  std::uintmax_t size = fs::file_size(df.ChkFileName, ec);
  std::ifstream in(df.ChkFileName, std::ios::binary);
  // A missing file, one that cannot be opened and one over 64 MB all end in the same message,
  // before anything is read.
  if (ec || !in || size > kMaxCheckFileBytes) {
    core::ErrorMsg(ui, core::Format(core::GetText(20130), {df.ChkFileName}));
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    core::ErrorMsg(ui, core::Format(core::GetText(20130), {df.ChkFileName}));
    return result;
  }
  result.found = true;
  TCheckObj reader(&ui);
  reader.ReviseMode = ProcessReviseMode();
  result.ok = reader.ParseChecks(df, text.str());
  result.errorCount = reader.ErrorCount();
  if (!result.ok || reader.ErrorCount() > 0) result.errorText = reader.ErrorText();
  return result;
}

CheckLoadResult ApplyCheckFile(core::Interaction& ui, core::TDatafileInfo& df) {
  fs::path rec(df.RecFileName);
  fs::path chk = rec;
  chk.replace_extension(".chk");
  // A bare name such as "survey.rec" has no parent path, so the search takes the current folder.
  std::string folder = rec.has_parent_path() ? rec.parent_path().string() : std::string(".");
  std::string found;
  std::error_code ec;
  if (fs::is_regular_file(chk, ec)) found = chk.string();
  else found = core::FindFileIgnoringCase(folder, chk.filename().string());
  // Cleared before the test for a found file, so that a data file whose check file is gone does
  // not keep the old keys and labels.
  ClearChecks(df);
  df.ChkFileName = found.empty() ? chk.string() : found;
  df.HasCheckFile = !found.empty();
  if (found.empty()) {
    CheckLoadResult none;
    none.ok = true;
    return none;
  }
  return LoadCheckFile(ui, df);
}

}  // namespace quendra::checks

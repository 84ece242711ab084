#include "checks/tool_checks.h"

#include "checks/apply_checks.h"
#include "core/key_index.h"
#include "core/texts.h"

namespace quendra::checks {

RenameCheckChoice ChooseCheckFileForRename(core::Interaction& ui, core::TDatafileInfo& df) {
  RenameCheckChoice choice;
  CheckLoadResult loaded = ApplyCheckFile(ui, df);
  if (!loaded.found) {
    choice.proceed = true;
    return choice;
  }
  if (loaded.ok && loaded.errorCount == 0) {
    choice.proceed = true;
    choice.chkFileName = df.ChkFileName;
    return choice;
  }
  choice.proceed = core::WarningDlg(ui, core::GetText(23820)) == core::mbOK;
  return choice;
}

bool RebuildIndex(core::Interaction& ui, core::TDatafileInfo& df) {
  const std::string terminates = "\r\r" + core::GetText(21102);
  CheckLoadResult loaded = ApplyCheckFile(ui, df);
  if (!loaded.found) {
    core::ErrorMsg(ui, core::GetText(21110) + terminates);
    return false;
  }
  if (!loaded.ok || loaded.errorCount > 0) {
    core::ErrorMsg(ui, core::Format(core::GetText(20800), {df.ChkFileName}) + terminates);
    return false;
  }
  if (df.IndexCount == 0) {
    core::ErrorMsg(ui, core::GetText(21104) + terminates);
    return false;
  }
  if (!core::BuildIndex(ui, df)) {
    core::ErrorMsg(ui, core::Format(core::GetText(21108), {df.RecFileName}));
    return false;
  }
  core::InfoMsg(ui, core::Format(core::GetText(21106), {df.RecFileName}));
  return true;
}

}  // namespace quendra::checks

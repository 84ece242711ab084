/*
 * Joins the data file tools to the check reader. The functions that need a data file's checks
 * first let ApplyCheckFile read them into the TDatafileInfo, and the result's found, ok and
 * errorCount then decide whether the tool goes on, asks the user or stops. For compressing, the
 * values that the checks name are gathered per field into one NamedWidth, the longest value seen,
 * in the order of FieldList. NamedCheckWidths reads nothing itself, so the checks must already be
 * in df when it is called.
 */
#include "checks/tool_checks.h"

#include <algorithm>

#include "checks/apply_checks.h"
#include "checks/check_cmd.h"
#include "checks/reader_util.h"
#include "core/index/key_index.h"
#include "core/text/texts.h"

namespace quendra::checks {

namespace {

// Measures the value after trimming, so " 12 " counts as 2 wide. Only a strictly longer value
// replaces the current one: among equals the first stays.
void Consider(core::NamedWidth& widest, const std::string& value) {
  const std::string v = core::Trim(value);
  if (v.size() > widest.width) widest = {v.size(), v};
}

void ConsiderSet(core::NamedWidth& widest, const core::ValueLabelSet* set) {
  if (!set) return;
  for (const auto& item : set->items)
    if (item.value.empty() || item.value[0] != '*') Consider(widest, item.value);  // "*": a comment entry
}

// Walks THEN and ELSE branches recursively, since a COMMENT LEGAL may sit at any depth. A null
// list ends the recursion.
void ConsiderCommandSets(core::NamedWidth& widest, const CommandList* list) {
  if (!list) return;
  for (const auto& c : list->Items) {
    if (c.Kind == cmdCommentLegal) ConsiderSet(widest, c.LabelSet.get());
    ConsiderCommandSets(widest, c.ThenCmds.get());
    ConsiderCommandSets(widest, c.ElseCmds.get());
  }
}

}  // namespace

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
  // After OK chkFileName is still empty, which tells the caller to go on without adapting a check
  // file.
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
  // IndexCount can be tested only now, because reading the check file is what supplies the keys.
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

std::vector<core::NamedWidth> NamedCheckWidths(const core::TDatafileInfo& df) {
  std::vector<core::NamedWidth> widths(df.FieldList.size());
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    const core::TeField& f = *df.FieldList[i];
    core::NamedWidth& widest = widths[i];
    for (const auto& m : f.FMissingValues) Consider(widest, m);
    Consider(widest, f.FMin);
    Consider(widest, f.FMax);
    std::vector<std::string> legal = detail::SplitCommaItems(f.FLegal);
    // Left in, the first item would be measured as if it were a single legal value.
    if (f.FRangeDefined && !legal.empty()) legal.erase(legal.begin());  // the range, as FMin and FMax
    for (const auto& value : legal) Consider(widest, value);
    const std::vector<std::string> jumps = detail::SplitCommaItems(f.FJumps);
    // An AUTOJUMP entry carries no values to measure, so the whole jump list is passed over. Other
    // jumps are split at their last '>': "1>V5" gives "1", and "a>b>V5" gives "a>b".
    const bool autoJump = !jumps.empty() && core::UpperCase(jumps[0]).rfind("AUTOJUMP ", 0) == 0;
    if (!autoJump)
      for (const auto& item : jumps)
        if (std::size_t arrow = item.rfind('>'); arrow != std::string::npos) Consider(widest, item.substr(0, arrow));
    ConsiderSet(widest, f.FValueLabelRec.get());
    ConsiderCommandSets(widest, f.FBeforeCmds.get());
    ConsiderCommandSets(widest, f.FAfterCmds.get());
  }
  return widths;
}

std::optional<std::vector<core::NamedWidth>> CheckFileWidths(core::Interaction& ui, core::TDatafileInfo& df) {
  CheckLoadResult loaded = ApplyCheckFile(ui, df);
  // A check file that could not be read at all counts as one with errors.
  if (df.HasCheckFile && (!loaded.found || !loaded.ok || loaded.errorCount > 0) &&
      core::WarningDlg(ui, core::Format(core::GetText(23614), {df.ChkFileName}) + "\r\r" + core::GetText(23610)) !=
          core::mbOK)
    return std::nullopt;
  return NamedCheckWidths(df);
}

core::CompressResult CompressKeepingCheckValues(core::Interaction& ui, const std::string& recFileName) {
  // Passes the function rather than its result, because the widths need an opened data file and
  // only a name is known here.
  return core::CompressDataFile(ui, recFileName, CheckFileWidths);
}

}  // namespace quendra::checks

/*
 * Builds the text of a box that lists defined variables, keys and relations. Lines are collected
 * in a vector in display order, globals first, then the data file's own variables, its keys and
 * its relations, and joined at the end. The global variables and the relation registry are
 * process-wide state, read here together with the open data file; nothing is changed.
 */
#include "entry/defined_vars.h"

#include <filesystem>

#include "checks/check_file_data.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::entry {

namespace {

bool IsQuotedType(int type) {
  return type == core::ftText || type == core::ftUpperText || type == core::ftSoundex || type == core::ftCrypt;
}

std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// The emptiness test comes before the quoting, so an empty text value shows as a plain dot, not as
// a pair of quotes. An integer "age" of length 3 holding " 7 " gives "age" padded to 16
// characters, then " = 7" and the type and length. The value is joined on outside Format, so a
// percent sign in it is not read as a placeholder.
std::string VariableLine(const std::string& name, int type, int length, const std::string& value) {
  std::string v = core::Trim(value);
  if (v.empty())
    v = ".";
  else if (IsQuotedType(type))
    v = "\"" + v + "\"";
  return core::Format("%16s = ", {name}) + v +
         core::Format("   (%s, length %d)", {core::FieldTypeName(type), std::to_string(length)});
}

std::string VariablesBoxText(const core::TDatafileInfo& df) {
  std::vector<std::string> lines = {"", "Quendra 3.02 (build 300404)", "", ""};
  lines.push_back(core::GetText(50220));
  if (checks::GlobalVars().empty()) lines.push_back(core::GetText(50226));
  for (const auto& v : checks::GlobalVars())
    if (v) lines.push_back(VariableLine(v->FName, v->Felttype, v->FLength, v->FFieldText));
  lines.push_back("");
  const std::string name = FileNameOnly(df.RecFileName);
  lines.push_back(core::Format(core::GetText(50228), {name}));
  // CheckData may be null, so it is tested before the list, and the loop below relies on this
  // result.
  const bool anyLocal = df.CheckData && !df.CheckData->DefinedVars.empty();
  if (!anyLocal) lines.push_back(core::GetText(50230));
  if (anyLocal)
    for (const auto& v : df.CheckData->DefinedVars)
      if (v) lines.push_back(VariableLine(v->FName, v->Felttype, v->FLength, v->FFieldText));
  lines.push_back("");
  lines.push_back(core::Format(core::GetText(50232), {"1"}));
  lines.push_back("");

  // The block of this data file.
  lines.push_back("");
  lines.push_back(core::Format(core::GetText(50222), {"1", df.RecFileName}));
  lines.push_back("  " + core::Format(core::GetText(50224), {std::to_string(df.IndexCount)}));
  // Keys are numbered from 1, so slot 0 of the arrays is not read. The kMaxKeys bound holds the
  // loop back even if IndexCount is larger.
  for (int k = 1; k <= core::kMaxKeys && k <= df.IndexCount; ++k) {
    int f = df.IndexFields[static_cast<std::size_t>(k)];
    // A key whose field number lies outside the field list is left out, but the numbers of later
    // keys stay as they are.
    if (f < 0 || f >= static_cast<int>(df.FieldList.size())) continue;
    std::string line = core::Format("    %-10s: Key %d", {df.FieldList[static_cast<std::size_t>(f)]->FName, std::to_string(k)});
    if (df.IndexIsUnique[static_cast<std::size_t>(k)]) line += " (unique)";
    lines.push_back(line);
  }
  if (df.CheckData && !df.CheckData->Relations.empty()) {
    lines.push_back("");
    const auto& registry = checks::RelationRegistry();
    // A field number out of range gives an empty name, so the relation is still listed.
    auto fieldName = [&df](int f) {
      return f >= 0 && f < static_cast<int>(df.FieldList.size()) ? df.FieldList[static_cast<std::size_t>(f)]->FName
                                                                 : std::string();
    };
    for (const auto& link : df.CheckData->Relations) {
      std::string file = link.RegistryIndex >= 0 && link.RegistryIndex < static_cast<int>(registry.size())
                             ? FileNameOnly(registry[static_cast<std::size_t>(link.RegistryIndex)].Path)
                             : std::string();
      lines.push_back("    " + core::Format(core::GetText(7002), {fieldName(link.FromField), file}));
      lines.push_back("    " + core::Format(core::GetText(7004), {fieldName(link.KeyField)}));
      lines.push_back("");
    }
  }
  std::string out;
  // The separator goes before each line but the first, so the text has no trailing line break.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

}  // namespace quendra::entry

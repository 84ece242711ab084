/*
 * Keeps the table of export kinds and derives an export's starting options from it and the data
 * file. DefaultExportOptions combines the proposed name, the record count and the exportable
 * fields; the name and extension functions look up their kind through KindInfo.
 */
#include "exchange/export_options.h"

#include <array>

#include "core/values/values.h"

namespace quendra::exchange {
namespace {

// Every kind needs a row: KindInfo answers with the first one, Text, for a kind it does not find.
// The array size must match the rows, as a missing row would be a zeroed entry with a null
// extension.
constexpr std::array<ExportKindInfo, 13> kKinds{{
    {ExportKind::Text, 1306, ".txt", 25600, 25608},
    {ExportKind::DBase, 1308, ".dbf", 25602, 25610},
    {ExportKind::Excel, 1310, ".xls", 25604, 25612},
    {ExportKind::Stata, 1312, ".dta", 25606, 25614},
    {ExportKind::ListData, 1404, "", 0, 0},
    {ExportKind::Spss, 1309, ".sps", 0, 25616},
    {ExportKind::Sas, 1311, ".sas", 0, 25618},
    {ExportKind::DataFile, 1313, ".rec", 0, 25648},
    {ExportKind::Codebook, 1406, "", 0, 0},
    {ExportKind::Sav, 0, ".sav", 0, 0},
    {ExportKind::Dta118, 0, ".dta", 0, 0},
    {ExportKind::Xpt, 0, ".xpt", 0, 0},
    {ExportKind::Xlsx, 0, ".xlsx", 0, 0},
}};

// Position of the extension in the last path component, or npos.
std::size_t ExtensionStart(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "data.v2/survey" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

}  // namespace

const ExportKindInfo& KindInfo(ExportKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

bool WritesFile(ExportKind kind) { return kind != ExportKind::ListData && kind != ExportKind::Codebook; }

std::string DefaultOutputName(const std::string& dataFile, ExportKind kind) {
  if (!WritesFile(kind)) return {};
  std::size_t dot = ExtensionStart(dataFile);
  std::string stem = dot == std::string::npos ? dataFile : dataFile.substr(0, dot);
  // With the plain default extension, "survey.rec" would be proposed as the name of its own copy.
  if (kind == ExportKind::DataFile) return stem + ".new.rec";
  return stem + KindInfo(kind).defaultExtension;
}

std::string RequiredExtension(ExportKind kind) { return core::UpperCase(KindInfo(kind).defaultExtension); }

std::string FormatExportFieldName(const std::string& name, int nameCase) {
  std::string n = core::Trim(name);
  // Cut after trimming, so that leading blanks do not use up the 20 characters.
  if (n.size() > 20) n.resize(20);
  if (nameCase == kNameUpper) return core::UpperCase(n);
  if (nameCase == kNameLower)
    for (char& c : n)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return n;
}

std::vector<int> ExportableFields(const core::TDatafileInfo& df) {
  std::vector<int> fields;
  // Positions in FieldList are kept, not a running count: with a question at 0, the list starts at
  // 1.
  for (std::size_t i = 0; i < df.FieldList.size(); ++i)
    if (df.FieldList[i]->Felttype != core::ftQuestion) fields.push_back(static_cast<int>(i));
  return fields;
}

ExportOptions DefaultExportOptions(const core::TDatafileInfo& df, ExportKind kind) {
  ExportOptions o;
  o.outputFile = DefaultOutputName(df.RecFileName, kind);
  o.toRecord = std::to_string(df.NumRecords);
  o.fields = ExportableFields(df);
  return o;
}

}  // namespace quendra::exchange

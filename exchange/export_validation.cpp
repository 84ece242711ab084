/*
 * Checks an export's options in a fixed order and stops at the first failure, showing one message
 * and returning the part at fault. Both ValidateExport overloads end in Validate, one with the
 * open data file so that a repeated field can be named, the other with a null pointer. The tests
 * that touch the disk come last, once the options have passed by themselves. On the way the output
 * name is trimmed and completed in the caller's options, and that change stays even when a later
 * check refuses.
 */
#include "exchange/export_validation.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/output_file.h"
#include "exchange/record_filter.h"

namespace quendra::exchange {
namespace {

// The result keeps its dot. A dot before the last slash belongs to a folder, so "/a.b/out" has no
// extension, while "out." has the extension "." and is not empty.
std::string ExtensionOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

// Device and inode are compared instead of names, so the same file is recognised through a link or
// another spelling of its path. If either file cannot be looked up the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

ValidationResult Refuse(InvalidPart part) { return {false, part}; }

// The first position given a second time, or -1.
int FirstRepeatedField(const std::vector<int>& fields) {
  for (std::size_t i = 1; i < fields.size(); ++i)
    if (std::find(fields.begin(), fields.begin() + static_cast<std::ptrdiff_t>(i), fields[i]) !=
        fields.begin() + static_cast<std::ptrdiff_t>(i))
      return fields[i];
  return -1;
}

ValidationResult Validate(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                          const core::TDatafileInfo* df, ExportOptions& options, OutputNaming naming);

}  // namespace

bool OutputNameIsFree(ExportKind kind) {
  return WritesFile(kind) && kind != ExportKind::DataFile && kind != ExportKind::Spss && kind != ExportKind::Sas;
}

// Width 80 in 3 columns gives (80 - 8) / 3 - 10 = 14; in 7 columns it gives (80 - 24) / 7 - 10 =
// -2, which Validate refuses. A column count below 1 is taken as 1, which also keeps the division
// from meeting zero.
int ListDataColumnWidth(int width, int columns) {
  if (columns < 1) columns = 1;
  return (width - 4 * (columns - 1)) / columns - 10;
}

ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                                ExportOptions& options, OutputNaming naming) {
  return Validate(ui, kind, dataFile, nullptr, options, naming);
}

ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const core::TDatafileInfo& df,
                                ExportOptions& options, OutputNaming naming) {
  return Validate(ui, kind, df.RecFileName, &df, options, naming);
}

namespace {

ValidationResult Validate(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                          const core::TDatafileInfo* df, ExportOptions& options, OutputNaming naming) {
  if (FilterNeedsBrackets(options.filterText)) {
    core::ErrorMsg(ui, core::GetText(25630));
    return Refuse(InvalidPart::Filter);
  }
  if (options.fields.empty()) {
    core::ErrorMsg(ui, core::GetText(25632));
    return Refuse(InvalidPart::Fields);
  }
  // Two columns of one name make files their readers refuse (or read wrongly).
  if (const int twice = FirstRepeatedField(options.fields); twice >= 0) {
    const std::size_t at = static_cast<std::size_t>(twice);
    // Positions count from 0 but are shown from 1, so position 2 without an open data file reads
    // "no. 3". The bound is tested before FieldList is indexed.
    const std::string name = df != nullptr && at < df->FieldList.size() ? core::Trim(df->FieldList[at]->FName)
                                                                        : "no. " + std::to_string(twice + 1);
    core::ErrorMsg(ui, core::Format("The field %s is selected more than once.\rPlease select each field once.",
                                    {name}));
    return Refuse(InvalidPart::Fields);
  }
  if (kind == ExportKind::ListData) {
    if (ListDataColumnWidth(options.listWidth, options.listColumns) < 2) {
      core::ErrorMsg(ui, core::GetText(25814));
      return Refuse(InvalidPart::ListDimensions);
    }
    return {true, InvalidPart::None};
  }
  if (kind == ExportKind::Codebook) return {true, InvalidPart::None};

  std::string name = core::Trim(options.outputFile);
  if (name.empty()) {
    core::ErrorMsg(ui, core::GetText(25634));
    return Refuse(InvalidPart::OutputFile);
  }
  const std::string required = RequiredExtension(kind);
  // The completed name is stored before the extension is compared, so the caller sees it after a
  // refusal too.
  if (ExtensionOf(name).empty()) name += required;
  options.outputFile = name;
  const bool freeName = naming == OutputNaming::AnyExtension && OutputNameIsFree(kind);
  // Only the user's extension is upper-cased, so "out.txt" matches ".TXT"; RequiredExtension must
  // therefore answer in capitals.
  if (!freeName && core::UpperCase(ExtensionOf(name)) != required) {
    core::ErrorMsg(ui, core::Format(core::GetText(25636), {required}));
    return Refuse(InvalidPart::OutputFile);
  }
  std::error_code ec;
  // With an error code exists() answers false instead of throwing, and CanCreateBeside below then
  // decides about the folder.
  if (std::filesystem::exists(name, ec)) {
    // For a data file the extension has just been matched, so cutting required.size() characters
    // removes exactly the extension before ".chk" is added.
    if (SameFile(name, dataFile) ||
        (kind == ExportKind::DataFile && SameFile(name.substr(0, name.size() - required.size()) + ".chk",
                                                  dataFile.substr(0, dataFile.size() - ExtensionOf(dataFile).size()) + ".chk"))) {
      core::ErrorMsg(ui, core::Format("The export file %s is the data file itself (or shares its check file).",
                                      {name}));
      return Refuse(InvalidPart::OutputFile);
    }
    // A file cannot be renamed over a folder, so this is refused before the user is asked about
    // overwriting.
    if (std::filesystem::is_directory(name, ec)) {
      core::ErrorMsg(ui, CannotCreateText(name));
      return Refuse(InvalidPart::OutputFile);
    }
    if (core::WarningYesNo(ui, core::Format(core::GetText(25638), {name})) != core::mbYes)
      return Refuse(InvalidPart::OutputFile);
  }
  // This probe makes and removes a real file in the folder, so it runs last, after the user has
  // agreed to replace an existing output.
  if (!CanCreateBeside(name)) {
    core::ErrorMsg(ui, CannotCreateText(name));
    return Refuse(InvalidPart::OutputFile);
  }
  return {true, InvalidPart::None};
}

}  // namespace

}  // namespace quendra::exchange

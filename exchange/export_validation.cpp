#include "exchange/export_validation.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/texts.h"
#include "core/values.h"
#include "exchange/output_file.h"
#include "exchange/record_filter.h"

namespace quendra::exchange {
namespace {

std::string ExtensionOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

ValidationResult Refuse(InvalidPart part) { return {false, part}; }

}  // namespace

int ListDataColumnWidth(int width, int columns) {
  if (columns < 1) columns = 1;
  return (width - 4 * (columns - 1)) / columns - 10;
}

ValidationResult ValidateExport(core::Interaction& ui, ExportKind kind, const std::string& dataFile,
                                ExportOptions& options) {
  if (FilterNeedsBrackets(options.filterText)) {
    core::ErrorMsg(ui, core::GetText(25630));
    return Refuse(InvalidPart::Filter);
  }
  if (options.fields.empty()) {
    core::ErrorMsg(ui, core::GetText(25632));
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
  if (ExtensionOf(name).empty()) name += required;
  options.outputFile = name;
  if (core::UpperCase(ExtensionOf(name)) != required) {
    core::ErrorMsg(ui, core::Format(core::GetText(25636), {required}));
    return Refuse(InvalidPart::OutputFile);
  }
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) {
    if (SameFile(name, dataFile) ||
        (kind == ExportKind::DataFile && SameFile(name.substr(0, name.size() - required.size()) + ".chk",
                                                  dataFile.substr(0, dataFile.size() - ExtensionOf(dataFile).size()) + ".chk"))) {
      core::ErrorMsg(ui, core::Format("The export file %s is the data file itself (or shares its check file).",
                                      {name}));
      return Refuse(InvalidPart::OutputFile);
    }
    if (std::filesystem::is_directory(name, ec)) {
      core::ErrorMsg(ui, CannotCreateText(name));
      return Refuse(InvalidPart::OutputFile);
    }
    if (core::WarningYesNo(ui, core::Format(core::GetText(25638), {name})) != core::mbYes)
      return Refuse(InvalidPart::OutputFile);
  }
  if (!CanCreateBeside(name)) {
    core::ErrorMsg(ui, CannotCreateText(name));
    return Refuse(InvalidPart::OutputFile);
  }
  return {true, InvalidPart::None};
}

}  // namespace quendra::exchange

/*
 * Turns the fields and check settings of a data file into a listing, either as fixed-width text
 * lines or as tables handed to a document writer. Both ways in from a path go through
 * OpenForStructure, which opens the file, applies its check file and gathers the facts. The result
 * then goes to StructureListing or WriteStructureDocument. These two share the helpers for a
 * field's checks and width, but the text form folds a field into a block of rows while the
 * document form gives it one row. Checks and value labels are left out when the check file had
 * errors.
 */
#include "reports/structure_report.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "checks/apply_checks.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "reports/render/document.h"
#include "reports/report_text.h"

namespace quendra::reports {
namespace {

// The most table lines one field may take; the column helpers cut to it and the row loop in
// StructureListing stops at it.
constexpr int kBlockLines = 25;
// The cast gives the marker the type of the string characters it is compared with; as a plain int,
// 164 would not match where char is signed.
constexpr char kLibraryMarker = static_cast<char>(164);

// When the text fits, values start in column 24; the check error line in StructureListing indents
// by the same 23 blanks.
std::string Label23(int number) { return PadRight(core::GetText(number), 23); }

// One table line: "%3s %-10s %-20s  %-15s %-5s  %-20s[  %-20s]".
std::string TableLine(const std::string& no, const std::string& name, const std::string& label,
                      const std::string& type, const std::string& width, const std::string& checks,
                      const std::string* labels) {
  // The widths and gaps add up to 80 characters, or 102 with the value labels, the lengths of the
  // dashed lines in StructureListing. Longer cells are not cut and push the rest to the right.
  std::string line = PadLeft(no, 3) + " " + PadRight(name, 10) + " " + PadRight(label, 20) + "  " +
                     PadRight(type, 15) + " " + PadRight(width, 5) + "  " + PadRight(checks, 20);
  if (labels) line += "  " + PadRight(*labels, 20);
  return line;
}

void AddWrapped(std::vector<std::string>& column, const std::string& text) {
  for (auto& line : WrapText(text, 20, " ,")) column.push_back(line);
}

// The text is taken as a position in the field list counted from 0, so "2" gives the third field's
// name. Text that is no number, or a number past the list, comes back trimmed as it stands.
std::string FieldName(const core::TDatafileInfo& df, const std::string& numberText) {
  try {
    std::size_t n = static_cast<std::size_t>(std::stoul(core::Trim(numberText)));
    if (n < df.FieldList.size()) return core::Trim(df.FieldList[n]->FName);
  } catch (const std::exception&) {
  }
  return core::Trim(numberText);
}

std::vector<std::string> ChecksColumn(const core::TDatafileInfo& df, const core::TeField& f) {
  std::vector<std::string> c;
  // Index numbers count from 1; the range test comes first because the number is used as a
  // subscript of IndexIsUnique.
  if (f.FIndex > 0 && f.FIndex <= core::kMaxKeys)
    c.push_back(core::GetText(25742) + (df.IndexIsUnique[f.FIndex] ? core::GetText(25744) : "") +
                std::to_string(f.FIndex));
  if (f.FAutoSearch) {
    std::string text = core::GetText(25746);
    std::string item;
    // The added comma closes the last item, so "3,5" yields both 3 and 5 without a step after the
    // loop.
    for (char ch : f.FAutoFields + ",") {
      if (ch != ',') {
        item += ch;
        continue;
      }
      if (!core::Trim(item).empty()) text += FieldName(df, item) + " ";
      item.clear();
    }
    AddWrapped(c, text);
  }
  if (f.FMustEnter) c.push_back(core::GetText(25748));
  if (f.FRepeat) c.push_back(core::GetText(25750));
  if (f.FNoEnter) c.push_back(core::GetText(25752));
  if (!core::Trim(f.FLegal).empty()) {
    std::string legal = f.FLegal;
    legal.erase(std::remove(legal.begin(), legal.end(), '"'), legal.end());
    AddWrapped(c, core::GetText(25754) + legal);
  }
  if (!core::Trim(f.FJumps).empty()) AddWrapped(c, core::GetText(25756) + f.FJumps);
  if (f.FBeforeCmds || f.FAfterCmds) c.push_back(core::GetText(25758));
  if (c.size() > kBlockLines) c.resize(kBlockLines);
  return c;
}

bool HasValueLabels(const core::TeField& f) { return f.FValueLabelRec && !core::Trim(f.FValueLabel).empty(); }

std::vector<std::string> LabelsColumn(const core::TeField& f) {
  std::vector<std::string> c;
  if (!HasValueLabels(f)) return c;
  std::string name = core::Trim(f.FValueLabel);
  // The marker is taken off before the "$" test, which looks at the last character of the bare
  // name. A name ending in "$" is left out and only its items are listed.
  if (!name.empty() && name.back() == kLibraryMarker) name.pop_back();
  if (!name.empty() && name.back() != '$') c.push_back(name.substr(0, 20));
  for (const auto& item : f.FValueLabelRec->items)
    if (item.value.empty() || item.value[0] != '*') c.push_back((item.value + ": " + item.label).substr(0, 20));
  // Entries that do not fit: the last line says so instead.
  if (c.size() > kBlockLines) {
    // Of 30 lines, the first 24 stay and the 25th becomes the dots.
    c.resize(kBlockLines);
    c.back() = "...";
  }
  return c;
}

std::vector<std::string> LabelColumn(const core::TeField& f) {
  std::string label = core::Trim(f.FVariableLabel);
  label.erase(std::remove(label.begin(), label.end(), '@'), label.end());
  auto lines = WrapText(label, 16, " ");
  if (lines.size() > kBlockLines) lines.resize(kBlockLines);
  return lines;
}

std::string WidthText(const core::TeField& f) {
  if (f.Felttype == core::ftCrypt) return std::to_string(f.FCryptEntryLength);
  // A float of length 6 with 2 decimals gives "6:2"; without decimals it gives just "6".
  if (f.Felttype == core::ftFloat && f.FNumDecimals > 0)
    return std::to_string(f.FLength) + ":" + std::to_string(f.FNumDecimals);
  return std::to_string(f.FLength);
}

}  // namespace

std::vector<std::string> StructureListing(const core::TDatafileInfo& df, const StructureFacts& facts) {
  std::vector<std::string> out;
  const std::string label = core::Trim(df.FileLabel);
  out.push_back("");
  out.push_back(core::Format(core::GetText(25700), {df.RecFileName}));
  out.push_back(core::Format(core::GetText(25702), {label.empty() ? core::GetText(20604) : label}));
  out.push_back("");
  // 20000 bytes show as 19 in the larger unit, since the division drops the rest; up to 10000 the
  // exact count is shown.
  out.push_back(Label23(25704) + (facts.fileSize > 10000
                                      ? std::to_string(facts.fileSize / 1024) + " " + core::GetText(25708)
                                      : std::to_string(facts.fileSize) + " " + core::GetText(25706)));
  out.push_back(Label23(25710) + facts.fileTime);
  int fieldCount = 0;
  for (const auto& f : df.FieldList)
    if (f->Felttype != core::ftQuestion) ++fieldCount;
  out.push_back(Label23(25712) + std::to_string(fieldCount));
  out.push_back(Label23(25714) +
                (facts.recordCount < 0 ? core::GetText(25716) : std::to_string(facts.recordCount)));
  // The time of the check file is shown only when it was found and read without errors; with
  // errors a second line follows.
  const bool checksUsable = facts.checkFileFound && !facts.checkFileErrors;
  out.push_back(Label23(25718) +
                (checksUsable ? core::Format(core::GetText(25722), {facts.checkFileTime}) : core::GetText(25720)));
  if (facts.checkFileErrors) out.push_back(std::string(23, ' ') + core::GetText(25724));
  out.push_back("");
  out.push_back("");
  out.push_back(core::GetText(25726));
  out.push_back("");

  // One field with value labels is enough to add the column to every row of the table.
  bool labelColumn = false;
  if (!facts.checkFileErrors)
    for (const auto& f : df.FieldList)
      if (f->Felttype != core::ftQuestion && HasValueLabels(*f)) labelColumn = true;
  const std::string labelsHeader = core::GetText(25740);
  out.push_back(TableLine(core::GetText(25728), core::GetText(25730), core::GetText(25732), core::GetText(25734),
                          core::GetText(25736), core::GetText(25738), labelColumn ? &labelsHeader : nullptr));
  const std::string dashes(labelColumn ? 102 : 80, '-');
  out.push_back(dashes);

  int number = 0;
  const std::string empty;
  for (const auto& fp : df.FieldList) {
    const core::TeField& f = *fp;
    if (f.Felttype == core::ftQuestion) continue;
    // Question fields take no number, so the numbers run without gaps and the last equals the
    // field count above.
    ++number;
    const auto labels = LabelColumn(f);
    const auto checkLines = facts.checkFileErrors ? std::vector<std::string>() : ChecksColumn(df, f);
    const auto valueLabels = labelColumn ? LabelsColumn(f) : std::vector<std::string>();
    // Gives a reference, past the end to a static empty string, because the calls below take its
    // address for the last column.
    auto at = [](const std::vector<std::string>& v, std::size_t i) -> const std::string& {
      static const std::string none;
      return i < v.size() ? v[i] : none;
    };
    out.push_back(TableLine(std::to_string(number), core::Trim(f.FName), at(labels, 0), core::FieldTypeName(f.Felttype),
                            WidthText(f), at(checkLines, 0), labelColumn ? &at(valueLabels, 0) : nullptr));
    for (std::size_t i = 1; i < kBlockLines; ++i) {
      // Row 0 went out with the field's name; further rows follow until the longest of the three
      // columns is used up.
      if (i >= labels.size() && i >= checkLines.size() && i >= valueLabels.size()) break;
      out.push_back(TableLine(empty, empty, at(labels, i), empty, empty, at(checkLines, i),
                              labelColumn ? &at(valueLabels, i) : nullptr));
    }
    out.push_back("");
  }
  out.push_back(dashes);
  out.push_back("");
  return out;
}

namespace {

// The data file opened for its listing (no password: no value is read), its
// check file applied, and the facts about both files.
struct OpenedStructure {
  std::unique_ptr<core::TDatafileInfo> df;
  StructureFacts facts;
  std::string full;  // the data file's full name
};

// The name and the flags are set before OpenDataFile gets the info, and the records are counted
// and the check file applied only once the file is open. An early return gives no value, which the
// callers take as a failure.
std::optional<OpenedStructure> OpenForStructure(core::Interaction& ui, const std::string& path) {
  if (!core::CheckFileCanOpen(ui, path)) return std::nullopt;
  OpenedStructure o;
  o.df = core::NewDataFileInfo();
  if (!o.df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return std::nullopt;
  }
  core::TDatafileInfo& df = *o.df;
  df.RecFileName = path;
  df.IsReadOnly = true;
  df.SkipPassword = true;  // the listing reads no values
  if (!core::OpenDataFile(ui, df)) return std::nullopt;

  StructureFacts& facts = o.facts;
  struct stat st {};
  // When stat fails, the size stays 0 and the time empty, and the listing still goes on.
  if (::stat(path.c_str(), &st) == 0) {
    facts.fileSize = st.st_size;
    facts.fileTime = ReportTime(LocalDateTime(st.st_mtime));
  }
  facts.recordCount = core::CountRecords(df);
  const checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, df);
  facts.checkFileFound = checks.found || df.HasCheckFile;
  facts.checkFileErrors = !checks.ok;
  if (facts.checkFileFound && ::stat(df.ChkFileName.c_str(), &st) == 0)
    facts.checkFileTime = ReportTime(LocalDateTime(st.st_mtime));

  // The path as given stands in when no absolute form can be made. Normalising works on the text
  // alone: "/a/b/../c.rec" becomes "/a/c.rec" without a look at the disk. RecFileName changes only
  // now, after opening, so that the listing shows the full name.
  o.full = path;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  if (!ec) o.full = absolute.lexically_normal().string();
  df.RecFileName = o.full;
  return o;
}

// Trimming takes off the blank that wrapping left at the end of a line, so the pieces join with
// just the separator.
std::string Joined(const std::vector<std::string>& lines, const char* separator) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : separator) + core::Trim(l);
  return out;
}

}  // namespace

// The report's ok is set last; a file that cannot be opened gives the empty report back with ok
// false.
Report DataFileStructure(core::Interaction& ui, const std::string& path) {
  Report report;
  std::optional<OpenedStructure> o = OpenForStructure(ui, path);
  if (!o) return report;
  report.caption = core::Format(core::GetText(25760), {o->full});
  report.text = JoinLines(StructureListing(*o->df, o->facts));
  report.ok = true;
  return report;
}

void WriteStructureDocument(const core::TDatafileInfo& df, const StructureFacts& facts,
                            render::DocumentWriter& out) {
  const std::string label = core::Trim(df.FileLabel);
  out.begin(core::Format(core::GetText(25760), {df.RecFileName}));
  render::Table about;
  auto named = [&about](const std::string& name, std::string value) {
    about.rows.push_back({{core::Trim(name)}, {std::move(value)}});
  };
  // The two facts whose texts hold their value ("File label:   %s").
  named(core::Format(core::GetText(25700), {""}), df.RecFileName);
  named(core::Format(core::GetText(25702), {""}), label.empty() ? core::GetText(20604) : label);
  auto fact = [&named](int text, std::string value) { named(core::GetText(text), std::move(value)); };
  fact(25704, facts.fileSize > 10000 ? std::to_string(facts.fileSize / 1024) + " " + core::GetText(25708)
                                     : std::to_string(facts.fileSize) + " " + core::GetText(25706));
  fact(25710, facts.fileTime);
  int fieldCount = 0;
  for (const auto& f : df.FieldList)
    if (f->Felttype != core::ftQuestion) ++fieldCount;
  fact(25712, std::to_string(fieldCount));
  fact(25714, facts.recordCount < 0 ? core::GetText(25716) : std::to_string(facts.recordCount));
  const bool checksUsable = facts.checkFileFound && !facts.checkFileErrors;
  fact(25718, checksUsable ? core::Format(core::GetText(25722), {facts.checkFileTime}) : core::GetText(25720));
  if (facts.checkFileErrors) about.rows.push_back({{""}, {core::GetText(25724)}});
  out.table(about);

  out.heading(1, core::GetText(25726));
  render::Table fields;
  // Unlike in the text listing, the value label column is there even when no field has labels.
  fields.header = {core::GetText(25728), core::GetText(25730), core::GetText(25732), core::GetText(25734),
                   core::GetText(25736), core::GetText(25738), core::GetText(25740)};
  int number = 0;
  for (const auto& fp : df.FieldList) {
    const core::TeField& f = *fp;
    if (f.Felttype == core::ftQuestion) continue;
    std::string variableLabel = core::Trim(f.FVariableLabel);
    variableLabel.erase(std::remove(variableLabel.begin(), variableLabel.end(), '@'), variableLabel.end());
    std::string valueLabels;
    if (!facts.checkFileErrors && HasValueLabels(f)) {
      std::string name = core::Trim(f.FValueLabel);
      if (!name.empty() && name.back() == kLibraryMarker) name.pop_back();
      // A name "sex" with two items gives "sex: 1 = Male; 2 = Female"; a name ending in "$" leaves
      // just the items.
      if (!name.empty() && name.back() != '$') valueLabels = name + ": ";
      std::string items;
      for (const auto& item : f.FValueLabelRec->items)
        if (item.value.empty() || item.value[0] != '*') items += (items.empty() ? "" : "; ") + item.value + " = " + item.label;
      valueLabels += items;
    }
    fields.rows.push_back({{std::to_string(++number), true},
                           {core::Trim(f.FName)},
                           {variableLabel},
                           {core::FieldTypeName(f.Felttype)},
                           {WidthText(f), true},
                           {facts.checkFileErrors ? std::string() : Joined(ChecksColumn(df, f), " ")},
                           {valueLabels}});
  }
  out.table(fields);
}

// On failure nothing is written to `out`, not even begin().
bool DataFileStructureDocument(core::Interaction& ui, const std::string& path, render::DocumentWriter& out) {
  std::optional<OpenedStructure> o = OpenForStructure(ui, path);
  if (!o) return false;
  WriteStructureDocument(*o->df, o->facts, out);
  return true;
}

}  // namespace quendra::reports

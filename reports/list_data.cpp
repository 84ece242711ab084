#include "reports/list_data.h"

#include <filesystem>

#include "checks/apply_checks.h"
#include "core/clock.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_validation.h"
#include "exchange/record_walk.h"
#include "reports/report_text.h"

namespace quendra::reports {
namespace {

bool IsMissingIn(const std::string& value, const std::array<std::string, 3>& codes) {
  for (const auto& c : codes)
    if (!core::Trim(c).empty() && core::Trim(c) == value) return true;
  return false;
}

}  // namespace

std::string ListValueText(const core::TDatafileInfo& df, const core::TeField& f, bool useLabels) {
  const std::string value = core::Trim(f.FFieldText);
  if (value.empty()) return ".";
  if (!useLabels) return value;
  if (f.FValueLabelRec && !core::Trim(f.FValueLabel).empty()) {
    std::string label = core::ValueToLabel(value, f.FValueLabelRec.get());
    return label.empty() ? "." : label;
  }
  if (IsMissingIn(value, f.FMissingValues)) return ".";
  if ((f.Felttype == core::ftInteger || (f.Felttype == core::ftFloat && f.FNumDecimals == 0)) &&
      IsMissingIn(value, df.GlobalMissing))
    return ".";
  return value;
}

void AppendObservation(std::vector<std::string>& out, const core::TDatafileInfo& df,
                       const std::vector<const core::TeField*>& fields, int observation, int columns,
                       int columnWidth, bool useLabels) {
  out.push_back(core::Format(core::GetText(25776), {std::to_string(observation), std::to_string(df.CurRecord)}));
  out.push_back("");
  const int valueWidth = columnWidth - 10;
  std::string line;
  int onLine = 0;
  for (const core::TeField* f : fields) {
    std::string value = ListValueText(df, *f, useLabels);
    if (static_cast<int>(value.size()) > valueWidth)
      value = value.substr(0, static_cast<std::size_t>(std::max(0, valueWidth - 2))) + "--";
    if (onLine > 0) line += "    ";
    line += PadLeft(core::Trim(f->FName), 10) + "  " + PadLeft(value, valueWidth);
    if (++onLine == columns) {
      out.push_back(line);
      line.clear();
      onLine = 0;
    }
  }
  if (onLine > 0) out.push_back(line);
  out.push_back("");
  out.push_back("");
}

Report ListData(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options) {
  Report report;
  bool useLabels = options.listLabels;
  bool checksOk = true;
  if (options.listLabels || options.useIndexOrder) {
    const checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, df);
    if (!checks.ok) {
      checks::ClearChecks(df);
      checksOk = false;
      const std::string question = core::Format(core::GetText(20800), {df.ChkFileName}) + "\r\r" +
                                   core::GetText(25782) + "\r\r" + core::GetText(25784);
      if (core::WarningYesNo(ui, question) != core::mbYes) return report;
      useLabels = false;
    }
  }
  exchange::RecordSelection selection = exchange::SelectRecords(df, options);
  selection.indexOrder = selection.indexOrder && checksOk;

  std::vector<const core::TeField*> fields;
  for (int i : options.fields)
    if (i >= 0 && static_cast<std::size_t>(i) < df.FieldList.size() &&
        df.FieldList[static_cast<std::size_t>(i)]->Felttype != core::ftQuestion)
      fields.push_back(df.FieldList[static_cast<std::size_t>(i)].get());
  const int columns = std::max(1, options.listColumns);
  const int columnWidth = (options.listWidth - 4 * (columns - 1)) / columns;

  std::string full = df.RecFileName;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(df.RecFileName, ec);
  if (!ec) full = absolute.lexically_normal().string();

  std::vector<std::string> out;
  out.push_back("");
  out.push_back(core::Format(core::GetText(25762), {full}));
  out.push_back(core::Format(core::GetText(25764), {ReportTime(core::Now(), true)}));
  out.push_back("");
  out.push_back(core::Format(core::GetText(25766), {std::to_string(df.NumRecords)}));
  out.push_back(options.allRecords ? core::GetText(25768)
                                   : core::Format(core::GetText(25770), {std::to_string(selection.from),
                                                                         std::to_string(selection.to)}));
  if (selection.filterActive) out.push_back(core::GetText(25772) + " " + selection.filterText);
  if (selection.skipDeleted) out.push_back(core::GetText(25774));
  out.push_back("");
  out.push_back("");

  exchange::WalkTexts texts;
  texts.progressCaption = core::GetText(25778);
  texts.stepText = [](std::int64_t i, std::int64_t total) {
    return core::Format(core::GetText(20942), {std::to_string(i), std::to_string(total)});
  };
  texts.abortQuestion = core::GetText(25780);
  int observation = 0;
  const exchange::WalkResult walk = exchange::WalkRecords(ui, df, selection, texts, [&] {
    AppendObservation(out, df, fields, ++observation, columns, columnWidth, useLabels);
  });
  if (walk.status != exchange::WalkStatus::Completed) return report;
  report.ok = true;
  report.caption = core::Format(core::GetText(25762), {full});
  report.text = JoinLines(out);
  return report;
}

}  // namespace quendra::reports

/*
 * Lists the chosen records and fields of a data file, either as plain text lines or as table rows
 * for a DocumentWriter. Both forms start with PlanList, which settles labels, selection, fields
 * and heading, and then let WalkList call them back for each record. The callbacks take the values
 * and the record number from df, so df is the state shared by the walk and the output, and it must
 * outlive the plan. ListValueText decides what a value looks like in both forms.
 */
#include "reports/list_data.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "checks/apply_checks.h"
#include "core/clock.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_validation.h"
#include "exchange/record_walk.h"
#include "reports/render/document.h"
#include "reports/report_text.h"

namespace quendra::reports {
namespace {

// Codes are trimmed before comparing, and value must come trimmed too. A blank code is an unused
// slot and matches nothing.
bool IsMissingIn(const std::string& value, const std::array<std::string, 3>& codes) {
  for (const auto& c : codes)
    if (!core::Trim(c).empty() && core::Trim(c) == value) return true;
  return false;
}

}  // namespace

// The order of the tests matters: a field with labels returns before the missing codes are looked
// at, so a missing code that has a label shows the label. Without useLabels, missing codes appear
// as they were entered.
std::string ListValueText(const core::TDatafileInfo& df, const core::TeField& f, bool useLabels) {
  const std::string value = core::Trim(f.FFieldText);
  if (value.empty()) return ".";
  if (!useLabels) return value;
  if (f.FValueLabelRec && !core::Trim(f.FValueLabel).empty()) {
    std::string label = core::ValueToLabel(value, f.FValueLabelRec.get());
    return label.empty() ? "." : label;
  }
  if (IsMissingIn(value, f.FMissingValues)) return ".";
  // A float without decimals holds whole numbers, so it is treated like an integer here; a float
  // with decimals is not compared with the file's global codes.
  if ((f.Felttype == core::ftInteger || (f.Felttype == core::ftFloat && f.FNumDecimals == 0)) &&
      IsMissingIn(value, df.GlobalMissing))
    return ".";
  return value;
}

// Fills a line with up to `columns` fields and pushes it when full. The values come from the
// record df holds at the moment, so it has to be called during the walk.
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
    // A value that is too long keeps its start and ends in "--": at a width of 14, 20 characters
    // become 12 plus the mark. The max keeps the length from going negative in very narrow
    // columns, where just "--" remains.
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
  // Writes the last line when the number of fields is not a multiple of `columns`.
  if (onLine > 0) out.push_back(line);
  out.push_back("");
  out.push_back("");
}

namespace {

// What both renderings of the list share: the check file read when labels
// or the index order need it, the selection, the fields, and the heading
// lines ("" for a break).
struct ListPlan {
  bool useLabels = false;
  exchange::RecordSelection selection;
  // Pointers to fields owned by the data file, in the order the options name them.
  std::vector<const core::TeField*> fields;
  std::string full;  // the data file's full name
  std::vector<std::string> heading;
};

// Yields nullopt only when the check file has errors and the user chooses not to go on; the
// callers then stop before producing output.
std::optional<ListPlan> PlanList(core::Interaction& ui, core::TDatafileInfo& df,
                                 const exchange::ExportOptions& options) {
  ListPlan plan;
  plan.useLabels = options.listLabels;
  bool checksOk = true;
  if (options.listLabels || options.useIndexOrder) {
    const checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, df);
    if (!checks.ok) {
      // Cleared before the question, so df is treated the same whichever answer is given.
      checks::ClearChecks(df);
      checksOk = false;
      const std::string question = core::Format(core::GetText(20800), {df.ChkFileName}) + "\r\r" +
                                   core::GetText(25782) + "\r\r" + core::GetText(25784);
      if (core::WarningYesNo(ui, question) != core::mbYes) return std::nullopt;
      plan.useLabels = false;
    }
  }
  plan.selection = exchange::SelectRecords(df, options);
  // Index order needs the check file, so after errors the list falls back to the walk's other
  // order; range and filter still apply.
  plan.selection.indexOrder = plan.selection.indexOrder && checksOk;

  // Indexes out of range and question fields are dropped silently; the remaining ones keep their
  // order.
  for (int i : options.fields)
    if (i >= 0 && static_cast<std::size_t>(i) < df.FieldList.size() &&
        df.FieldList[static_cast<std::size_t>(i)]->Felttype != core::ftQuestion)
      plan.fields.push_back(df.FieldList[static_cast<std::size_t>(i)].get());

  plan.full = df.RecFileName;
  std::error_code ec;
  auto absolute = std::filesystem::absolute(df.RecFileName, ec);
  // If the absolute path cannot be worked out, the heading shows the name as it was given.
  if (!ec) plan.full = absolute.lexically_normal().string();

  std::vector<std::string>& out = plan.heading;
  out.push_back(core::Format(core::GetText(25764), {ReportTime(core::Now(), true)}));
  out.push_back("");
  out.push_back(core::Format(core::GetText(25766), {std::to_string(df.NumRecords)}));
  out.push_back(options.allRecords ? core::GetText(25768)
                                   : core::Format(core::GetText(25770), {std::to_string(plan.selection.from),
                                                                         std::to_string(plan.selection.to)}));
  if (plan.selection.filterActive) out.push_back(core::GetText(25772) + " " + plan.selection.filterText);
  if (plan.selection.skipDeleted) out.push_back(core::GetText(25774));
  return plan;
}

exchange::WalkResult WalkList(core::Interaction& ui, core::TDatafileInfo& df, const ListPlan& plan,
                              const std::function<void()>& onRecord) {
  exchange::WalkTexts texts;
  texts.progressCaption = core::GetText(25778);
  texts.stepText = [](std::int64_t i, std::int64_t total) {
    return core::Format(core::GetText(20942), {std::to_string(i), std::to_string(total)});
  };
  texts.abortQuestion = core::GetText(25780);
  return exchange::WalkRecords(ui, df, plan.selection, texts, onRecord);
}

}  // namespace

Report ListData(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options) {
  Report report;
  std::optional<ListPlan> plan = PlanList(ui, df, options);
  if (!plan) return report;
  // At least one column, since the next line divides by this number.
  const int columns = std::max(1, options.listColumns);
  // Four blanks stand between neighbouring columns and are taken off first: a width of 80 with 3
  // columns gives (80 - 8) / 3 = 24.
  const int columnWidth = (options.listWidth - 4 * (columns - 1)) / columns;

  std::vector<std::string> out;
  out.push_back("");
  out.push_back(core::Format(core::GetText(25762), {plan->full}));
  out.insert(out.end(), plan->heading.begin(), plan->heading.end());
  out.push_back("");
  out.push_back("");

  // Numbers the listed records from 1 without gaps, while df.CurRecord is the position in the
  // file; with a filter the two drift apart.
  int observation = 0;
  const exchange::WalkResult walk = WalkList(ui, df, *plan, [&] {
    AppendObservation(out, df, plan->fields, ++observation, columns, columnWidth, plan->useLabels);
  });
  // A walk that was stopped or failed returns the report as it was created, so a partial list is
  // never handed out.
  if (walk.status != exchange::WalkStatus::Completed) return report;
  report.ok = true;
  report.caption = core::Format(core::GetText(25762), {plan->full});
  report.text = JoinLines(out);
  return report;
}

// Writes to `out` while the walk is running, so a false result can leave a begun document behind,
// which the caller has to discard. When PlanList gives up, nothing has been written yet.
bool ListDataDocument(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options,
                      render::DocumentWriter& out) {
  std::optional<ListPlan> plan = PlanList(ui, df, options);
  if (!plan) return false;
  out.begin(core::Format(core::GetText(25762), {plan->full}));
  for (const std::string& line : plan->heading)
    if (!line.empty()) out.paragraph(line);
  // One row a record, in tables of a few hundred rows, each written as
  // soon as it is full.
  constexpr std::size_t kRowsPerTable = 500;
  render::Table table;
  table.compact = true;
  table.header = {"Observation", "Record"};
  for (const core::TeField* f : plan->fields) table.header.push_back(core::Trim(f->FName));
  int observation = 0;
  const exchange::WalkResult walk = WalkList(ui, df, *plan, [&] {
    std::vector<render::Cell> row;
    row.reserve(plan->fields.size() + 2);
    row.emplace_back(std::to_string(++observation), true);
    row.emplace_back(std::to_string(df.CurRecord), true);
    for (const core::TeField* f : plan->fields) {
      // The same condition under which ListValueText shows a label, so that labels are set as text
      // and plain numbers are right-aligned. The two must change together.
      const bool labelled = plan->useLabels && f->FValueLabelRec && !core::Trim(f->FValueLabel).empty();
      const bool number = !labelled && (f->Felttype == core::ftInteger || f->Felttype == core::ftFloat ||
                                        f->Felttype == core::ftIdNum);
      row.emplace_back(ListValueText(df, *f, plan->useLabels), number);
    }
    table.rows.push_back(std::move(row));
    if (table.rows.size() == kRowsPerTable) {
      out.table(table);
      // Only the rows go; the header stays, so each table repeats the column names. 1200 records
      // give tables of 500, 500 and 200 rows.
      table.rows.clear();
    }
  });
  if (walk.status != exchange::WalkStatus::Completed) return false;
  // Writes the remaining rows. With no records at all it writes the bare header; after exactly 500
  // records it adds no empty table.
  if (!table.rows.empty() || observation == 0) out.table(table);
  return true;
}

}  // namespace quendra::reports

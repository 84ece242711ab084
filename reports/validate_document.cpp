/*
 * Turns the comparison of two data files into a laid-out document with summary tables, a bar chart
 * and a heat map, built while the comparison runs. An observer takes the events: the first pass
 * only raises counters per field and per block of records, the call between the passes writes
 * everything that rests on those counters, and the second pass adds one table row per finding. The
 * field names must arrive first, because they size the counters, and the last rows reach the
 * writer only through a closing flush. What is held is bounded by fields times blocks plus one
 * part table, not by the number of differences.
 */
#include "reports/validate_document.h"

#include <algorithm>

#include "core/text/texts.h"
#include "reports/report_line_format.h"
#include "reports/report_text.h"

namespace quendra::reports {

namespace {

constexpr std::size_t kMapRows = 40;     // blocks of records in the map
constexpr std::size_t kMapColumns = 60;  // fields in the map, those with most differences
// The list of differences is cut into tables of this many rows, so that no more than one table is
// held in memory.
constexpr std::size_t kRowsPerTable = 500;

// A whole of zero gives 0 rather than a division by zero, as when no records could be paired. 3 of
// 8 gives 37.5.
std::string Percent(std::int64_t part, std::int64_t whole) {
  return render::FormatNumber(whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0, 2);
}

// The comparison requires a sink for its text report; this one drops each line, since the document
// is built from the observer's calls alone.
class NoText : public ReportSink {
 public:
  void line(std::string_view) override {}
};

class DocumentObserver : public ValidateObserver {
 public:
  DocumentObserver(ValidateSession& session, const ValidateOptions& options, render::DocumentWriter& out)
      : session_(session), options_(options), out_(out) {}

  void fields(const std::vector<std::string>& names, const std::vector<std::string>& keys) override {
    names_ = names;
    keys_ = keys;
    perField_.assign(names.size(), 0);
    // At least 1, so that neither the block count nor the divisor below can be zero.
    const std::int64_t records = std::max<std::int64_t>(1, session_.file(0).NumRecords);
    blocks_ = static_cast<std::size_t>(std::min<std::int64_t>(kMapRows, records));
    // Rounded up so that the blocks cover every record: 100 records in 40 blocks give (100 + 39) /
    // 40 = 3 records a block.
    blockSize_ = (records + static_cast<std::int64_t>(blocks_) - 1) / static_cast<std::int64_t>(blocks_);
    map_.assign(blocks_ * names.size(), 0);
  }

  void differs(std::int32_t record1, std::size_t field) override {
    ++perField_[field];
    // Record numbers start at 1, so with blocks of 3 record 100 falls in block 99 / 3 = 33. The
    // upper limit keeps the index inside the map.
    const auto block = std::min<std::size_t>(static_cast<std::size_t>((record1 - 1) / blockSize_), blocks_ - 1);
    ++map_[block * names_.size() + field];
  }

  void counted(const ValidateResult& r) override {
    const core::TDatafileInfo& a = session_.file(0);
    const core::TDatafileInfo& b = session_.file(1);
    out_.begin("Validation of double entry: " + a.RecFileName + " and " + b.RecFileName);
    out_.paragraph("Report generated " + ReportTime(core::Now()));

    render::Table files;
    files.header = {"", "Data file 1", "Data file 2"};
    auto both = [&](const char* what, std::string one, std::string two) {
      files.rows.push_back({{what}, {std::move(one)}, {std::move(two)}});
    };
    both("File name", a.RecFileName, b.RecFileName);
    both("File label", a.FileLabel.empty() ? core::GetText(20604) : a.FileLabel,
         b.FileLabel.empty() ? core::GetText(20604) : b.FileLabel);
    both("File date", FileTimeText(a.RecFileName), FileTimeText(b.RecFileName));
    both("Records", std::to_string(a.NumRecords), std::to_string(b.NumRecords));
    // The counts cross over: a record of file 1 without a partner is one missing in file 2, so
    // file 1's column shows missingIn2.
    both("Records without a partner", std::to_string(r.missingIn2), std::to_string(r.missingIn1));
    out_.table(files);

    // Values compared, the base for the percentage of differing values: 20 fields in 150 paired
    // records make 3000, of which 6 are 0.2 %.
    const std::int64_t checked = static_cast<std::int64_t>(names_.size()) * r.commonRecords;
    render::Table summary;
    summary.caption = "Results";
    auto fact = [&summary](const char* what, std::string value) {
      summary.rows.push_back({{what}, {std::move(value), true}});
    };
    std::string keys;
    for (const std::string& k : keys_) keys += (keys.empty() ? "" : ", ") + k;
    summary.rows.push_back({{"Records paired by"}, {keys.empty() ? std::string("their order") : keys}});
    fact("Records in both files", std::to_string(r.commonRecords));
    fact("Fields compared per record", std::to_string(names_.size()));
    fact("Records that differ", std::to_string(r.recordsWithDifferences) + " (" +
                                    Percent(r.recordsWithDifferences, r.commonRecords) + " %)");
    fact("Values that differ", std::to_string(r.fieldDifferences) + " of " + std::to_string(checked) + " (" +
                                   Percent(r.fieldDifferences, checked) + " %)");
    std::string options;
    auto option = [&options](const char* what, bool on) {
      if (on) options += (options.empty() ? "" : "; ") + std::string(what);
    };
    option("deleted records ignored", options_.ignoreDeleted);
    option("text fields ignored", options_.ignoreText);
    option("letter case ignored", options_.ignoreCase);
    option("records missing in file 2 not reported", options_.ignoreMissingInFile2);
    summary.rows.push_back({{"Options"}, {options.empty() ? std::string("none") : options}});
    out_.table(summary);

    std::vector<std::size_t> differing;
    for (std::size_t c = 0; c < names_.size(); ++c)
      if (perField_[c] > 0) differing.push_back(c);
    if (!differing.empty()) {
      out_.beginSection();
      out_.heading(1, "Differences per field");
      render::BarChart chart;
      chart.labelName = "Field";
      chart.valueName = "Differences";
      chart.percent = true;
      for (std::size_t c : differing) {
        chart.labels.push_back(names_[c]);
        chart.values.push_back(static_cast<double>(perField_[c]));
      }
      out_.barChart(chart);
      out_.endSection();

      // The fields with most differences, kept in data file order.
      std::vector<std::size_t> columns = differing;
      if (columns.size() > kMapColumns) {
        // The stable sort keeps fields with equal counts in data file order, so the earlier ones
        // survive the cut; the second sort, by index, then restores that order for the columns.
        std::stable_sort(columns.begin(), columns.end(),
                         [&](std::size_t x, std::size_t y) { return perField_[x] > perField_[y]; });
        columns.resize(kMapColumns);
        std::sort(columns.begin(), columns.end());
      }
      render::HeatMap map;
      map.title = "Differences by block of " + std::to_string(blockSize_) +
                  " records of data file 1 and by field (a darker cell holds more)";
      map.rowName = "Records (file 1)";
      map.columnName = "Field";
      for (std::size_t c : columns) map.columnLabels.push_back(names_[c]);
      for (std::size_t blockRow = 0; blockRow < blocks_; ++blockRow) {
        const std::int64_t first = static_cast<std::int64_t>(blockRow) * blockSize_ + 1;
        const std::int64_t last = std::min<std::int64_t>(first + blockSize_ - 1, session_.file(0).NumRecords);
        // Rounding up the block size can leave the last blocks empty. With 100 records in blocks
        // of 3, row 33 is cut to 100-100 and row 34 would start at 103, so the map ends there.
        if (first > last) break;
        map.rowLabels.push_back(std::to_string(first) + "-" + std::to_string(last));
        for (std::size_t c : columns) map.counts.push_back(map_[blockRow * names_.size() + c]);
      }
      out_.beginSection();
      out_.heading(1, "Where the differences lie");
      out_.heatMap(map);
      out_.endSection();
    }
    if (r.differ()) {
      // Only the heading and column titles are set here; the rows come with the second pass.
      out_.heading(1, "The differences");
      table_.compact = true;
      table_.header = {"Record (file 1)", "Record (file 2)", keys_.empty() ? std::string("Key") : keys, "Field",
                       "Data file 1", "Data file 2"};
    } else {
      out_.paragraph("The data in the two data files are the same, given the selected options.");
    }
  }

  void difference(std::int32_t record1, std::int32_t record2, std::string_view key, std::size_t field,
                  std::string_view value1, std::string_view value2) override {
    add({{std::to_string(record1), true},
         {std::to_string(record2), true},
         {std::string(key)},
         {names_[field]},
         {std::string(value1)},
         {std::string(value2)}});
  }

  void unpaired(int which, std::int32_t record, std::string_view key) override {
    const std::string n = std::to_string(record);
    add({{which == 1 ? n : std::string(), true},
         {which == 2 ? n : std::string(), true},
         {std::string(key)},
         {""},
         {which == 1 ? std::string() : std::string("(not in data file 1)")},
         {which == 2 ? std::string() : std::string("(not in data file 2)")}});
  }

  // Writes the rows gathered so far and keeps the header for the next table. It must also be
  // called once after the comparison, or the last part table is lost: 1200 rows go out as 500, 500
  // and, by that call, 200. Without rows it writes nothing, so an exact multiple of 500 leaves no
  // empty table.
  void finish() {
    if (!table_.rows.empty()) out_.table(table_);
    table_.rows.clear();
  }

 private:
  void add(std::vector<render::Cell> row) {
    table_.rows.push_back(std::move(row));
    if (table_.rows.size() == kRowsPerTable) finish();
  }

  ValidateSession& session_;
  const ValidateOptions& options_;
  render::DocumentWriter& out_;
  std::vector<std::string> names_, keys_;
  std::vector<std::int64_t> perField_;
  std::size_t blocks_ = 1;
  std::int64_t blockSize_ = 1;
  // Differences per block and field, row by row: block * number of fields + field.
  std::vector<std::int64_t> map_;
  render::Table table_;
};

}  // namespace

// Returns false when the comparison fails or is cancelled, and then leaves `result` untouched. If
// that happens in the second pass, `out` already holds the beginning of the document. `result` may
// be null.
bool MakeValidationDocument(core::Interaction& ui, ValidateSession& session, const ValidateOptions& options,
                            render::DocumentWriter& out, ValidateResult* result) {
  NoText text;
  DocumentObserver observer(session, options, out);
  ValidateResult r = ValidateDuplicateFiles(ui, session, options, text, &observer);
  if (r.status != ValidateResult::Status::Done) return false;
  observer.finish();
  if (result) *result = r;
  return true;
}

}  // namespace quendra::reports

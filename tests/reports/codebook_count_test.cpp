// Codebook counting: the statistics CollectCodebook gathers equal those of
// the general value rules (core::TextToFloat, core::ReadDateDay) applied to
// every record in order, whatever shape the stored values have and whether
// the fields are counted on one thread or two.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/values/values.h"
#include "exchange/export_options.h"
#include "report_rec_builder.h"
#include "reports/codebook.h"

namespace quendra::reports {
namespace {

using testing::FieldDef;
using testing::Row;
using testing::ScratchDir;
using testing::ScriptedInteraction;
using testing::WriteDataFile;

// What the codebook should find in one field: the records read with the
// general record reader, each value read with the general rules, the running
// mean in record order; distinct values in the order first met.
struct Expected {
  std::int64_t missing = 0, numbers = 0;
  double minimum = 1.7e308, maximum = -1.7e308, mean = 0, m2 = 0;
  std::vector<std::pair<std::string, std::int64_t>> distinct;
  std::unordered_map<std::string, std::size_t> place;  // in `distinct`
  std::vector<std::string> examples;
};

std::vector<Expected> ExpectedStats(const std::string& path) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  EXPECT_TRUE(core::OpenDataFile(ui, *df));
  std::vector<Expected> out(df->FieldList.size());
  auto reader = core::RecReader::Open(*df);
  EXPECT_TRUE(reader);
  while (const char* record = reader->Next()) {
    if (core::FieldsFromRecord(*df, record)) continue;  // deleted
    for (std::size_t i = 0; i < df->FieldList.size(); ++i) {
      const core::TeField& f = *df->FieldList[i];
      const std::string& v = f.FFieldText;
      Expected& e = out[i];
      const std::string shown = v.empty() ? "." : v;
      auto [it, added] = e.place.try_emplace(shown, e.distinct.size());
      if (added) e.distinct.push_back({shown, 0});
      ++e.distinct[it->second].second;
      if (v.empty()) {
        ++e.missing;
        continue;
      }
      if (core::IsNumericType(f.Felttype)) {
        double x = 0;
        try {
          x = core::TextToFloat(v);
        } catch (const core::CoreError&) {
          ++e.missing;
          continue;
        }
        e.minimum = std::min(e.minimum, x);
        e.maximum = std::max(e.maximum, x);
        ++e.numbers;
        const double delta = x - e.mean;
        e.mean += delta / static_cast<double>(e.numbers);
        e.m2 += delta * (x - e.mean);
      } else if (core::IsDateType(f.Felttype)) {
        double d = 0;
        if (core::ReadDateDay(v, f.Felttype, d)) {
          e.minimum = std::min(e.minimum, d);
          e.maximum = std::max(e.maximum, d);
        }
      }
      if (f.Felttype == core::ftText && e.examples.size() < 5) e.examples.push_back(v);
    }
  }
  return out;
}

void ExpectSameStats(const std::string& path) {
  const std::vector<Expected> expected = ExpectedStats(path);
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  ASSERT_TRUE(core::OpenDataFile(ui, *df));
  const exchange::ExportOptions options =
      exchange::DefaultExportOptions(*df, exchange::ExportKind::Codebook);
  std::optional<CodebookData> data = CollectCodebook(ui, *df, options);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->stats.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(data->fields[i]->FName);
    const CodebookFieldStats& s = data->stats[i];
    const Expected& e = expected[i];
    EXPECT_EQ(s.missing, e.missing);
    EXPECT_EQ(s.numbers, e.numbers);
    // Exactly equal: the printed mean and spread must not move in the last digit.
    EXPECT_EQ(s.minimum, e.minimum);
    EXPECT_EQ(s.maximum, e.maximum);
    EXPECT_EQ(s.mean, e.mean);
    EXPECT_EQ(s.m2, e.m2);
    EXPECT_EQ(s.examples, e.examples);
    std::vector<std::pair<std::string, std::int64_t>> distinct;
    for (const auto& entry : s.distinct.entries())
      distinct.push_back({std::string(s.distinct.text(entry)), entry.count});
    EXPECT_EQ(distinct, e.distinct);
  }
}

const std::vector<FieldDef> kFields = {
    {"CODE", core::ftText, 8},    {"AMOUNT", core::ftFloat, 20, 2}, {"WHOLE", core::ftInteger, 20},
    {"DMY", core::ftDateDMY, 10}, {"MDY", core::ftDateMDY, 10},     {"YMD", core::ftDateYMD, 10}};

TEST(CodebookCount, NumbersAndDatesOfEveryShapeAsTheGeneralRulesReadThem) {
  // Each row puts unusual shapes beside usual ones: decimal comma, signs,
  // negative zero, more than 15 digits, exponents, text, short and invalid dates.
  const std::vector<std::vector<std::string>> values = {
      {"A", "12.50", "7", "01/02/2003", "02/01/2003", "2003/02/01"},
      {"B", "-0.25", "-0", "29/02/2000", "02/29/2000", "2000/02/29"},
      {"C", "1,75", "+12", "29/02/2001", "02/29/2001", "2001/02/29"},
      {"D", "", "123456789012345678", "31/12/1899", "12/31/1899", "1899/12/31"},
      {"E", ".5", "1e3", "1/2/03", "1/2/03", "03/2/1"},
      {"F", "5.", "12a", "00/01/2001", "13/01/2001", "2001/13/01"},
      {"G", "123456789012345.6", "999999999999999", "01/01/0049", "01/01/0050", "0049/01/01"},
      {"H", "abc", "--1", "", "", ""},
      {"I", "0.125", "-9007199254740993", "15/06/1970", "06/15/1970", "1970/06/15"},
  };
  std::vector<Row> rows;
  for (const auto& v : values) rows.push_back({v});
  rows.push_back(
      {{"Z", "99", "99", "01/01/2020", "01/01/2020", "2020/01/01"}, true});  // deleted: not counted
  ScratchDir dir;
  const std::string path = dir.file("shapes.rec");
  WriteDataFile(path, kFields, rows);
  ExpectSameStats(path);
}

TEST(CodebookCount, ManyRecordsCountedOnTwoThreadsGiveTheSameStatistics) {
  // Enough records for the count to be shared between two threads: a field
  // of all-different values, numbers whose running mean depends on the
  // order, dates, some empty values and deleted records.
  std::vector<Row> rows;
  const int n = 210000;
  rows.reserve(n);
  char code[16], amount[32], whole[32], dmy[16], mdy[16], ymd[16];
  for (int i = 0; i < n; ++i) {
    std::snprintf(code, sizeof code, "K%07d", (i * 7919) % n);
    std::snprintf(amount, sizeof amount, i % 13 == 0 ? "" : "%d.%02d", (i * 37) % 5000 - 2500,
                  i % 100);
    std::snprintf(whole, sizeof whole, "%d", (i * 101) % 997);
    const int d = 1 + i % 28, m = 1 + i % 12, y = 1950 + i % 70;
    std::snprintf(dmy, sizeof dmy, "%02d/%02d/%04d", d, m, y);
    std::snprintf(mdy, sizeof mdy, "%02d/%02d/%04d", m, d, y);
    std::snprintf(ymd, sizeof ymd, "%04d/%02d/%02d", y, m, d);
    rows.push_back({{code, amount, whole, dmy, i % 17 == 0 ? "" : mdy, ymd}, i % 1000 == 3});
  }
  ScratchDir dir;
  const std::string path = dir.file("many.rec");
  WriteDataFile(path, kFields, rows);
  ExpectSameStats(path);
}

}  // namespace
}  // namespace quendra::reports

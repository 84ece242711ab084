/*
 * Turns the field counts gathered by CollectCodebook into a document sent piece by piece to a
 * DocumentWriter. MakeCodebookDocument writes a table about the file, then an index of fields,
 * then one section per field through WriteField. DistributionOf rebuilds the numeric or date
 * values from the distinct texts and their counts, so the records are not read a second time. It
 * sorts them, and the quartiles and histogram bins rest on that order and on the running totals of
 * the counts. The index links and the section headings meet through the same anchor text.
 */
#include "reports/codebook_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error.h"
#include "core/rec/field.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "reports/report_line_format.h"
#include "reports/report_text.h"

namespace quendra::reports {

namespace {

bool WholeNumbers(const core::TeField& f) {
  return f.Felttype == core::ftInteger || f.Felttype == core::ftIdNum ||
         (f.Felttype == core::ftFloat && f.FNumDecimals == 0) || core::IsDateType(f.Felttype);
}

// The value of the `k`-th (0-based) of the sorted values given with counts.
double OrderStatistic(const std::vector<std::pair<double, std::int64_t>>& values,
                      const std::vector<std::int64_t>& cumulative, std::int64_t k) {
  // The first running total above k belongs to the value that covers position k. With 3 counted
  // twice and 7 once the totals are 2, 3: k = 1 gives 3, and k = 2 gives 7. k must be below the
  // last total, or the iterator is the end and the read goes past the values.
  const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), k);
  return values[static_cast<std::size_t>(it - cumulative.begin())].first;
}

double Quantile(const std::vector<std::pair<double, std::int64_t>>& values,
                const std::vector<std::int64_t>& cumulative, std::int64_t n, double p) {
  // The position may fall between two values. For 1, 2, 3, 4 and p = 0.25, h is 0.75, so lo is 0
  // and the result is 1 + 0.75 * (2 - 1) = 1.75.
  const double h = static_cast<double>(n - 1) * p;
  const auto lo = static_cast<std::int64_t>(std::floor(h));
  const double a = OrderStatistic(values, cumulative, lo);
  // The last value has no successor to interpolate with; this also covers n = 1.
  if (lo + 1 >= n) return a;
  return a + (h - static_cast<double>(lo)) * (OrderStatistic(values, cumulative, lo + 1) - a);
}

// Bins of a round width (1, 2 or 5 times a power of ten; whole for whole
// numbers and dates), about as many as Sturges' rule gives.
render::Histogram BinsOf(const core::TeField& f, const std::vector<std::pair<double, std::int64_t>>& values,
                         std::int64_t n) {
  render::Histogram h;
  const double lo = values.front().first, hi = values.back().first;
  // 100 values give ceil(6.64) + 1 = 8 wanted bins. The clamp keeps very small and very large
  // counts between 5 and 20.
  const double wanted = std::clamp(std::ceil(std::log2(static_cast<double>(n))) + 1, 5.0, 20.0);
  double width = 1;
  // When all values are equal the width stays 1, since a range of 0 would have no logarithm.
  if (hi > lo) {
    const double raw = (hi - lo) / wanted;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // Rounds the raw width up to the next round one. Values from 3 to 50 with 8 bins wanted give
    // raw 5.875, magnitude 1, and so a width of 10.
    width = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
  }
  const bool whole = WholeNumbers(f);
  // Whole numbers would leave gaps between bins narrower than 1, so a width of 0.2 becomes 1.
  if (whole) width = std::max(1.0, std::round(width));
  // Starting at a multiple of the width puts the edges on round numbers: 3 to 50 in tens starts at
  // 0 and needs 6 bins, the last from 50 to 60.
  const double start = std::floor(lo / width) * width;
  const auto bins = static_cast<std::size_t>(std::floor((hi - start) / width)) + 1;
  // Runs to `bins` inclusive, because there is one edge more than there are bins.
  for (std::size_t i = 0; i <= bins; ++i) h.edges.push_back(start + width * static_cast<double>(i));
  h.counts.assign(bins, 0);
  for (const auto& [x, count] : values) {
    auto bin = static_cast<std::size_t>(std::floor((x - start) / width));
    h.counts[std::min(bin, bins - 1)] += count;
  }
  // Enough decimals to tell neighbouring edges apart: a width of 0.5 gives 1, 0.02 gives 2, and 10
  // gives 0.
  h.decimals = whole ? 0 : std::clamp(static_cast<int>(std::ceil(-std::log10(width))), 0, 6);
  if (core::IsDateType(f.Felttype))
    for (double e : h.edges) h.edgeTexts.push_back(core::DateValueToText(f.Felttype, e));
  return h;
}

std::string Percent(std::int64_t part, std::int64_t whole) {
  // With no records used the share is shown as 0 instead of dividing by zero.
  return render::FormatNumber(whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0, 1);
}

std::string TypeName(const core::TeField& f) {
  if (f.Felttype == core::ftFloat && f.FNumDecimals > 0)
    return core::FieldTypeName(core::ftInteger) + " (" + std::to_string(f.FNumDecimals) + " decimals)";
  return core::FieldTypeName(f.Felttype);
}

// Takes the 0-based index, so the first field gets "field-1". Index table and headings must both
// use this function, or the links lead nowhere.
std::string Anchor(std::size_t i) { return "field-" + std::to_string(i + 1); }

// The value as shown, a date or a number with the field's decimals.
std::string ValueText(const core::TeField& f, double v) {
  // A quartile may lie halfway between two days, so it is rounded to a whole day before it becomes
  // a date.
  if (core::IsDateType(f.Felttype)) return core::DateValueToText(f.Felttype, std::round(v));
  // A quartile between two whole numbers keeps its fraction.
  if (WholeNumbers(f)) return render::FormatNumber(v, v == std::floor(v) ? 0 : 2);
  return render::FormatNumber(v, f.FNumDecimals);
}

void WriteField(render::DocumentWriter& out, const core::TDatafileInfo& df, const core::TeField& f,
                const CodebookFieldStats& s, std::size_t index, std::int64_t used, bool checksApplied) {
  out.beginSection();
  const std::string name = core::Trim(f.FName), label = core::Trim(f.FVariableLabel);
  // Byte 0x96 is the en dash in Windows-1252. The space after it also ends the hex escape; a hex
  // digit there would be read as part of it.
  out.heading(2, label.empty() ? name : name + " \x96 " + label, Anchor(index));

  render::Table facts;
  auto fact = [&facts](const char* what, std::string value) { facts.rows.push_back({{what}, {std::move(value)}}); };
  fact("Type", TypeName(f));
  // Null when the checks are not applied, so such a field is treated below as unlabelled.
  const core::ValueLabelSet* labels = checksApplied ? f.FValueLabelRec.get() : nullptr;
  if (labels) fact("Value labels", LabelSetName(*labels));
  if (checksApplied && !f.FLegal.empty()) fact("Range/legal", f.FLegal);
  if (checksApplied && !f.FJumps.empty()) fact("Jumps", f.FJumps);
  std::string missing = std::to_string(s.missing) + " of " + std::to_string(used) + " (" + Percent(s.missing, used) + " %)";
  fact("Empty or unreadable", missing);
  // Hits 0 to 2 belong to the file's global missing values and 3 to 5 to the field's own, so hit 4
  // is described by FMissingValues[1].
  for (int i = 0; i < 6; ++i)
    if (s.missingHits[i] > 0)
      fact(i < 3 ? "Global missing value" : "Missing value",
           core::Trim(i < 3 ? df.GlobalMissing[static_cast<std::size_t>(i)]
                            : f.FMissingValues[static_cast<std::size_t>(i - 3)]) +
               ": " + std::to_string(s.missingHits[i]));
  // Includes the "." entry for empty values and any declared missing values that occurred.
  fact("Distinct values", std::to_string(s.distinct.size()));
  out.table(facts);

  const bool number = core::IsNumericType(f.Felttype);
  const std::optional<ValueDistribution> d =
      (number || core::IsDateType(f.Felttype)) ? DistributionOf(f, s) : std::nullopt;
  if (d && !labels) {
    render::Table summary;
    summary.caption = "Distribution";
    summary.header = {"Values", "Minimum", "1st quartile", "Median", "3rd quartile", "Maximum"};
    summary.rows.push_back({{std::to_string(d->n), true}, {ValueText(f, d->minimum), true}, {ValueText(f, d->q1), true},
                            {ValueText(f, d->median), true}, {ValueText(f, d->q3), true},
                            {ValueText(f, d->maximum), true}});
    if (number && s.numbers > 0) {
      summary.header.insert(summary.header.end(), {"Mean", "Std. dev."});
      // Divides by n, not n - 1: for 2 and 4 the squared deviations sum to 2 and the result is 1.
      // The lower bound of 0 keeps a rounding error from giving the root of a negative number.
      const double sd = std::sqrt(std::max(0.0, s.m2 / static_cast<double>(s.numbers)));
      summary.rows[0].emplace_back(render::FormatNumber(s.mean, 4), true);
      summary.rows[0].emplace_back(render::FormatNumber(sd, 4), true);
    }
    out.table(summary);
  }

  // At most one picture per field: the frequency chart comes first, then the histogram, then the
  // list of texts.
  if (CodebookTabulates(f, s, checksApplied)) {
    render::BarChart chart;
    chart.title = "Frequencies of " + name;
    chart.percent = true;
    for (const CodebookFrequency& row : CodebookFrequencies(f, s, checksApplied)) {
      chart.labels.push_back(row.label.empty() ? row.value : row.value + "  " + row.label);
      chart.values.push_back(static_cast<double>(row.count));
    }
    out.barChart(chart);
  } else if (d && !labels) {
    render::Histogram h = d->histogram;
    h.title = "Histogram of " + name;
    out.histogram(h);
  } else if (!number && !core::IsDateType(f.Felttype) && s.distinct.size() > 0) {
    // The most frequent texts, most frequent first (ties in stored order).
    std::vector<const DistinctCounter::Entry*> top;
    // The pointers lead into the counter's own vector, so nothing may be added to it while they
    // are in use.
    for (const auto& e : s.distinct.entries()) top.push_back(&e);
    const std::size_t shown = std::min<std::size_t>(top.size(), 10);
    std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(shown), top.end(),
                      [](const auto* a, const auto* b) { return a->count > b->count; });
    render::Table t;
    t.caption = "Most frequent values";
    t.header = {"Value", "Count", "%"};
    for (std::size_t i = 0; i < shown; ++i)
      t.rows.push_back({{std::string(s.distinct.text(*top[i]))},
                        {std::to_string(top[i]->count), true},
                        {Percent(top[i]->count, used), true}});
    out.table(t);
  }
  out.endSection();
}

}  // namespace

std::optional<ValueDistribution> DistributionOf(const core::TeField& f, const CodebookFieldStats& s) {
  const bool number = core::IsNumericType(f.Felttype);
  std::vector<std::pair<double, std::int64_t>> values;
  for (const auto& e : s.distinct.entries()) {
    const std::string text(s.distinct.text(e));
    if (text == ".") continue;
    double x = 0;
    if (number) {
      // An unreadable number raises CoreError; that text is left out and the others still count.
      try {
        x = core::TextToFloat(text);
      } catch (const core::CoreError&) {
        continue;
      }
    } else if (!core::ReadDateDay(text, f.Felttype, x)) {
      continue;
    }
    // Declared missing values are no values, as in the mean.
    bool missing = false;
    // Comparing numbers as well as texts catches other spellings: "09" differs from the code "9"
    // as text but equals it as a number. Unset codes have an empty text and are passed over.
    for (int i = 0; i < 6 && !missing; ++i)
      missing = !s.codeTexts[i].empty() && (text == s.codeTexts[i] || (s.codeIsNumber[i] && x == s.codeNumbers[i]));
    if (!missing) values.emplace_back(x, e.count);
  }
  // The first and last value are read below, so an empty list has to end here.
  if (values.empty()) return std::nullopt;
  // Different spellings of one number, such as "1" and "01", stay separate pairs but end up side
  // by side, which the running totals allow.
  std::sort(values.begin(), values.end());
  ValueDistribution d;
  std::vector<std::int64_t> cumulative;
  cumulative.reserve(values.size());
  // Adds up n and stores each step: counts 2, 3, 1 give totals 2, 5, 6 and n = 6.
  for (const auto& v : values) cumulative.push_back(d.n += v.second);
  d.minimum = values.front().first;
  d.maximum = values.back().first;
  d.q1 = Quantile(values, cumulative, d.n, 0.25);
  d.median = Quantile(values, cumulative, d.n, 0.5);
  d.q3 = Quantile(values, cumulative, d.n, 0.75);
  d.histogram = BinsOf(f, values, d.n);
  return d;
}

bool MakeCodebookDocument(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options,
                          render::DocumentWriter& out) {
  std::optional<CodebookData> data = CollectCodebook(ui, df, options);
  // Returns before anything is written to `out`.
  if (!data) return false;
  out.begin("Codebook of " + df.RecFileName);
  out.paragraph("Report generated " + ReportTime(core::Now()));

  render::Table about;
  auto fact = [&about](const std::string& what, std::string value) {
    about.rows.push_back({{what}, {std::move(value)}});
  };
  fact("Data file", df.RecFileName);
  fact("File label", df.FileLabel.empty() ? core::GetText(20604) : df.FileLabel);
  fact("File date", FileTimeText(df.RecFileName));
  fact("Checks applied", !data->checksApplied     ? std::string("Check file contains errors and is not applied")
                         : data->checkFileFound ? "Yes (last revision " + FileTimeText(df.ChkFileName) + ")"
                                                : std::string("No"));
  fact("Fields", std::to_string(df.NumFields) +
                     (static_cast<int>(data->fields.size()) < df.NumFields
                          ? " (" + std::to_string(data->fields.size()) + " shown)"
                          : std::string()));
  fact("Records", std::to_string(df.NumRecords));
  if (data->from != 1 || data->to != df.NumRecords)
    fact("Included records", std::to_string(data->from) + " - " + std::to_string(data->to));
  // Whatever lies in the range but was not used counts as deleted: records 11 to 20 with 8 used
  // give 2.
  fact("Deleted records", std::to_string(static_cast<std::int64_t>(data->to - data->from + 1) - data->used));
  fact("Used in codebook", std::to_string(data->used));
  out.table(about);

  render::Table index;
  index.caption = "Fields";
  index.header = {"No.", "Name", "Label", "Type", "Empty", "Distinct"};
  for (std::size_t i = 0; i < data->fields.size(); ++i) {
    const core::TeField& f = *data->fields[i];
    const CodebookFieldStats& s = data->stats[i];
    index.rows.push_back({{std::to_string(i + 1), true, Anchor(i)},
                          {core::Trim(f.FName), false, Anchor(i)},
                          {core::Trim(f.FVariableLabel)},
                          {TypeName(f)},
                          {std::to_string(s.missing), true},
                          {std::to_string(s.distinct.size()), true}});
  }
  out.table(index);

  ui.progressBegin("Creating codebook", static_cast<long long>(data->fields.size()));
  for (std::size_t i = 0; i < data->fields.size(); ++i) {
    ui.progressStep(static_cast<long long>(i + 1), "Writing field no. " + std::to_string(i + 1) + " of " +
                                                       std::to_string(data->fields.size()));
    // The question comes up only after a cancel request, and any answer but Yes goes on with this
    // field. On Yes the progress display is closed first; the sections sent so far are not taken
    // back here.
    if (ui.cancelRequested() && core::WarningYesNo(ui, "Abort codebook?") == core::mbYes) {
      ui.progressEnd();
      return false;
    }
    WriteField(out, df, *data->fields[i], data->stats[i], i, data->used, data->checksApplied);
  }
  ui.progressEnd();
  return true;
}

}  // namespace quendra::reports

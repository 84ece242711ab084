#pragma once
// The codebook as a document (a web page or a PDF): a summary of the file and
// a linked table of its fields, then per field its facts and, by kind, a
// frequency chart (labelled fields and fields of few values), a histogram
// with quartiles, mean and spread (numbers and dates), or the most frequent
// texts. The figures come from the same count as the text codebook.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"
#include "reports/codebook.h"
#include "reports/render/document.h"

namespace quendra::reports {

// The distribution of a number or date field's values: those that could be
// read and are no declared missing value, from the distinct values counted.
struct ValueDistribution {
  std::int64_t n = 0;
  double minimum = 0, q1 = 0, median = 0, q3 = 0, maximum = 0;
  render::Histogram histogram;  // bins of a round width; dates are labelled as dates
};
// Quartiles by linear interpolation between order statistics (as most
// statistics programs compute them by default). nullopt when no value counts.
std::optional<ValueDistribution> DistributionOf(const core::TeField& field, const CodebookFieldStats& stats);

// Writes the codebook of `df` for `options` to `out` (from begin on, not
// finish). False when stopped, after the reason was shown.
bool MakeCodebookDocument(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options,
                          render::DocumentWriter& out);

}  // namespace quendra::reports

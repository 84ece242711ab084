#pragma once
// The codebook: a data file described field by field together with
// statistics over its records (missing values, range, distinct values, a
// frequency table or examples, mean and standard deviation).

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/datafile.h"
#include "core/interaction.h"
#include "docs/structure_report.h"
#include "exchange/export_options.h"

namespace quendra::docs {

// What the codebook counts of one field over the records used.
struct CodebookFieldStats {
  std::int64_t missing = 0;  // empty values and numbers that cannot be read
  double minimum = 1.7e308, maximum = -1.7e308;
  std::int64_t numbers = 0;  // numeric values read (mean and spread over these)
  double mean = 0, m2 = 0;   // running mean and sum of squared deviations
  std::unordered_map<std::string, std::int64_t> distinct;  // trimmed value ("." for empty) -> count
  std::int64_t missingHits[6] = {};  // the three global, then the field's three missing values
  std::vector<std::string> examples;  // first five non-empty text values
};

// Adds the trimmed stored value `value` of `field` to `stats`.
void AddCodebookValue(const core::TDatafileInfo& df, const core::TeField& field, const std::string& value,
                      CodebookFieldStats& stats);

// The lines describing one field (title, type, labels, checks, statistics,
// then an empty line). `checksApplied` is false when the check file had errors.
std::vector<std::string> CodebookFieldLines(const core::TDatafileInfo& df, const core::TeField& field,
                                            const CodebookFieldStats& stats, std::int64_t used,
                                            bool allChecks, bool checksApplied);

// Makes the codebook of the open data file `df` (opened with its password
// when it has encrypted fields) for `options.fields` over the range of
// `options` (deleted records left out), with all checks when
// `options.codebookAllChecks`. Applies the check file first; when it has
// errors, asks whether to go on without checks and labels (No: nothing).
// A cancel at a progress step asks "Abort codebook?". Caption "Codebook based on %s".
Report MakeCodebook(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options);

}  // namespace quendra::docs

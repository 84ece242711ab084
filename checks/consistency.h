#pragma once
// The consistency check: every record of a data file tested against the
// named conditions of a CONSISTENCYBLOCK, with a report of the records that
// fail. The data file is only read.

#include <cstdint>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

// One consistency check.
struct TAssert {
  std::string Name;        // at most 40 characters
  std::string Expression;  // "(" + condition with single quotes + ")", or a built-in test
  std::string CondText;    // the condition as written (at most 200 characters)
  std::int32_t FailureCount = 0;
  std::string FailureList;  // identifications of the failing records, ", "-separated
};

struct ConsistencyBlock {
  bool ok = false;
  std::vector<TAssert> checks;  // what was read, also after an error
  int reportField = -1;         // field number named by REPORT, or -1
  std::string error;            // the message when !ok
};

// Reads the first CONSISTENCYBLOCK of `fileName` (CHECK name condition,
// REPORT field, up to END). Errors: 22844 no block, 22846 unknown REPORT
// field, 22848 CHECK without name, 22850 CHECK without condition; the file
// cannot be read: 22104.
ConsistencyBlock ReadConsistencyBlock(const std::string& fileName, const core::TDatafileInfo& df);

// The failure list (or 23336) broken into lines of at most 60 characters,
// each after the last blank or comma at or before the 60th character.
std::vector<std::string> WrapReportText(const std::string& text, std::size_t width = 60);

struct ConsistencyRequest {
  std::string recFileName;
  std::string checksFileName;
};

enum class ConsistencyStatus {
  Reported,   // `report` holds the report
  Cancelled,  // the user stopped the run (23320)
  Failed,     // a message was shown; no report
};

struct ConsistencyResult {
  ConsistencyStatus status = ConsistencyStatus::Failed;
  std::string report;         // lines joined with CR LF
  long long failingRecords = 0;  // records that failed at least one check
  int failedChecks = 0;          // checks with at least one failure
};

// Opens the data file (asking for the password of encrypted fields), applies
// its own check file (for the built-in tests CHECKRANGE, CHECKLEGAL,
// CHECKRANGELEGAL, CHECKMUSTENTER), reads the block and tests every record.
// Every expression is read once per run. Messages: 22114, 22334, 20800 +
// 23306, 23308, 23312, 23314, 23316 (+ 23318), 23320.
ConsistencyResult RunConsistencyCheck(core::Interaction& ui, const ConsistencyRequest& request);

}  // namespace quendra::checks

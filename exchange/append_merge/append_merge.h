#pragma once
// Append and merge: two data files A and B combined into a new data file C
// with a check file holding the value labels of both and a notes file with
// a summary of the run.
//
// Append: A's records, then B's. Merge: each record of A joined with the
// record of B that has the same key (up to three key fields).
// C is written under a work name and renamed into place only when complete:
// a refused field, a duplicate key, a cancelled run or a disk error leaves
// an existing file of C's name as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/interaction.h"

namespace quendra::exchange {

struct AppendMergeRequest {
  std::string fileA, fileB, fileC;
  bool merge = false;
  bool appendAllFields = false;   // append: also the fields only B has
  bool mergeAllRecords = false;   // merge: also the records of B without partner in A
  bool commonFromB = false;       // merge: common non-key fields from B
  std::vector<std::string> keyFields;  // merge: 1 to 3 field names
  // The label of C; nullopt: asked for.
  std::optional<std::string> label;
};

enum class AppendMergeStatus { Done, Cancelled, Failed };

struct AppendMergeResult {
  AppendMergeStatus status = AppendMergeStatus::Failed;
  std::int32_t records = 0;  // records written to C
  std::int32_t fields = 0;   // data fields of C
  std::string summary;       // the summary, lines ended by CR LF
  std::string notesFile;
  std::string checkFile;     // C's check file, empty when none was written
};

// Runs append or merge. Every failure is shown through `ui` before Failed is
// returned; on success the summary is written to C's notes file and shown.
AppendMergeResult AppendMergeFiles(core::Interaction& ui, const AppendMergeRequest& request);

// The names of the fields of A that B also has (trimmed, any letter case),
// ftQuestion fields excluded: the key fields a merge may use.
std::vector<std::string> CommonFieldNames(const std::string& fileA, const std::string& fileB,
                                          core::Interaction& ui);

}  // namespace quendra::exchange

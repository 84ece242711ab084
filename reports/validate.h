#pragma once
// Double data entry: compares two data files keyed from the same forms,
// record by record and field by field, and writes a report of every
// difference. Records are paired by up to three key fields or by their order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "reports/report_sink.h"

namespace quendra::reports {

constexpr int kMaxValidateKeys = 3;

struct ValidateOptions {
  bool ignoreDeleted = true;          // deleted records take no part
  bool ignoreText = false;            // text fields (in both files) are not compared
  bool ignoreCase = false;            // values (and keys) are upper-cased before comparing
  bool reportTypeDifferences = false; // list common fields whose types differ
  bool ignoreMissingInFile2 = false;  // records of file 1 without a partner are not reported
  std::vector<std::string> keyFields; // at most three names of common fields; empty: by order
};

// A field that may serve as a key: a field of file 1, in its order, that file 2 has too.
struct KeyCandidate {
  std::string name;   // trimmed, as file 1 spells it
  std::string label;  // file 1's variable label
  bool keyInBoth = false;
};

// Both data files opened read-only with their check files applied, ready for
// choosing keys and options. Closing it closes both files.
class ValidateSession {
 public:
  // Opens the pair. Shows the reason and returns null when the open-files
  // limit is reached, a file cannot be opened (or its password is not given),
  // a file has no records, or a check file has errors.
  static std::unique_ptr<ValidateSession> Open(core::Interaction& ui, const std::string& file1,
                                               const std::string& file2);
  ~ValidateSession();

  const core::TDatafileInfo& file(int which) const { return *files_[which]; }
  core::TDatafileInfo& file(int which) { return *files_[which]; }
  std::vector<KeyCandidate> keyCandidates() const;

 private:
  ValidateSession() = default;
  std::unique_ptr<core::TDatafileInfo> files_[2];
};

struct ValidateResult {
  enum class Status { Done, Cancelled, Failed };
  Status status = Status::Failed;
  std::vector<std::string> lines;  // the report, Windows-1252, one entry a line (when it is collected)
  std::int64_t missingIn1 = 0, missingIn2 = 0;  // reported missing partners
  std::int64_t commonRecords = 0, recordsWithDifferences = 0, fieldDifferences = 0;
  int fieldsPerRecord = 0;
  bool differ() const { return missingIn1 + missingIn2 + fieldDifferences > 0; }
};

// What a picture of the validation needs besides the text, told as it is
// found: the first pass tells each difference by record and field, then the
// counts; the second pass tells each difference with its values (in the
// order of the text report). Nothing is kept for it.
class ValidateObserver {
 public:
  virtual ~ValidateObserver() = default;
  // The common fields compared, in data file order, and the key fields' names.
  virtual void fields(const std::vector<std::string>& names, const std::vector<std::string>& keys) = 0;
  // First pass: field `field` (an index into the names) of record `record1`
  // of file 1 differs from its partner.
  virtual void differs(std::int32_t record1, std::size_t field) = 0;
  // Between the passes: the counts, which the text report summarises.
  virtual void counted(const ValidateResult& result) = 0;
  // Second pass: the values of a difference (trimmed, upper-cased when case
  // is ignored); `key` the key fields' values joined by ", " (empty without keys).
  virtual void difference(std::int32_t record1, std::int32_t record2, std::string_view key, std::size_t field,
                          std::string_view value1, std::string_view value2) = 0;
  // Second pass: a record of file `which` (1 or 2) without a partner.
  virtual void unpaired(int which, std::int32_t record, std::string_view key) = 0;
};

// Compares the pair. Failed (after a message) for a key field that is not a
// common field, more than three keys, no common field, a duplicate key in
// either file, or a read error; Cancelled when the user stops it at a
// progress step. Deleted records that are ignored have no key, so they are
// never taken for duplicates.
//
// The report goes to `report` line by line as it is written (the pairs are
// compared once to count, then the records with something to report are read
// again), so memory does not grow with the number of differences. A failure or
// a cancel before the report starts writes nothing; one during the writing
// leaves the lines written so far.
ValidateResult ValidateDuplicateFiles(core::Interaction& ui, ValidateSession& session,
                                      const ValidateOptions& options, ReportSink& report,
                                      ValidateObserver* observer = nullptr);
// The same with the report collected in `lines` (empty unless Done).
ValidateResult ValidateDuplicateFiles(core::Interaction& ui, ValidateSession& session,
                                      const ValidateOptions& options);

}  // namespace quendra::reports

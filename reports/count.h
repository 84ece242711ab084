#pragma once
// Count records by field: for every distinct value of one field, how many
// records of each of up to ten data files hold it.

#include <string>
#include <vector>

#include "core/interaction.h"

namespace quendra::reports {

constexpr int kMaxCountFiles = 10;

// The files chosen for counting, as the count dialog keeps them: at most ten
// slots, each file once (names compared without regard to letter case), and
// the field names every listed file has.
class CountFileList {
 public:
  // Adds comma-separated names. A name without extension gets ".rec"; other
  // extensions, missing files and files that cannot be opened are left out
  // with a message each. Refuses the whole entry (message, false) when the
  // list would then hold more than ten files.
  bool add(core::Interaction& ui, const std::string& names);
  void remove(const std::vector<int>& positions);
  const std::vector<std::string>& files() const { return files_; }
  // Field names (upper-case, trimmed) of the first file that every listed file
  // has, in the first file's order; question fields are left out.
  const std::vector<std::string>& commonFields() const { return common_; }

 private:
  void rebuild();
  std::vector<std::string> files_;
  std::vector<std::vector<std::string>> fields_;
  std::vector<std::string> common_;
};

struct CountResult {
  enum class Status { Done, Failed };
  Status status = Status::Failed;
  std::vector<std::string> lines;  // the report, Windows-1252
  int distinctValues = 0;
};

// Counts `field` in every file (all records, deleted ones included) and
// writes the table. A file that cannot be opened or has no records is named
// so in the report and skipped. Failed (after a message) when no file is given.
// Encrypted values are read only when `field` is an encrypted field (the
// password is asked then).
CountResult CountRecordsByField(core::Interaction& ui, const std::vector<std::string>& files,
                                const std::string& field);

}  // namespace quendra::reports

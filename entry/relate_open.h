#pragma once
// Opening the related data files of a data file whose check file holds
// RELATE commands: every file the RELATEs lead to, level by level, each with
// its check file and index. The set is checked while it opens: a missing
// file, a file that relates back to one above it, a child without the key
// field, a child open elsewhere. Any failure closes what was opened.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::entry {

struct RelatedFile {
  std::string path;
  int parent = 0;          // 0 the top file, n the n-th file of this list + 1
  int registryIndex = -1;  // index in the relation registry
  std::unique_ptr<core::TDatafileInfo> df;
};

struct RelatedFilesResult {
  bool ok = false;
  std::vector<RelatedFile> files;  // in opening order (breadth first, reading order)
  // A related file's check file had errors (the report for the check-error dialog).
  bool checkErrors = false;
  std::string checkErrorText;
  std::string checkFileName;
};

// True when the data file has RELATE links.
bool HasRelatedFiles(const core::TDatafileInfo& df);

// Opens the files related to `top`. `openElsewhere(path)` tells whether this
// program holds that data file open already (in another window). Every
// failure is shown through `ui`, naming the file, and nothing stays open.
RelatedFilesResult OpenRelatedFiles(core::Interaction& ui, core::TDatafileInfo& top,
                                    const std::function<bool(const std::string&)>& openElsewhere = {});

}  // namespace quendra::entry

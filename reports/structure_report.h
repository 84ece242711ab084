#pragma once
// The structure listing of a data file ("File Structure"): file facts, then
// a table of every field with its label, type, width, checks and value labels.

#include <cstdint>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::reports {

namespace render {
class DocumentWriter;
}

// What the listing says about the files, besides the fields.
struct StructureFacts {
  std::int64_t fileSize = 0;
  std::string fileTime;            // last change of the data file, as ReportTime gives it
  std::int64_t recordCount = 0;    // -1: the records cannot be counted
  bool checkFileFound = false;
  bool checkFileErrors = false;    // then the check columns are left empty
  std::string checkFileTime;
};

// The lines of the listing for `df` (fields, keys and check settings as the
// check file left them).
std::vector<std::string> StructureListing(const core::TDatafileInfo& df, const StructureFacts& facts);

// A report ready to be shown: its caption and text (lines ended by CR LF).
struct Report {
  bool ok = false;  // false: a failure was shown, nothing to show
  std::string caption;
  std::string text;
};

// Opens the data file at `path` (without asking for its password: no value
// is read), applies its check file when there is one, and makes the listing.
// Failures to open are shown through `ui`. Caption: 25760 with the full name.
Report DataFileStructure(core::Interaction& ui, const std::string& path);

// The listing as a document (the file facts, then one table row a field with
// its whole label, checks and value labels), for a web page or a PDF. Does
// not call `out.finish()`.
void WriteStructureDocument(const core::TDatafileInfo& df, const StructureFacts& facts,
                            render::DocumentWriter& out);
// Opens `path` as DataFileStructure does and writes its listing to `out`;
// false after a message when it cannot be opened.
bool DataFileStructureDocument(core::Interaction& ui, const std::string& path, render::DocumentWriter& out);

}  // namespace quendra::reports

#pragma once
// The check writer: produces check file text from what the reader put into a
// data file (field settings, label sets, keys, command lists, top comments).
// It is the reader's counterpart: text it writes reads back into the same
// settings, and writing that again gives the same bytes.

#include <string>
#include <vector>

#include "checks/check_cmd.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

// The lines of the whole check file: top comments, LABELBLOCK, CONSISTENCYBLOCK,
// RECODEBLOCK, BEFORE/AFTER FILE, BEFORE/AFTER RECORD, then one block for every
// field with checks, in field order. Each block is followed by an empty line.
std::vector<std::string> WriteCheckText(const core::TDatafileInfo& df);

// The same as one text, every line ended by CR LF (the file's bytes).
std::string CheckFileText(const core::TDatafileInfo& df);

// The block of one field ("NAME", its settings, "END"), each line indented by
// `indent` spaces, followed by an empty line. Written even when the field has
// no checks (then just the name and END).
void WriteFieldBlock(const core::TDatafileInfo& df, const core::TeField& field, int indent,
                     std::vector<std::string>& out);

// The commands of a command list, one per line (IF over several), at `indent`.
void WriteCommands(const core::TDatafileInfo& df, const CommandList& list, int indent,
                   std::vector<std::string>& out);

// A label set as "LABEL name", its entries and "END" at `indent`. A trailing
// library marker ("\xA4") is left off the name.
void WriteLabelBlock(const core::ValueLabelSet& set, int indent, std::vector<std::string>& out);

// True when the field has any setting the writer puts in a field block.
bool FieldHasChecks(const core::TeField& field);

// The library marker appended to the names of label library sets.
inline constexpr char kLibraryMarker = '\xA4';

// Joins lines with CR LF after each.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace quendra::checks

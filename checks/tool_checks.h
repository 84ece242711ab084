#pragma once
// The parts of the data file tools that need the check reader: whether a
// check file can follow a rename, and rebuilding the index from the KEYs of
// the check file.

#include <string>

#include <optional>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/tools/compress.h"

namespace quendra::checks {

struct RenameCheckChoice {
  bool proceed = false;     // false: the user cancelled (23820)
  std::string chkFileName;  // the check file to adapt, "" for none
};

// Reads the check file beside the data file when there is one. A check file
// with errors is left alone after the user agrees to 23820 (OK and Cancel).
RenameCheckChoice ChooseCheckFileForRename(core::Interaction& ui, core::TDatafileInfo& df);

// Learns the keys from the check file of df (opened) and builds its index.
// Shows 21110, 20800 or 21104 (each followed by 21102), 21108 when the index
// cannot be written, 21106 on success.
bool RebuildIndex(core::Interaction& ui, core::TDatafileInfo& df);

// The widest value the checks of df (as read) name for each field: missing
// values, range limits, legal values, jump values and the codes of its value
// labels (also those of COMMENT LEGAL commands in its entry blocks).
std::vector<core::NamedWidth> NamedCheckWidths(const core::TDatafileInfo& df);

// Reads the check file beside df (opened) and gives NamedCheckWidths. A
// check file with errors warns with 23614 and 23610 (OK goes on with what was
// read, Cancel gives nullopt). No check file: nothing is named.
std::optional<std::vector<core::NamedWidth>> CheckFileWidths(core::Interaction& ui, core::TDatafileInfo& df);

// Compress that keeps every field wide enough for the values its check file
// names, so the check file still reads without errors afterwards.
core::CompressResult CompressKeepingCheckValues(core::Interaction& ui, const std::string& recFileName);

}  // namespace quendra::checks

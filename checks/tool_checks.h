#pragma once
// The parts of the data file tools that need the check reader: whether a
// check file can follow a rename, and rebuilding the index from the KEYs of
// the check file.

#include <string>

#include "core/datafile.h"
#include "core/interaction.h"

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

}  // namespace quendra::checks

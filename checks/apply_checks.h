#pragma once
// Applying a data file's own check file: the step of opening a data file for
// entry (and of every tool that needs keys or labels) that reads the ".chk"
// beside the data file into its fields, keys, label sets and command lists.

#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::checks {

struct CheckLoadResult {
  bool ok = false;         // read without errors (true as well when there is no check file)
  bool found = false;      // a check file was found and read
  std::string errorText;   // the error report for the check-error dialog; empty when ok
  int errorCount = 0;
};

// Clears everything a check file put into df: the check settings of every
// field, the key slots, the value label sets and the check data.
void ClearChecks(core::TDatafileInfo& df);

// Reads df.ChkFileName into df. A file that cannot be read shows 20130 with
// the file name (error box) and gives ok false; check errors come back in
// errorText. Revise mode follows ProcessReviseMode().
CheckLoadResult LoadCheckFile(core::Interaction& ui, core::TDatafileInfo& df);

// Finds the check file beside df.RecFileName (the data file name with ".chk",
// in any letter case when the exact name is absent), sets ChkFileName and
// HasCheckFile, clears earlier checks and reads it. Keys end up in
// IndexCount, IndexFields and IndexIsUnique.
CheckLoadResult ApplyCheckFile(core::Interaction& ui, core::TDatafileInfo& df);

}  // namespace quendra::checks

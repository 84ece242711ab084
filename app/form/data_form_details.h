#pragma once
// The details box of a data form (Ctrl+Alt+F2 three times): one line per
// setting of the current field and its data file, for finding out why a
// check file does what it does.

#include <string>

#include "core/rec/datafile.h"

namespace quendra::app {

struct EntryControlState {
  std::string text;  // what the entry control shows
  bool readOnly = false;
  int maxLength = 0;
};

// The lines of the box (joined with CR) for field list position `field`.
std::string FieldDetailsText(const core::TDatafileInfo& df, int field, const EntryControlState& control,
                             const std::string& activeRelateFile = std::string());

}  // namespace quendra::app

/*
 * Turns one field, its data file's state and the entry control's state into a plain text listing.
 * Texts that may be empty or hold blanks are mostly put in quotes so their extent shows, and flags
 * become 1 or 0. Nothing is changed; the listing is a snapshot of the moment of the call.
 */
#include "app/form/data_form_details.h"

#include <vector>

namespace quendra::app {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// The position is checked before the field list is indexed, so -1 or a position past the end gives
// an empty string.
std::string FieldDetailsText(const core::TDatafileInfo& df, int field, const EntryControlState& control,
                             const std::string& activeRelateFile) {
  if (field < 0 || field >= static_cast<int>(df.FieldList.size())) return std::string();
  const core::TeField& f = *df.FieldList[static_cast<std::size_t>(field)];
  const std::vector<std::string> lines = {
      "FName=" + Quoted(f.FName),
      "Missing 1 = " + f.FMissingValues[0],
      "Missing 2 = " + f.FMissingValues[1],
      "Missing 3 = " + f.FMissingValues[2],
      "CurRecModified=" + Flag(df.CurRecModified),
      "Active relatefile=" + activeRelateFile,
      "df isInrelate=" + Flag(df.IsInRelate),
      "df isReadOnly=" + Flag(df.IsReadOnly),
      "Felttype=" + std::to_string(f.Felttype),
      "FShowLegalPickList=" + Flag(f.FShowLegalPickList),
      "FLength=" + std::to_string(f.FLength),
      "FNumDecimals=" + std::to_string(f.FNumDecimals),
      "FMustEnter=" + Flag(f.FMustEnter),
      "FRepeat=" + Flag(f.FRepeat),
      "FMin=" + Quoted(f.FMin),
      "FMax=" + Quoted(f.FMax),
      "FLegal=" + Quoted(f.FLegal),
      "FRangeDefined=" + Flag(f.FRangeDefined),
      "FJumps=" + Quoted(f.FJumps),
      "FValueLabel=" + Quoted(f.FValueLabel),
      "FQuestion=" + Quoted(f.FQuestion),
      "LastField=" + Flag(f.LastField),
      "FOriginalQuest=" + Quoted(f.FOriginalQuest),
      "FFieldText=" + Quoted(f.FFieldText),
      "Text=" + Quoted(control.text),
      "ReadOnly=" + Flag(control.readOnly),
      "FIndex=" + std::to_string(f.FIndex),
      "FConfirm=" + Flag(f.FConfirm),
      "MaxLength=" + std::to_string(control.maxLength),
  };
  std::string out;
  // The separator goes in front of each line but the first, which leaves no CR at the end: lines A
  // and B give "A\rB". This relies on the first line never being empty, which its "FName=" prefix
  // ensures.
  for (const auto& line : lines) out += (out.empty() ? "" : "\r") + line;
  return out;
}

}  // namespace quendra::app

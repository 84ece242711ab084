/*
 * Names and groups the field type codes, and clears or detects the check settings of a field. The
 * groups overlap by design of the code: a today type is also a date type, and ftIdNum counts as
 * numeric. ResetCheckProperties leaves the definition, the current value and the form's
 * FEntryField as they are.
 */
#include "core/rec/field.h"

#include "core/text/texts.h"

namespace quendra::core {

std::string FieldTypeName(int code) {
  switch (code) {
    case ftInteger: return GetText(50100);
    case ftText: return GetText(50101);
    case ftDateMDY: return GetText(50102);
    case ftUpperText: return GetText(50103);
    case ftCheckBox: return "Checkbox";
    case ftBoolean: return GetText(50105);
    // Integers and floats share one display name, so the name cannot tell the two codes apart.
    case ftFloat: return GetText(50100);
    case ftPhoneNum: return "Phonenumber";
    case ftTime: return "Time";
    case ftLocalPhone: return "Local phonenumber";
    case ftTodayMDY: return GetText(50110);
    case ftDateDMY: return GetText(50111);
    case ftIdNum: return GetText(50112);
    case ftQuestion: return GetText(50115);
    case ftTodayDMY: return GetText(50116);
    case ftSoundex: return GetText(50117);
    case ftCrypt: return GetText(50118);
    case ftDateYMD: return GetText(50119);
    case ftTodayYMD: return GetText(50120);
    default: return "Unknown type";
  }
}

bool IsNumericType(int code) { return code == ftInteger || code == ftFloat || code == ftIdNum; }

bool IsTodayType(int code) {
  return code == ftTodayMDY || code == ftTodayDMY || code == ftTodayYMD;
}

bool IsDateType(int code) {
  return code == ftDateMDY || code == ftDateDMY || code == ftDateYMD || IsTodayType(code);
}

bool IsTextType(int code) {
  return code == ftText || code == ftUpperText || code == ftSoundex || code == ftCrypt;
}

void TeField::ResetCheckProperties() {
  FMustEnter = FRepeat = FRangeDefined = FShowLegalPickList = false;
  FAutoSearch = FAutoList = FNoEnter = false;
  FIsTypeStatusBar = FTypeComments = FTypeString = FConfirm = FTopOfScreen = false;
  FMissingByCommand = false;
  FMin.clear();
  FMax.clear();
  FLegal.clear();
  FJumps.clear();
  FKeptCheckLines.clear();
  FAutoFields.clear();
  FValueLabel.clear();
  for (auto& m : FMissingValues) m.clear();
  // Gives up this field's share alone; a set that the data file also holds in ValueLabels lives
  // on.
  FValueLabelRec.reset();
  FAfterCmds.reset();
  FBeforeCmds.reset();
  FTypeLabel = nullptr;
  FIndex = 0;
  FTypeColour = 0;
  FJumpResetChar = 0;
  FTopOfScreenLines = 0;
  FTypeCommentField = -1;
}

// The range counts through FMin and FMax, not through FRangeDefined. A value label name of nothing
// but spaces counts as none, whereas the other texts count as soon as they are not empty.
bool TeField::HasChecks() const {
  auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
  bool missing = false;
  for (const auto& m : FMissingValues) missing = missing || !m.empty();
  return !FMin.empty() || !FMax.empty() || !FLegal.empty() || !FJumps.empty() ||
         !blank(FValueLabel) || FMustEnter || FRepeat || !FKeptCheckLines.empty() ||
         FAfterCmds != nullptr || FBeforeCmds != nullptr || FNoEnter || FIsTypeStatusBar ||
         FTypeComments || FIndex != 0 || FConfirm || FTopOfScreen || FAutoSearch || missing;
}

}  // namespace quendra::core

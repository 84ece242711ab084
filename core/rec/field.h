#pragma once
// One field of a data file: its definition, its check settings and its
// current value. Text members hold Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quendra::checks {
struct CommandList;  // parsed check commands, owned through shared_ptr
}

namespace quendra::core {

// Type codes are stored in data files: the numbers never change.
enum FieldType : std::uint8_t {
  ftInteger = 0,
  ftText = 1,
  ftDateMDY = 2,
  ftUpperText = 3,
  ftCheckBox = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftPhoneNum = 7,
  ftTime = 8,
  ftLocalPhone = 9,
  ftTodayMDY = 10,
  ftDateDMY = 11,
  ftIdNum = 12,
  ftQuestion = 15,
  ftTodayDMY = 16,
  ftSoundex = 17,
  ftCrypt = 18,
  ftDateYMD = 19,
  ftTodayYMD = 20,
};
constexpr int kFieldTypeCount = 21;

// Display name of a type code in the loaded language ("Unknown type" for 13, 14
// and codes out of range).
std::string FieldTypeName(int code);

bool IsNumericType(int code);  // ftInteger, ftFloat, ftIdNum
bool IsDateType(int code);     // the three date types and the three today types
bool IsTodayType(int code);
bool IsTextType(int code);     // ftText, ftUpperText, ftSoundex, ftCrypt

// Limits.
constexpr int kMaxFieldNameLength = 10;
constexpr int kMaxQuestionLength = 80;
constexpr int kMaxKeys = 20;
constexpr int kMaxFileLabelLength = 50;
constexpr int kMaxNumericLength = 18;
constexpr int kMaxIntegerLength = 4;
constexpr int kMaxTextLength = 80;
constexpr int kMaxCryptEntryLength = 60;

// A value-label set: a lower-case name and ordered (code, label) pairs.
struct ValueLabelItem {
  std::string value;  // at most 30 characters; a code beginning with "*" is a comment
  std::string label;  // at most 80 characters
};
struct ValueLabelSet {
  std::string name;
  std::vector<ValueLabelItem> items;
};

// TeField members keep their established names: the check language, the
// documentation and the exporters all speak of them by these names.
struct TeField {
  std::string FName;
  std::string FVariableLabel;
  std::uint8_t Felttype = ftInteger;
  std::uint8_t FLength = 0;
  std::uint8_t FCryptEntryLength = 0;
  std::uint8_t FNumDecimals = 0;
  std::string FQuestion;
  std::string FOriginalQuest;
  bool LastField = false;
  std::string FFieldText;
  std::int32_t FStartPos = 0;
  std::int32_t FQuestTop = 0, FQuestLeft = 0;
  std::int32_t FFieldTop = 0, FFieldLeft = 0, FFieldWidth = 0;
  std::int32_t FFieldX = 0, FFieldY = 0;
  std::int32_t FQuestX = 0, FQuestY = 0;

  // Check settings (reset by ResetCheckProperties).
  bool FMustEnter = false;
  bool FRepeat = false;
  std::string FMin, FMax;
  std::string FLegal;
  bool FRangeDefined = false;
  std::shared_ptr<ValueLabelSet> FValueLabelRec;  // shared with the data file's sets
  bool FShowLegalPickList = false;
  std::string FValueLabel;
  std::string FJumps;
  char FJumpResetChar = 0;
  bool FAutoSearch = false;
  std::string FAutoFields;
  bool FAutoList = false;
  bool FNoEnter = false;
  void* FEntryField = nullptr;  // the form's entry control; owned by the form
  std::string FKeptCheckLines;
  std::uint8_t FIndex = 0;
  bool FIsTypeStatusBar = false;
  bool FTypeComments = false;
  bool FTypeString = false;
  std::int32_t FTypeCommentField = -1;
  void* FTypeLabel = nullptr;  // owned by the form
  std::int32_t FTypeColour = 0;
  bool FConfirm = false;
  std::shared_ptr<checks::CommandList> FAfterCmds, FBeforeCmds;
  bool FTopOfScreen = false;
  std::uint8_t FTopOfScreenLines = 0;
  std::array<std::string, 3> FMissingValues;
  bool FMissingByCommand = false;

  // Clears every check setting as before a check file is applied.
  void ResetCheckProperties();
  // True when any check setting is in use.
  bool HasChecks() const;
};

}  // namespace quendra::core

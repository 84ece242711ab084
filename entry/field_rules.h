#pragma once
// The rules of one entry field that need no form: which keys a field takes,
// how a typed value is normalised for its type, and the value checks run when
// a field is left. All text is Windows-1252; "today" comes from core::Now().

#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/field.h"

namespace quendra::entry {

// Outcome of one value check. When accepted, `text` is the value to keep
// (normalised for the type); otherwise `message` is the text to show.
struct CheckResult {
  bool accepted = true;
  std::string text;
  std::string message;
};

// Keys with a meaning of their own in an entry field.
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kCtrlC = 3;
constexpr char kCtrlV = 22;

// True when the field's type accepts `ch` (backspace, Ctrl+C and Ctrl+V always;
// "-" also when the field or the file has a first missing value). Tab and
// Enter are never accepted: the form and LeaveField handle them.
bool AcceptsKey(const core::TeField& field, const core::TDatafileInfo& df, char ch);

// Floating point fields with decimals put the decimal mark in by themselves:
// true when "," must be appended to `textSoFar` before the accepted key `ch`.
bool NeedsAutoComma(const core::TeField& field, const std::string& textSoFar, char ch);

// "y", "1", "Y" give "Y"; "n", "0", "N" give "N"; anything else gives "".
std::string NormaliseBoolean(const std::string& text);

// Missing values: the field's own first code, else the file's first ("" when none).
std::string FirstMissingValue(const core::TeField& field, const core::TDatafileInfo& df);
bool HasMissingValues(const core::TeField& field, const core::TDatafileInfo& df);
// True when `text` equals one of the field's or the file's missing values.
bool IsMissingValue(const std::string& text, const core::TeField& field,
                    const core::TDatafileInfo& df);
// A text "-" becomes the first missing value (emptied when longer than the
// field); any other text is returned unchanged.
std::string SubstituteMissing(const std::string& text, const core::TeField& field,
                              const core::TDatafileInfo& df);

// Type checks. Each returns the normalised text or the message to show.
CheckResult HandleDates(const std::string& text, const core::TeField& field,
                        const core::TDatafileInfo& df);
CheckResult HandleInteger(const std::string& text);
CheckResult HandleFloat(const std::string& text, const core::TeField& field,
                        const core::TDatafileInfo& df);
// Never refuses: "-" gives the missing value, anything else its soundex code.
std::string HandleSoundex(const std::string& text, const core::TeField& field,
                          const core::TDatafileInfo& df);

// RANGE and LEGAL: true when the non-blank `text` is in range or in the list
// (numbers and dates by value; a text that is no number or date passes).
bool HandleLegal(const std::string& text, const core::TeField& field);
// COMMENT LEGAL: true when the non-blank `text` is one of the value label codes.
bool HandleCommentLegal(const std::string& text, const core::TeField& field);
// The legal-value check of a field (steps of both checks and missing values):
// accepted, or the "Illegal entry." message. `text` must be non-blank to be tested.
CheckResult CheckLegalValues(const std::string& text, const core::TeField& field,
                             const core::TDatafileInfo& df);

// The status bar hint for the field's type, with its legal values or the
// pick-list hint; "" for types without a hint.
std::string TypeHint(const core::TeField& field);

// Items of the legal-value pick list: the LEGAL items (range excluded), the
// value labels ("code  -  label", codes aligned) and the field's missing values.
std::vector<std::string> PickListItems(const core::TeField& field);
// The value an accepted pick-list item stands for: its text before "  -  ", trimmed.
std::string PickListValue(const std::string& item);

// Comma items of a LEGAL or JUMPS text; double quotes keep commas inside an item.
std::vector<std::string> SplitCommaText(const std::string& text);

}  // namespace quendra::entry

#pragma once
// Value tests and conversions shared by every reader, writer and checker:
// numbers, dates, soundex, field names, value labels and text substitution.
// All text is Windows-1252. Functions that need "today" take it from core::Now().

#include <functional>
#include <string>

#include "core/rec/datafile.h"
#include "core/rec/field.h"

namespace quendra::core {

// Text helpers.
std::string StrOfChar(char ch, int n);
std::string RightJustifyInt(long long n, int width);
std::string RightJustify(const std::string& text, int width);
std::string LeftJustify(const std::string& text, int width);
std::string FitText(const std::string& text, int width);
std::string TwoDigits(int n);
std::string Trim(const std::string& text);       // blanks and control characters at both ends
std::string UpperCase(const std::string& text);  // A-Z only, as the data files expect

// Number tests, after trimming. IsValidInteger: an optional leading "+" or
// "-" and one or more digits. IsValidFloat: empty, or an optional leading sign,
// digits and at most one decimal mark ("," or "."), with at least one digit.
bool IsValidInteger(const std::string& text);
bool IsValidFloat(const std::string& text);
// Converts with "," or "." as the decimal mark, whatever the process locale;
// blanks around the number and an exponent are allowed. Throws CoreError on
// any other text (empty, two marks, "inf", ...).
double TextToFloat(const std::string& text);

// Dates. Day numbers count from 30 December 1899 (day 0).
// Checks `text` as a date of `type` and, when valid, rewrites it in the
// canonical form of the type ("dd/mm/yyyy", "mm/dd/yyyy" or "yyyy/mm/dd").
// Only the first 10 characters count; "5/3", "0503", "311299", "5/3/03" and
// (ymd) "1203", "031203", "20031203" are accepted; a missing year is the
// current year; years 0-49 mean 2000-2049 and 50-99 mean 1950-1999. An
// invalid date leaves `text` unchanged and returns false.
bool IsValidDate(std::string& text, int type);
double DateTextToValue(const std::string& text, int type);  // 0 when invalid
// The day number of a valid date in `day`; false when invalid. Day 0 is a
// date (30 December 1899), so callers that must tell it apart use this.
bool ReadDateDay(const std::string& text, int type, double& day);
// "dd/mm/yyyy" (dmy types), "yyyy/mm/dd" (ymd types), else "mm/dd/yyyy".
std::string DateValueToText(int type, double value);
// Day number of a date of the years 1 to 9999; throws CoreError when there is no such date.
double EncodeDate(int year, int month, int day);
// The date of a day number (a time of day in the fraction is ignored).
void DecodeDate(double value, int& year, int& month, int& day);
bool IsLeapYear(int year);
int DayOfWeekISO(double date);  // Monday 1 .. Sunday 7
int WeekNumber(double date);
double Today();  // the current date as a day number
// A stored date text of `type` (any width: "dd/mm", "dd/mm/yy", "dd/mm/yyyy"
// and the other orders) as "yyyymmdd", or 8 blanks when empty or invalid.
std::string DateForExport(const std::string& text, int type, int width);
// The same date as a day number, 0 when empty or invalid.
double DateForImportExport(const std::string& text, int type, int width);

// True when `text` may stand in a field of `type`: numbers and dates by the
// tests above, upper-case text without lower-case letters, a boolean
// starting with 0, 1, N, Y, n or y; other types take any text.
bool IsCompliant(const std::string& text, int type);

// Names and labels.
// "R-163" for "Robert": the first letter of the last word, "-" and three
// digits; " -000" when the text has no letter A-Z; empty for an empty text.
std::string Soundex(const std::string& text);
// The first word of the trimmed text (tabs count as blanks), at most 10 characters.
std::string FirstWord(const std::string& text);
// True when `name` is unique among the field names of df; otherwise changes
// `name` to the next candidate (AGE -> AGE1 -> AGE2, trimmed, at most maxlen
// characters, "DUMMY1" once the number would reach 1000) and returns false.
// Callers repeat until it returns true.
bool MakeUniqueName(std::string& name, const TDatafileInfo& df, int maxlen = kMaxFieldNameLength);
// The label of a value and the value of a label: trimmed, case-sensitive,
// first match; codes starting with "*" are skipped. Empty when none or no set.
std::string ValueToLabel(const std::string& value, const ValueLabelSet* set);
std::string LabelToValue(const std::string& label, const ValueLabelSet* set);
// Removes the double quotes around quoted parts, except where the quoted part
// holds a comma or a blank.
std::string RemoveQuotes(const std::string& text);
std::string DoubleToSingleQuotes(const std::string& text);
std::string SingleToDoubleQuotes(const std::string& text);

// Replaces "@name" by the trimmed value of the field (or else defined variable,
// looked up through `variableValue`) of that name; "@@" gives "@".
// `variableValue` may be empty; it returns false when there is no such variable.
using VariableLookup =
    std::function<bool(const TDatafileInfo& df, const std::string& name, std::string& value)>;
std::string InsertFieldContents(const std::string& text, const TDatafileInfo& df,
                                const VariableLookup& variableValue = nullptr);

// True when a progress display should be refreshed at `position` of `total`.
bool IsProgressStep(long long total, long long position);

}  // namespace quendra::core

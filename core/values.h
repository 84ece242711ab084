#pragma once
// Value tests and conversions shared by every reader, writer and checker:
// numbers, dates, soundex, field names, value labels and text substitution.
// All text is Windows-1252. Functions that need "today" take it from core::Now().

#include <string>

#include "core/datafile.h"
#include "core/field.h"

namespace quendra::core {

// Text helpers.
std::string StrOfChar(char ch, int n);
std::string RightJustifyInt(long long n, int width);
std::string RightJustify(const std::string& text, int width);
std::string LeftJustify(const std::string& text, int width);
std::string FitText(const std::string& text, int width);
std::string TwoDigits(int n);
std::string Trim(const std::string& text);  // blanks and control characters at both ends
std::string UpperCase(const std::string& text);  // A-Z only, as the data files expect

// Number tests and conversion.
bool IsValidInteger(const std::string& text);
bool IsValidFloat(const std::string& text);
// Converts with "," or "." as the decimal mark. Throws CoreError on invalid text.
double TextToFloat(const std::string& text);

// Dates. Day numbers count from 30 December 1899 (day 0).
// Checks `text` as a date of `type` and, when valid, rewrites it in the
// canonical form of the type ("dd/mm/yyyy", "mm/dd/yyyy" or "yyyy/mm/dd").
bool IsValidDate(std::string& text, int type);
double DateTextToValue(const std::string& text, int type);  // 0 when invalid
std::string DateValueToText(int type, double value);
double EncodeDate(int year, int month, int day);
void DecodeDate(double value, int& year, int& month, int& day);
bool IsLeapYear(int year);
int DayOfWeekISO(double date);  // Monday 1 .. Sunday 7
int WeekNumber(double date);
double Today();  // the current date as a day number
std::string DateForExport(const std::string& text, int type, int width);        // "yyyymmdd"
double DateForImportExport(const std::string& text, int type, int width);       // 0 when invalid

bool IsCompliant(const std::string& text, int type);

// Names and labels.
std::string Soundex(const std::string& text);
std::string FirstWord(const std::string& text);
// True when `name` is unique among the field names of df; otherwise changes
// `name` to the next candidate (AGE -> AGE1 -> AGE2, trimmed, at most maxlen
// characters, "DUMMY1" once the number would reach 1000) and returns false.
// Callers repeat until it returns true.
bool MakeUniqueName(std::string& name, const TDatafileInfo& df, int maxlen = kMaxFieldNameLength);
std::string ValueToLabel(const std::string& value, const ValueLabelSet* set);
std::string LabelToValue(const std::string& label, const ValueLabelSet* set);
std::string RemoveQuotes(const std::string& text);
std::string DoubleToSingleQuotes(const std::string& text);
std::string SingleToDoubleQuotes(const std::string& text);

// Replaces "@name" by the trimmed value of the field (or else defined variable,
// looked up through `variableValue`) of that name; "@@" gives "@".
// `variableValue` may be null; it returns false when there is no such variable.
using VariableLookup = bool (*)(const TDatafileInfo& df, const std::string& name, std::string& value);
std::string InsertFieldContents(const std::string& text, const TDatafileInfo& df,
                                VariableLookup variableValue = nullptr);

// True when a progress display should be refreshed at `position` of `total`.
bool IsProgressStep(long long total, long long position);

}  // namespace quendra::core

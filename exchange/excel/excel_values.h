#pragma once
// What an Excel cell can hold, for both Excel writers (.xls and .xlsx).

#include <string>

#include "exchange/export_values.h"

namespace quendra::exchange {

// Excel keeps 15 significant digits of a number and shows no more (a cell of
// 123456789012345678 reads 123456789012345000): true when the number written
// in `text` has more, so that it must go out as text to stay as it is.
bool ExceedsExcelDigits(const std::string& text);

// The serial number Excel shows as `date`. Excel's calendar counts a
// 29 February 1900 that never was, so the days before 1 March 1900 are one
// less than our day numbers. False for dates before 1 January 1900, which
// Excel cannot show as dates.
bool ExcelSerialDate(const ExportDate& date, double& serial);

// The note of the closing message for numbers written as text.
inline constexpr const char* kExcelDigitsNote =
    "Numbers of more than 15 digits, which Excel would round, were written as text";

}  // namespace quendra::exchange

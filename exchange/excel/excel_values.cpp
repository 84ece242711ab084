/*
 * Decides how numbers and dates fit an Excel cell; no date gets serial 60, since day 60 becomes 59
 * and day 61 stays 61.
 */
#include "exchange/excel/excel_values.h"

namespace quendra::exchange {

bool ExceedsExcelDigits(const std::string& text) { return SignificantDigits(text) > 15; }

bool ExcelSerialDate(const ExportDate& date, double& serial) {
  const double day = ExportDateDay(date);  // 2 is 1 January 1900, 61 is 1 March 1900
  if (day < 2) return false;
  serial = day < 61 ? day - 1 : day;
  return true;
}

}  // namespace quendra::exchange

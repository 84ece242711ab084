#include "exchange/excel/excel_values.h"

namespace quendra::exchange {

bool ExceedsExcelDigits(const std::string& text) {
  // Zeros before the first and after the last other digit hold no precision.
  std::size_t first = std::string::npos, last = 0, digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') continue;
    ++digits;
    if (c == '0') continue;
    if (first == std::string::npos) first = digits;
    last = digits;
  }
  return first != std::string::npos && last - first + 1 > 15;
}

bool ExcelSerialDate(const ExportDate& date, double& serial) {
  const double day = ExportDateDay(date);  // 2 is 1 January 1900, 61 is 1 March 1900
  if (day < 2) return false;
  serial = day < 61 ? day - 1 : day;
  return true;
}

}  // namespace quendra::exchange

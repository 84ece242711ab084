#pragma once
// Small text helpers shared by the reports: fixed-width columns as printf
// pads them, word wrapping, report times, and joining report lines.

#include <ctime>
#include <string>
#include <vector>

#include "core/clock.h"

namespace quendra::reports {

// `text` padded with blanks to `width` on the right ("%-Ns"); never cut.
std::string PadRight(const std::string& text, int width);
// `text` padded with blanks to `width` on the left ("%Ns"); never cut.
std::string PadLeft(const std::string& text, int width);

// Splits `text` into lines of at most `width` characters: a line ends after
// the last of `breakAfter` within the first `width` characters, or after
// `width` characters when there is none.
std::vector<std::string> WrapText(const std::string& text, int width, const std::string& breakAfter);

// "d. mmm yyyy hh:mm" ("5. Mar 2024 14:05"); with `dotAfterMonth`
// "d. mmm. yyyy hh:mm", the form of the list of data.
std::string ReportTime(const core::DateTime& t, bool dotAfterMonth = false);
// The local time of a file time.
core::DateTime LocalDateTime(std::time_t t);

// The lines joined with CR LF after each, as the editor and files take them.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace quendra::reports

#pragma once
// Orders are written as Windows command lines. They are split into a program
// and its arguments here and started from that list, never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace kaskader {

// Splits a command line the way Windows programs split theirs: blanks and tabs
// separate arguments, double quotes group blanks into one argument, a
// backslash is literal unless it comes before a double quote (2n backslashes
// and a quote give n backslashes and toggle quoting; 2n+1 give n and a quote).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Removes blanks, tabs, CR and LF at both ends.
std::string Trim(std::string_view text);

// True when `text` begins with `prefix`, ignoring ASCII letter case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// True when `text` ends with `suffix`, ignoring ASCII letter case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

}  // namespace kaskader

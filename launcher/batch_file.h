#pragma once
// The batch file: one order per line, Windows-1252 bytes, CR LF line ends.
// A line may start with two option letters and "|": "WN|backup.sh --all".
#include <string>
#include <string_view>
#include <vector>

namespace kaskader {

// Window state asked for a started program (the second option letter).
enum class ShowMode { Hidden, Minimized, Normal, Maximized };

// Longest order taken after an option prefix; the rest of the line is ignored.
inline constexpr size_t kMaxOrderLength = 240;

struct BatchLine {
  bool has_prefix = false;
  bool wait = false;  // first letter "W"
  ShowMode mode = ShowMode::Normal;
  std::string order;  // Windows-1252 bytes
};

// Splits a line into its options and its order. Letters are compared in upper
// case; unknown letters mean "do not wait" and "normal window".
BatchLine ParseBatchLine(std::string_view line);

// The two letters and "|" for these options, e.g. "WH|".
std::string PrefixFor(bool wait, ShowMode mode);

// The line with its prefix replaced by (or, without one, preceded by) the
// prefix for these options.
std::string SetLinePrefix(std::string_view line, bool wait, ShowMode mode);

// Splits file bytes into lines. CR LF, a bare CR and a bare LF each end a
// line; a last line without an end is kept, a final line end adds no line.
std::vector<std::string> SplitBatchText(std::string_view bytes);

// Joins lines with CR LF, each line ended.
std::string JoinBatchText(const std::vector<std::string>& lines);

// Reads a batch file. Returns false with `error` set when it cannot be read.
bool ReadBatchFile(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Writes a batch file through a temporary file that is flushed and renamed
// over the old one, so a failed write leaves the previous file in place.
bool WriteBatchFile(const std::string& path, const std::vector<std::string>& lines,
                    std::string& error);

// Writes bytes to `path` the same safe way (used for the settings file too).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace kaskader

#pragma once
// The libraries keep text as Windows-1252 bytes. These convert at the edges:
// to UTF-8 for Qt and the terminal, and back.

#include <string>
#include <string_view>
#include <vector>

namespace quendra::core {

std::string Cp1252ToUtf8(const std::string& text);
// The same, appended to `out` (a buffer reused across many texts).
void AppendCp1252AsUtf8(std::string& out, std::string_view text);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(const std::string& text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(const std::string& text);

// A text file (questionnaire, check file) as Windows-1252 text. A file that
// starts with the UTF-8 byte-order mark, or is valid UTF-8 and holds bytes
// above 127, is read as UTF-8 and converted; any other file is taken as
// Windows-1252 as it stands. Characters that Windows-1252 cannot hold become
// '?' and their 1-based line numbers (lines end in CR LF, LF or CR) are listed
// so the reader can report them.
struct DecodedText {
  std::string text;
  bool utf8 = false;
  std::vector<int> unconvertibleLines;  // ascending, each line once
};
DecodedText DecodeTextFile(const std::string& bytes);

// Text for writing back in the encoding the file was read in: UTF-8 (no
// byte-order mark added) or Windows-1252 as it stands.
std::string EncodeTextFile(const std::string& cp1252, bool utf8);

}  // namespace quendra::core

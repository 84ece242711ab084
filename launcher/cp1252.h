#pragma once
// Batch and settings files are single-byte Windows-1252 text; the windows and
// the file system speak UTF-8. These two functions are the only crossing.
#include <string>
#include <string_view>

namespace kaskader {

// Every byte maps to one character. The five bytes Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same number, so any file survives a load and a save unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);

// Converts UTF-8 text back to Windows-1252. Returns false (and leaves `out`
// partly filled) when a character has no Windows-1252 byte or the UTF-8 is
// malformed; `bad_offset` then holds the byte offset of the first such place.
bool Utf8ToCp1252(std::string_view utf8, std::string& out, size_t* bad_offset = nullptr);

}  // namespace kaskader

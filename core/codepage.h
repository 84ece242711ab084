#pragma once
// The libraries keep text as Windows-1252 bytes. These convert at the edges:
// to UTF-8 for Qt and the terminal, and back.

#include <string>

namespace quendra::core {

std::string Cp1252ToUtf8(const std::string& text);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(const std::string& text);

}  // namespace quendra::core

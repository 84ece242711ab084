#pragma once
// Small value normalisations shared by the record writer and the key index.

#include <string>

namespace quendra::core {

// "007" -> "7", "+5" -> "5", "-0" -> "0"; text that is not a plain
// sign-and-digits integer is returned unchanged so no value is altered.
inline std::string PlainInteger(const std::string& t) {
  std::size_t d = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (d == t.size()) return t;
  for (std::size_t i = d; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return t;
  std::size_t nz = t.find_first_not_of('0', d);
  if (nz == std::string::npos) return "0";
  return (t[0] == '-' ? "-" : "") + t.substr(nz);
}

}  // namespace quendra::core

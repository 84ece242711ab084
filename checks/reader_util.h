#pragma once
// Small text helpers shared by the check reader's source files.

#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/parser.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks::detail {

inline std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

inline std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// A comment line inside a list of values, as a value label item holds it:
// trimmed, and without a quote before its '*' (the tokenizer read "*... as a
// comment), so the writer puts it back as the comment it was read as.
inline std::string ValueListComment(const std::string& line) {
  std::string text = TrimControl(line);
  if (!text.empty() && text[0] == '"') text = TrimControl(text.substr(1));
  return text;
}

// A label set name as a check file gives it. A last '$' or '\xA4' marks the
// system's own inline and label library sets, so a name read from a file
// loses them; otherwise the writer would take the set for one of those.
// Blanks and control characters they leave at the end go too, as the reader
// trims them from the name written back.
inline std::string WithoutSetMarkers(std::string name) {
  while (!name.empty() && (name.back() == '$' || name.back() == '\xA4' || static_cast<unsigned char>(name.back()) <= ' '))
    name.pop_back();
  return name;
}

inline std::string WithoutQuotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

// A whole number in `text` (as IsValidInteger accepts it) that fits in a long long.
inline bool ParseInteger(const std::string& text, long long& out) {
  if (!core::IsValidInteger(text)) return false;
  std::string t = core::Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  const char* end = t.data() + t.size();
  auto r = std::from_chars(t.data(), end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// Comma text: items with a blank, comma, double quote or control character are
// put in double quotes (inner quotes doubled).
inline std::string CommaText(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    const std::string& item = items[i];
    bool quote = false;
    for (char c : item)
      if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') quote = true;
    if (!quote) {
      out += item;
      continue;
    }
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Items of comma text as made by the reader: commas outside double quotes
// separate; a quoted item loses its quotes ("" inside stands for one quote).
inline std::vector<std::string> SplitCommaItems(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::string item;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  items.push_back(item);
  for (auto& it : items) {
    if (it.size() >= 2 && it.front() == '"' && it.back() == '"') {
      std::string inner = it.substr(1, it.size() - 2), out;
      for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
      }
      it = out;
    }
  }
  return items;
}

// "\n" and "\N" become a blank and a line break, as HELP and WRITENOTE show them.
inline std::string ExpandLineBreaks(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'N')) {
      out += " \r";
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Finds `path` exactly, or else ignoring letter case in its folder (files
// named on Windows); "" when absent.
inline std::string ExistingFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return path.string();
  std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  return core::FindFileIgnoringCase(folder, path.filename().string());
}

inline bool HasExtension(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace quendra::checks::detail

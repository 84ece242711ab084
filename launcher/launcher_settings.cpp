/*
 * Reads the [Kaskader] section into a settings value and puts changed lines back without touching
 * other sections. Both writers take the same path: ReadLines loads the old file, SectionLines
 * picks out the section, and MergeSection sets the new lines in its place for WriteBatchFile to
 * save. One writer replaces the language line and the other carries it over unchanged, so neither
 * overwrites the other's value. Lines stay Windows-1252 bytes all the way; only the language value
 * is converted.
 */
#include "launcher/launcher_settings.h"

#include <algorithm>
#include <charconv>

#include "launcher/batch_file.h"
#include "launcher/command_split.h"
#include "launcher/cp1252.h"

namespace kaskader {
namespace {

constexpr const char* kSection = "[Kaskader]";

// Changes ASCII letters only, so the bytes of accented Windows-1252 letters pass through untouched
// whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The whole trimmed text must be a number: "12px", "+5", an empty value and one too large for an
// int all fail. `out` is written only on success.
bool ParseInt(const std::string& text, int& out) {
  const std::string t = Trim(text);
  int value = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || ptr != t.data() + t.size() || t.empty()) return false;
  out = value;
  return true;
}

bool ParseBool(const std::string& text, bool& out) {
  const std::string t = Lower(Trim(text));
  if (t == "1" || t == "true" || t == "yes") {
    out = true;
  } else if (t == "0" || t == "false" || t == "no") {
    out = false;
  } else {
    return false;
  }
  return true;
}

const char* BoolText(bool b) {
  return b ? "1" : "0";
}

bool IsSection(const std::string& line) {
  return !line.empty() && line[0] == '[';
}

// The file's lines with the [Kaskader] section's lines replaced by `section`.
std::vector<std::string> MergeSection(const std::vector<std::string>& old,
                                      const std::vector<std::string>& section) {
  // The new section goes where the first old one stood, or at the end if there was none. Further
  // [Kaskader] sections are dropped here, but SectionLines has gathered their lines too. Blank
  // lines inside the section are lost; other sections are copied byte for byte.
  std::vector<std::string> out;
  bool inside = false;
  bool placed = false;
  for (const auto& raw : old) {
    const std::string line = Trim(raw);
    if (IsSection(line)) {
      inside = Lower(line) == Lower(kSection);
      if (inside && !placed) {
        out.push_back(kSection);
        out.insert(out.end(), section.begin(), section.end());
        placed = true;
      }
      if (inside) continue;
    }
    if (!inside) out.push_back(raw);
  }
  if (!placed) {
    out.push_back(kSection);
    out.insert(out.end(), section.begin(), section.end());
  }
  return out;
}

// Gathers the trimmed, non-blank lines of every [Kaskader] section in file order, without the
// headers.
std::vector<std::string> SectionLines(const std::vector<std::string>& lines) {
  std::vector<std::string> section;
  bool inside = false;
  for (const auto& raw : lines) {
    const std::string line = Trim(raw);
    if (IsSection(line)) {
      inside = Lower(line) == Lower(kSection);
      continue;
    }
    if (inside && !line.empty()) section.push_back(line);
  }
  return section;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string error;
  // Whatever a failed read left behind is dropped, so callers see the file's lines or none.
  if (!ReadBatchFile(path, lines, error)) lines.clear();
  return lines;
}

std::string LanguageLine(Language language) {
  std::string bytes;
  // The result needs no check: both names LanguageSetting() can give have Windows-1252 bytes. The
  // two UTF-8 bytes of "ç" become the single byte 0xE7.
  Utf8ToCp1252(std::string("International=") + LanguageSetting(language), bytes);
  return bytes;
}

}  // namespace

// When a key is repeated the last usable line wins. A size below the minimum is raised, so
// "Width=200" gives 310, but "Buttontype=4" is ignored and leaves the value as it was.
LauncherSettings LauncherSettings::FromLines(const std::vector<std::string>& lines) {
  LauncherSettings s;
  for (const auto& line : SectionLines(lines)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Lower(Trim(line.substr(0, eq)));
    const std::string value = line.substr(eq + 1);
    int n = 0;
    bool b = false;
    if (key == "top" && ParseInt(value, n))
      s.top = n;
    else if (key == "left" && ParseInt(value, n))
      s.left = n;
    else if (key == "width" && ParseInt(value, n))
      s.width = std::max(n, kMinWidth);
    else if (key == "height" && ParseInt(value, n))
      s.height = std::max(n, kMinHeight);
    else if (key == "buttontype" && ParseInt(value, n) && n >= 1 && n <= 3)
      s.button_type = static_cast<ButtonType>(n);
    else if (key == "endaction" && ParseInt(value, n) && n >= 0 && n <= 2)
      s.end_action = static_cast<EndAction>(n);
    else if (key == "showhint" && ParseBool(value, b))
      s.show_hint = b;
    else if (key == "showcontent" && ParseBool(value, b))
      s.show_content = b;
    else if (key == "reduce" && ParseBool(value, b))
      s.reduce = b;
    else if (key == "international")
      s.language = LanguageFromSetting(Cp1252ToUtf8(Trim(value)).c_str());
  }
  return s;
}

// Raises the size to the minimum again, since the fields can be set directly after reading.
std::vector<std::string> LauncherSettings::ToLines() const {
  return {
      "Top=" + std::to_string(top),
      "Left=" + std::to_string(left),
      "Width=" + std::to_string(std::max(width, kMinWidth)),
      "Height=" + std::to_string(std::max(height, kMinHeight)),
      "Buttontype=" + std::to_string(static_cast<int>(button_type)),
      "EndAction=" + std::to_string(static_cast<int>(end_action)),
      std::string("ShowHint=") + BoolText(show_hint),
      std::string("Showcontent=") + BoolText(show_content),
      std::string("reduce=") + BoolText(reduce),
  };
}

LauncherSettings ReadLauncherSettings(const std::string& path) {
  return LauncherSettings::FromLines(ReadLines(path));
}

bool WriteLauncherSettings(const std::string& path, const LauncherSettings& settings,
                           std::string& error) {
  const std::vector<std::string> old = ReadLines(path);
  std::vector<std::string> section = settings.ToLines();
  // The language comes from the file, not from `settings`, so settings.language has no effect on
  // what is saved. Other keys that ToLines() does not write disappear from the section.
  for (const auto& line : SectionLines(old)) {
    if (Lower(Trim(line.substr(0, line.find('=')))) == "international") section.push_back(line);
  }
  return WriteBatchFile(path, MergeSection(old, section), error);
}

bool WriteLanguageSetting(const std::string& path, Language language, std::string& error) {
  const std::vector<std::string> old = ReadLines(path);
  std::vector<std::string> section;
  // Keeps unknown keys as well. Every old language line is left out, so exactly one remains after
  // the new one is added.
  for (const auto& line : SectionLines(old)) {
    if (Lower(Trim(line.substr(0, line.find('=')))) != "international") section.push_back(line);
  }
  section.push_back(LanguageLine(language));
  return WriteBatchFile(path, MergeSection(old, section), error);
}

}  // namespace kaskader

/*
 * Turns the program's settings into "key=value" lines and back. Load reads the file and passes its
 * lines to FromLines, which starts from the defaults and lets Reader overwrite what the file
 * supplies; Save writes what ToLines collected in a Writer. The keys are spelled out separately in
 * FromLines and ToLines, so a new setting needs the same key in both. Missing or oversized files
 * and unreadable numbers do not raise errors but fall back on defaults.
 */
#include "app/common/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

namespace quendra::app {

namespace {

// Settings files are small; anything far beyond this is not ours.
constexpr std::uintmax_t kMaxSettingsFile = 1 << 20;

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for the negative values that
  // accented letters can have as plain char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks up values by key without regard to case. Except for the optional overload, the get methods
// leave the target alone when a key has no usable value, so the target must hold its default
// beforehand.
class Reader {
 public:
  explicit Reader(const std::vector<std::string>& lines) {
    for (std::string line : lines) {
      // Load splits the file at LF only, so lines ending in CR LF still carry the CR here.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Only the first '=' separates, so a value may itself contain one. Lines without '=' are
      // skipped.
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      values_.emplace(Lower(line.substr(0, eq)), line.substr(eq + 1));  // first one wins
    }
  }

  std::optional<std::string> text(const char* key) const {
    auto it = values_.find(Lower(key));
    // A key with nothing after the '=' counts as absent, so the default stays in force.
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second;
  }
  void get(const char* key, std::string& out) const {
    if (auto v = text(key)) out = *v;
  }
  void get(const char* key, int& out) const {
    if (auto v = text(key))
      if (auto n = ParseInt(*v)) out = *n;
  }
  void get(const char* key, bool& out) const {
    // Only "1" means true; another non-empty value, even "true", gives false.
    if (auto v = text(key)) out = *v == "1";
  }
  void get(const char* key, std::optional<int>& out) const {
    // Unlike the other overloads, this one clears the target first: an absent, blank or unreadable
    // value means "not set", whatever the default was.
    out.reset();
    if (auto v = text(key)) out = ParseInt(*v);
  }
  void get(const std::string& prefix, FontSetting& font) const {
    get((prefix + "FontName").c_str(), font.name);
    get((prefix + "FontColor").c_str(), font.color);
    get((prefix + "FontSize").c_str(), font.size);
    get((prefix + "FontStyle").c_str(), font.style);
  }

 private:
  std::map<std::string, std::string> values_;
};

// Collects lines in the order of the put calls, in forms that the matching Reader::get overloads
// understand.
class Writer {
 public:
  void put(const char* key, const std::string& value) { lines.push_back(std::string(key) + "=" + value); }
  void put(const char* key, int value) { put(key, std::to_string(value)); }
  // The explicit std::string is essential: a bare literal would sooner convert to bool than to
  // std::string, and this overload would call itself without end.
  void put(const char* key, bool value) { put(key, std::string(value ? "1" : "0")); }
  void put(const char* key, const std::optional<int>& value) {
    // An unset value is written as "key=", which Reader takes as absent and so restores as unset.
    put(key, value ? std::to_string(*value) : std::string());
  }
  // Writes five lines for one font. With the prefix "Ed", the font's own colour goes to
  // "EdFontColor" and the separate `color` to "EdColor", which FromLines reads with a call of its
  // own.
  void put(const std::string& prefix, const FontSetting& font, int color) {
    put((prefix + "FontName").c_str(), font.name);
    put((prefix + "FontColor").c_str(), font.color);
    put((prefix + "FontSize").c_str(), font.size);
    put((prefix + "FontStyle").c_str(), font.style);
    put((prefix + "Color").c_str(), color);
  }
  std::vector<std::string> lines;
};

}  // namespace

std::optional<int> ParseInt(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  int value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up, so "12px" is rejected rather than read as 12. Numbers too
  // large for int arrive here as an error in ec.
  if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
  return value;
}

// Places the check window near the right edge, centred vertically. On a 1920 x 1080 screen, left
// is 1695, top 540 - 131 = 409, right 1910 and bottom 671: a 215 x 262 window with 10 pixels to
// spare.
Settings Settings::Defaults(int screenWidth, int screenHeight) {
  Settings s;
  s.checkWinLeft = screenWidth - 225;
  s.checkWinTop = screenHeight / 2 - 131;
  s.checkWinRight = s.checkWinLeft + 215;
  s.checkWinBot = s.checkWinTop + 262;
  return s;
}

Settings Settings::FromLines(const std::vector<std::string>& lines, int screenWidth,
                             int screenHeight) {
  // Starting from the defaults gives settings that the lines do not mention a proper value.
  Settings s = Defaults(screenWidth, screenHeight);
  const Reader r(lines);
  r.get("Language", s.language);
  r.get("LangCounter", s.langCounter);
  r.get("NoLangError", s.noLangError);
  r.get("MainWinTop", s.mainWinTop);
  r.get("MainWinLeft", s.mainWinLeft);
  r.get("MainWinBot", s.mainWinBot);
  r.get("MainWinRight", s.mainWinRight);
  r.get("MainWinMax", s.mainWinMax);
  r.get("PrcsToolBar", s.prcsToolBar);
  r.get("EdToolBar", s.edToolBar);
  r.get("HideToolBars", s.hideToolBars);
  for (int i = 0; i < kRecentCount; ++i)
    r.get(("Recent" + std::to_string(i + 1)).c_str(), s.recent[static_cast<std::size_t>(i)]);
  r.get("Ed", s.edFont);
  r.get("EdColor", s.edColor);
  r.get("DataForm", s.dataFormFont);
  r.get("DataFormColor", s.dataFormColor);
  r.get("Docu", s.docuFont);
  r.get("DocuColor", s.docuColor);
  r.get("CheckWinTop", s.checkWinTop);
  r.get("CheckWinLeft", s.checkWinLeft);
  r.get("CheckWinBot", s.checkWinBot);
  r.get("CheckWinRight", s.checkWinRight);
  r.get("WelcomeWin", s.welcomeWin);
  r.get("FieldNaming", s.fieldNaming);
  r.get("UpdFName", s.updFName);
  r.get("Backupdir", s.backupDir);
  r.get("NameCase", s.nameCase);
  // Numbers that select one of three choices are checked after reading, because ParseInt accepts
  // the full int range. Here and below, a value outside 0 to 2 is replaced by a fixed choice, not
  // clamped to the nearest one.
  if (s.nameCase < 0 || s.nameCase > 2) s.nameCase = 0;
  r.get("TabValue", s.tabValue);
  r.get("EdNumTab", s.edNumTab);
  r.get("FirstID", s.firstId);
  r.get("ShowAllChecks", s.showAllChecks);
  r.get("StataVer", s.stataVer);
  // Without a StataCase line the value follows nameCase, which must therefore be read and checked
  // first. With one, only 0 and 2 are kept: NameCase=2 alone gives 2, while adding StataCase=7
  // gives 1, as does a value that is no number.
  s.stataCase = s.nameCase;
  if (r.text("StataCase")) {
    int v = 1;
    r.get("StataCase", v);
    s.stataCase = (v == 0 || v == 2) ? v : 1;
  }
  r.get("AutoIndent", s.autoIndent);
  r.get("ldWidth", s.ldWidth);
  r.get("ldCols", s.ldCols);
  r.get("ldLabels", s.ldLabels);
  r.get("ldSkip", s.ldSkip);
  r.get("FieldColor", s.fieldColor);
  r.get("FieldHColor", s.fieldHColor);
  r.get("FieldStyle", s.fieldStyle);
  if (s.fieldStyle < 0 || s.fieldStyle > 2) s.fieldStyle = 1;
  r.get("FieldHLA", s.fieldHLA);
  r.get("ShowExprErr", s.showExprErr);
  r.get("LineHeight", s.lineHeight);
  if (s.lineHeight < 0 || s.lineHeight > 2) s.lineHeight = 1;
  r.get("SavePosX", s.savePosX);
  r.get("SavePosY", s.savePosY);
  r.get("WarningSounds", s.warningSounds);
  r.get("RTDock", s.rtDock);
  if (s.rtDock < 0 || s.rtDock > 2) s.rtDock = 1;
  r.get("RTTop", s.rtTop);
  r.get("RTLeft", s.rtLeft);
  r.get("RTBot", s.rtBot);
  r.get("RTRight", s.rtRight);
  r.get("PickFormWidth", s.pickFormWidth);
  r.get("PickFormHeight", s.pickFormHeight);
  r.get("PickPosX", s.pickPosX);
  r.get("PickPosY", s.pickPosY);
  r.get("SearchPosX", s.searchPosX);
  r.get("SearchPosY", s.searchPosY);
  r.get("ViewerSort", s.viewerSort);
  r.get("HomePage", s.homePage);
  r.get("EmailNews", s.emailNews);
  return s;
}

std::vector<std::string> Settings::ToLines() const {
  Writer w;
  w.put("Language", language);
  w.put("MainWinTop", mainWinTop);
  w.put("MainWinLeft", mainWinLeft);
  w.put("MainWinBot", mainWinBot);
  w.put("MainWinRight", mainWinRight);
  w.put("MainWinMax", mainWinMax);
  w.put("PrcsToolBar", prcsToolBar);
  w.put("EdToolBar", edToolBar);
  w.put("HideToolBars", hideToolBars);
  for (int i = 0; i < kRecentCount; ++i) {
    const std::string& path = recent[static_cast<std::size_t>(i)];
    // Empty slots are left out, but the others keep their number: with only the second slot
    // filled, the file holds just "Recent2", and it returns to the same slot.
    if (!path.empty()) w.put(("Recent" + std::to_string(i + 1)).c_str(), path);
  }
  w.put("Ed", edFont, edColor);
  w.put("DataForm", dataFormFont, dataFormColor);
  w.put("Docu", docuFont, docuColor);
  w.put("CheckWinTop", checkWinTop);
  w.put("CheckWinLeft", checkWinLeft);
  w.put("CheckWinBot", checkWinBot);
  w.put("CheckWinRight", checkWinRight);
  w.put("WelcomeWin", welcomeWin);
  w.put("FieldNaming", fieldNaming);
  w.put("UpdFName", updFName);
  w.put("Backupdir", backupDir);
  w.put("NameCase", nameCase);
  w.put("TabValue", tabValue);
  w.put("EdNumTab", edNumTab);
  w.put("FirstID", firstId);
  w.put("StataVer", stataVer);
  w.put("StataCase", stataCase);
  w.put("AutoIndent", autoIndent);
  w.put("ShowAllChecks", showAllChecks);
  w.put("ldWidth", ldWidth);
  w.put("ldCols", ldCols);
  w.put("ldLabels", ldLabels);
  w.put("ldSkip", ldSkip);
  w.put("FieldColor", fieldColor);
  w.put("FieldHColor", fieldHColor);
  w.put("FieldStyle", fieldStyle);
  w.put("FieldHLA", fieldHLA);
  w.put("ShowExprErr", showExprErr);
  w.put("LineHeight", lineHeight);
  w.put("SavePosX", savePosX);
  w.put("SavePosY", savePosY);
  w.put("WarningSounds", warningSounds);
  w.put("RTDock", rtDock);
  w.put("RTTop", rtTop);
  w.put("RTLeft", rtLeft);
  w.put("RTBot", rtBot);
  w.put("RTRight", rtRight);
  w.put("PickFormWidth", pickFormWidth);
  w.put("PickFormHeight", pickFormHeight);
  w.put("PickPosX", pickPosX);
  w.put("PickPosY", pickPosY);
  w.put("SearchPosX", searchPosX);
  w.put("SearchPosY", searchPosY);
  w.put("ViewerSort", viewerSort);
  w.put("LangCounter", langCounter);
  w.put("NoLangError", noLangError);
  if (!homePage.empty()) w.put("HomePage", homePage);
  if (!emailNews.empty()) w.put("EmailNews", emailNews);
  return w.lines;
}

// Resets the settings listed here and leaves the rest, such as window positions, recent files and
// the language, as they are. None of the listed ones depends on the screen size, so a plain
// Settings object can supply the values. An option added to Settings is not reset until it is
// copied here too.
void Settings::RestoreOptionDefaults() {
  const Settings d;
  edFont = d.edFont;
  edColor = d.edColor;
  dataFormFont = d.dataFormFont;
  dataFormColor = d.dataFormColor;
  docuFont = d.docuFont;
  docuColor = d.docuColor;
  tabValue = d.tabValue;
  edNumTab = d.edNumTab;
  firstId = d.firstId;
  nameCase = d.nameCase;
  fieldNaming = d.fieldNaming;
  updFName = d.updFName;
  showExprErr = d.showExprErr;
  fieldColor = d.fieldColor;
  fieldStyle = d.fieldStyle;
  fieldHLA = d.fieldHLA;
  fieldHColor = d.fieldHColor;
  lineHeight = d.lineHeight;
}

// A file that is missing, or whose size cannot be read, leaves `lines` empty, so the result is the
// defaults. One larger than 1,048,576 bytes is ignored as a whole rather than read in part.
Settings Settings::Load(const std::string& path, int screenWidth, int screenHeight) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  std::vector<std::string> lines;
  if (!ec && size <= kMaxSettingsFile) {
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  return FromLines(lines, screenWidth, screenHeight);
}

bool Settings::Save(const std::string& path) const {
  namespace fs = std::filesystem;
  // Write beside the old file and swap it in, so a failed write cannot leave
  // a half-written settings file behind.
  const std::string work = path + ".tmp";
  {
    // The stream lives in a block of its own so that it is closed before the rename.
    std::ofstream out(work, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : ToLines()) out << line << "\r\n";
    // Pushes buffered data out now, so that a write error such as a full disk shows in the stream
    // state while the old file is still untouched.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      fs::remove(work, ignored);
      return false;
    }
  }
  std::error_code ec;
  // The work file lies in the same directory as the target, so this is a rename within one file
  // system and needs no copying. If it fails, the old settings stay and the work file is removed.
  fs::rename(work, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(work, ignored);
    return false;
  }
  return true;
}

}  // namespace quendra::app

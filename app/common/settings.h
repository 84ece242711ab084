#pragma once
// The program's settings: one file of "Key=Value" lines, read once at start
// and written once at exit, in a fixed key order. Plain C++ so it can be
// tested without a screen.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quendra::app {

// System colours as stored in the file (the platform's negative codes).
inline constexpr int kColorWindow = -2147483643;
inline constexpr int kColorButtonFace = -2147483633;
inline constexpr int kColorWindowText = -2147483640;

struct FontSetting {
  std::string name = "Courier New";
  int color = kColorWindowText;
  int size = 10;
  int style = 0;  // bold 1, italic 2, underline 4, strike-out 8
};

struct Settings {
  static constexpr int kRecentCount = 8;

  std::string language = "English";
  // Main window rectangle at the last close; absent when missing or not a number.
  std::optional<int> mainWinTop, mainWinLeft, mainWinBot, mainWinRight;
  bool mainWinMax = true;
  bool prcsToolBar = true;
  bool edToolBar = true;
  bool hideToolBars = true;
  std::array<std::string, kRecentCount> recent;  // most recent first; "" = unused
  FontSetting edFont;
  int edColor = kColorWindow;
  FontSetting dataFormFont;
  int dataFormColor = kColorButtonFace;
  FontSetting docuFont;
  int docuColor = kColorWindow;
  int checkWinTop = 0, checkWinLeft = 0, checkWinBot = 0, checkWinRight = 0;
  bool welcomeWin = true;
  bool fieldNaming = true;
  bool updFName = true;
  std::string backupDir = "C:\\";
  int nameCase = 0;
  int tabValue = 40;
  int edNumTab = 4;
  int firstId = 1;
  bool showAllChecks = false;
  int stataVer = 6;
  int stataCase = 0;
  bool autoIndent = false;
  int ldWidth = 80;
  int ldCols = 3;
  bool ldLabels = true;
  bool ldSkip = true;
  int fieldColor = kColorWindow;
  int fieldHColor = 65535;
  int fieldStyle = 1;
  bool fieldHLA = false;
  bool showExprErr = false;
  int lineHeight = 1;
  int savePosX = -1, savePosY = -1;
  bool warningSounds = true;
  int rtDock = 1;
  int rtTop = 0, rtLeft = 0, rtBot = 0, rtRight = 0;
  int pickFormWidth = 170, pickFormHeight = 230;
  int pickPosX = -1, pickPosY = -1;
  int searchPosX = -1, searchPosY = -1;
  bool viewerSort = false;
  int langCounter = 0;
  bool noLangError = false;
  // Addresses behind the Help menu's homepage and e-mail news entries; empty
  // leaves those entries disabled. Written last, and only when set.
  std::string homePage;
  std::string emailNews;

  // Defaults for a screen of the given size (the check editor window's
  // default place depends on it).
  static Settings Defaults(int screenWidth, int screenHeight);

  // Reads the values of `lines` ("Key=Value", keys in any letter case, the
  // first of a repeated key wins). A missing key, an empty value or an
  // integer that is not a whole number keeps the default; a boolean is true
  // only for exactly "1"; out-of-range choices read as the documented value.
  static Settings FromLines(const std::vector<std::string>& lines, int screenWidth,
                            int screenHeight);
  // The lines to write, in the file's fixed key order.
  std::vector<std::string> ToLines() const;

  // Loads `path`; a missing or unreadable file gives the defaults.
  static Settings Load(const std::string& path, int screenWidth, int screenHeight);
  // Replaces the file `path` with ToLines() (CR LF). False when writing fails;
  // the old file is then left as it was.
  bool Save(const std::string& path) const;

  // What the options dialog's "Restore defaults" resets: the three fonts and
  // backgrounds, tab stops and tab spaces, first ID number, field naming and
  // letter case, calculation errors and the entry field look. The language,
  // the warning sounds and everything outside the dialog stay.
  void RestoreOptionDefaults();
};

// Parses a whole decimal number (optional sign, no other characters).
std::optional<int> ParseInt(const std::string& text);

}  // namespace quendra::app

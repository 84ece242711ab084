#pragma once
// The settings file "Kaskader.ini": one [Kaskader] section of Key=Value lines,
// Windows-1252, CR LF. Read at start, written when the launcher quits.
#include <string>
#include <vector>

#include "launcher/launcher_texts.h"

namespace kaskader {

enum class EndAction { ShowWindow = 0, Reduce = 1, Quit = 2 };
enum class ButtonType { TextOnly = 1, ImageOnly = 2, TextAndImage = 3 };

struct LauncherSettings {
  static constexpr int kMinWidth = 310;
  static constexpr int kMinHeight = 250;

  int top = 100;
  int left = 100;
  int width = kMinWidth;
  int height = kMinHeight;
  ButtonType button_type = ButtonType::TextAndImage;
  EndAction end_action = EndAction::ShowWindow;
  bool show_hint = true;
  bool show_content = false;
  bool reduce = false;
  Language language = Language::French;

  // Reads settings from file lines; unknown keys, other sections and values
  // out of range leave the defaults. Keys are matched without letter case.
  static LauncherSettings FromLines(const std::vector<std::string>& lines);
  // Every key but "International", in a fixed order.
  std::vector<std::string> ToLines() const;
};

// Reads the settings file; a missing or unreadable file gives the defaults.
LauncherSettings ReadLauncherSettings(const std::string& path);

// Writes every key but "International" and keeps the language line already in
// the file (it is written only when the language changes). Returns false with
// `error` set on failure; the old file then stays as it was.
bool WriteLauncherSettings(const std::string& path, const LauncherSettings& settings,
                           std::string& error);

// Writes only the "International" line, keeping the rest of the file.
bool WriteLanguageSetting(const std::string& path, Language language, std::string& error);

}  // namespace kaskader

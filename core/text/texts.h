#pragma once
// Numbered texts: every text the user sees is looked up by number, from the
// built-in English table or from a loaded language file "<Name>.lang.txt".

#include <string>

#include "core/interaction.h"

namespace quendra::core {

// The text of `number`, with "~" turned into CR. A number that is missing (or
// whose text is empty) gives "**<number>**" so gaps stay visible.
std::string GetText(int number);

// `text` with "~" turned into CR: the line-break mark of every text, numbered or not.
std::string WithLineBreaks(std::string text);

// Language state that lives in the settings file.
struct LanguageSettings {
  std::string language = "English";
  int langCounter = 0;       // version warnings shown so far
  bool noLangError = false;  // the version warning is switched off
};

// Result of LoadLanguage besides the texts themselves.
struct LanguageResult {
  std::string helpFile;  // help file in the program folder to use
};

// (Re)loads the language named in `settings` from `programDir`. English in any
// letter case uses the built-in texts. A missing file falls back to English
// with one error message; an old file shows the version warning. Updates
// `settings` (language, counter, warning switch) as the user answers.
LanguageResult LoadLanguage(Interaction& ui, const std::string& programDir,
                            LanguageSettings& settings);

// Uses the built-in English texts from now on.
void UseBuiltinTexts();
bool UsingBuiltinTexts();

// Reads "number=text" lines from a file into the loaded texts (replacing what
// was loaded). Returns false when the file cannot be read.
bool LoadLanguageFile(const std::string& path);

// Finds `name` in `folder`, exactly or else ignoring letter case. Returns the
// full path, or an empty string when there is no such file.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name);

}  // namespace quendra::core

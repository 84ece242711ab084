#pragma once
// How an editor holds a text file: the file is Windows-1252 with CR LF line
// ends, the edit control works with QString and "\n".

#include <QString>
#include <string>

namespace quendra::app {

// File bytes as editor text: CR LF (and a lone CR or LF) become "\n".
QString EditorTextFromFile(const std::string& bytes);

// Editor text as file bytes: Windows-1252 with every line ending in CR LF
// (no line end is added after the last line).
std::string EditorTextToFile(const QString& text);

// `text` with every tab replaced by `numTab` blanks.
QString ReplaceTabs(const QString& text, int numTab);

// The path with its extension lower-cased ("" when it has none), e.g. ".qes".
QString LowerExtension(const QString& path);

}  // namespace quendra::app

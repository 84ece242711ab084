#pragma once
// How an editor holds a text file: the file is Windows-1252 with CR LF line
// ends, the edit control works with QString and "\n".

#include <QString>
#include <string>

namespace quendra::app {

// Windows-1252 text (library text, reports) as editor text: CR LF (and a
// lone CR or LF) become "\n".
QString EditorTextFromFile(const std::string& bytes);

// Editor text as Windows-1252 bytes with every line ending in CR LF (no line
// end is added after the last line).
std::string EditorTextToFile(const QString& text);

// The encoding a text file was read in, kept so it is saved the same way.
enum class TextEncoding { Cp1252, Utf8, Utf8WithBom };
struct EditorFileText {
  QString text;
  TextEncoding encoding = TextEncoding::Cp1252;
};
// The bytes of a file as editor text. A file that starts with the UTF-8
// byte-order mark, or is valid UTF-8 holding bytes above 127, is UTF-8 (the
// libraries read it the same way); any other file is Windows-1252.
EditorFileText ReadEditorFile(const std::string& bytes);
// Editor text as the bytes of a file in `encoding`, lines ending in CR LF.
std::string EditorFileBytes(const QString& text, TextEncoding encoding);

// `text` with every tab replaced by `numTab` blanks.
QString ReplaceTabs(const QString& text, int numTab);

// The path with its extension lower-cased ("" when it has none), e.g. ".qes".
QString LowerExtension(const QString& path);

}  // namespace quendra::app

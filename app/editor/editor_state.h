#pragma once
// What all editor windows share: the settings they read and the program-wide
// editor state (auto-indent, code writer, the editor text the pick list writes to).

#include <QColor>
#include <QFont>
#include <QPointer>
#include <functional>
#include <string>

#include "app/editor/code_writer.h"

namespace quendra::app {

class EditorTextEdit;

// Editor settings, filled by the main window from the settings file.
struct EditorSettings {
  int numTab = 4;                                     // "EdNumTab": blanks the Tab key inserts
  bool autoFieldNames = true;                         // "FieldNaming": automatic field names
  QFont font{QStringLiteral("Courier New"), 10};      // "EdFont..."
  QColor textColor;                                   // invalid: the palette's text colour
  QColor background;                                  // invalid: the palette's base colour
  QFont docuFont{QStringLiteral("Courier New"), 10};  // "DocuFont..." for .log files
  QColor docuTextColor;
  QColor docuBackground;
};

struct EditorState {
  EditorSettings settings;
  bool autoIndent = false;  // "AutoIndent"
  bool codeWriterOn = false;
  CodeWriter codeWriter;               // keeps the begun-bracket flag across editors
  int untitledCount = 0;               // editor windows made since start
  QPointer<EditorTextEdit> lastFocused;  // the editor text the field pick list inserts into
  // Hooks of the main window; unset hooks do nothing.
  std::function<void(const std::string& path)> addRecentFile;
  std::function<void(const QString& text, bool alert)> showStatus;
};

// The one program-wide editor state.
EditorState& Editors();

}  // namespace quendra::app

#pragma once
// The window side of "Make datafile" and of revising a data file: the editor's
// save question, the two-file dialog, the error log window and the offer to
// revise a data file whose questionnaire is newer. The work itself is done by
// core::MakeDataFile and core::ReviseDataFile.

#include <QFont>
#include <QList>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/qes/qes_parser.h"

class QWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class EditorWindow;
class TSelectFilesForm;

// What the flows need from the main window.
struct FlowContext {
  core::Interaction* ui = nullptr;
  QWidget* parent = nullptr;             // parents the dialogs
  EditorWindow* activeEditor = nullptr;  // the active child window, when it is an editor
  std::vector<std::string> recentFiles;  // most recent first
  bool autoFieldNames = true;            // "FieldNaming"
  bool updFieldNameInQuest = true;       // "UpdFName"
  core::QesSettings qes;                 // "NameCase", "TabValue", "LineHeight", "FirstID"
  QFont dataFormFont{QStringLiteral("Courier New"), 10};
  // Makes and shows a new editor window (for the error log).
  std::function<EditorWindow*()> newEditor;
  // Every open editor window.
  std::function<QList<EditorWindow*>()> editors;
  std::function<void(const std::string&)> addRecentFile;
  // Shows the two-file dialog and returns true after OK. Unset: shown modally.
  std::function<bool(TSelectFilesForm&)> runSelectFiles;
};

// "Make datafile": from the active editor's questionnaire (asking to save it
// first) or the most recent questionnaire. Returns true when a data file was
// made; every failure has been shown to the user.
bool MakeDatafileCommand(FlowContext& context);

// "Revise data file": asks for the revised questionnaire and the data file
// (proposing the pair used last in this run). Returns true when revised.
bool ReviseDatafileCommand(FlowContext& context);

// Before a data file is opened for entry: when its questionnaire (same name,
// ".qes") is newer, asks whether to revise it first and does so on Yes.
// Returns false when the opening must stop (the revise failed or was cancelled).
bool OfferReviseBeforeOpening(FlowContext& context, const std::string& recFileName);

}  // namespace quendra::app

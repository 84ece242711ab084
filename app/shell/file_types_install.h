#pragma once
// Associating the program's file types with it on the desktop: a desktop entry
// in the user's applications folder, a shared-mime-info package for the types
// that are ours, the desktop's caches refreshed and the program made the
// default for each ticked type. Removing takes the ticked types out again.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quendra::app {

enum class FileType { Qes, Rec, Chk, Not, Log };

struct FileTypeInfo {
  FileType type;
  const char* extension;  // ".qes"
  const char* mimeType;
  int description;        // numbered text of the type's description
  int checkBoxText;       // numbered text of its box in the options dialog
  bool ownType;           // defined by our package (else the desktop knows it already)
};

// The five file types, in the order of the options dialog's boxes.
const std::vector<FileTypeInfo>& FileTypeTable();

// Runs a desktop tool and returns its exit code (-1: could not be started).
using ToolRunner = std::function<int(const QString& program, const QStringList& args)>;
// Runs the tool with QProcess (argument list, no shell), 30 seconds at most.
int RunDesktopTool(const QString& program, const QStringList& args);

struct FileTypesPlaces {
  QString dataHome;    // XDG_DATA_HOME, else ~/.local/share
  QString configHome;  // XDG_CONFIG_HOME, else ~/.config (where the default applications are listed)
  QString program;     // the program the desktop entry starts
  // From the environment; `program` is the running program.
  static FileTypesPlaces FromEnvironment(const QString& program);
};

struct FileTypesResult {
  bool filesWritten = false;  // the desktop entry and the types package are in place
  QStringList failedTools;    // tools that were missing or failed (the desktop may not know yet)
  QString error;              // why the files could not be written
};

// The types the installed desktop entry currently opens.
std::vector<FileType> InstalledFileTypes(const FileTypesPlaces& places);

// Adds `types` to those already associated. Refuses a program path a desktop
// entry cannot hold (a line break).
FileTypesResult AssociateFileTypes(const FileTypesPlaces& places, const std::vector<FileType>& types,
                                   const ToolRunner& run = RunDesktopTool);
// Takes `types` out; when none is left the desktop entry and the package go.
FileTypesResult RemoveFileTypes(const FileTypesPlaces& places, const std::vector<FileType>& types,
                                const ToolRunner& run = RunDesktopTool);

// The files written (exposed for tests).
QString DesktopEntryText(const QString& program, const std::vector<FileType>& types);
QString MimePackageText(const std::vector<FileType>& types);
// The Exec value of a desktop entry starting `program` with one file.
QString DesktopExecLine(const QString& program);

}  // namespace quendra::app

/*
 * Keeps the desktop's view of the file types in step with the chosen ones, using the installed
 * desktop entry itself as the record of what is associated. Associating and removing both read
 * that entry, work out the complete new list and pass it to Apply, which rewrites the files and
 * only then runs the desktop's tools. FileTypeTable supplies the names, the order and the text
 * numbers. Lists go through Ordered first, so InfoOf finds a row for each type in them.
 */
#include "app/shell/file_types_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#include "app/common/qt_text.h"

namespace quendra::app {

namespace {

const QString kEntryName = QStringLiteral("quendra.desktop");
const QString kPackageName = QStringLiteral("quendra-mime.xml");

// Shared by Apply, which writes the entry, and InstalledFileTypes, which reads it back; both must
// use the same path or earlier associations are lost.
QString EntryPath(const FileTypesPlaces& p) { return p.dataHome + QStringLiteral("/applications/") + kEntryName; }
QString PackagePath(const FileTypesPlaces& p) {
  return p.dataHome + QStringLiteral("/mime/packages/") + kPackageName;
}

// The pointer leads into the static table, so it stays valid. Callers use it without a null test,
// so their types must come from the table.
const FileTypeInfo* InfoOf(FileType type) {
  for (const FileTypeInfo& info : FileTypeTable())
    if (info.type == type) return &info;
  return nullptr;
}

bool Contains(const std::vector<FileType>& list, FileType type) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

// `types` in table order without repeats.
std::vector<FileType> Ordered(const std::vector<FileType>& types) {
  // Walking the table instead of `types` gives both properties at once: {Rec, Qes, Rec} becomes
  // {Qes, Rec}.
  std::vector<FileType> out;
  for (const FileTypeInfo& info : FileTypeTable())
    if (Contains(types, info.type)) out.push_back(info.type);
  return out;
}

QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

// Writes `text` under a temporary name and renames it over `path`.
bool WriteFile(const QString& path, const QString& text, QString& error) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    error = QFileInfo(path).absolutePath();
    return false;
  }
  QSaveFile file(path);
  const QByteArray bytes = text.toUtf8();
  // A short write counts as a failure. Until commit succeeds, an older file at `path` stays as it
  // was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    error = path;
    return false;
  }
  return true;
}

// Drops quendra.desktop from the default applications of `mimeTypes`, so a
// removed association no longer names the program. Other lines stay as they are.
bool DropDefaults(const FileTypesPlaces& places, const QStringList& mimeTypes, QString& error) {
  const QString path = places.configHome + QStringLiteral("/mimeapps.list");
  QFile in(path);
  if (!in.exists()) return true;
  if (!in.open(QIODevice::ReadOnly)) {
    error = path;
    return false;
  }
  const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
  in.close();
  QStringList out;
  bool inDefaults = false, changed = false;
  for (const QString& line : lines) {
    const QString trimmed = line.trimmed();
    // Each section header sets the flag anew, so a matching line under another section is kept.
    if (trimmed.startsWith(QLatin1Char('['))) inDefaults = trimmed == QLatin1String("[Default Applications]");
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (inDefaults && eq > 0 && mimeTypes.contains(line.left(eq).trimmed())) {
      QStringList apps = line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
      // "text/x-log=quendra.desktop;other.desktop;" becomes "text/x-log=other.desktop;". Where no
      // other program is left, the whole line goes.
      if (apps.removeAll(kEntryName) > 0) {
        changed = true;
        if (apps.isEmpty()) continue;
        out << line.left(eq + 1) + apps.join(QLatin1Char(';')) + QLatin1Char(';');
        continue;
      }
    }
    out << line;
  }
  // Splitting and joining on the same character keeps a final line break, and a list without our
  // entry is not rewritten.
  return !changed || WriteFile(path, out.join(QLatin1Char('\n')), error);
}

void Run(const ToolRunner& run, const QString& program, const QStringList& args, QStringList& failed) {
  // A failure is noted once per program and does not stop the tools that follow.
  if (run(program, args) != 0 && !failed.contains(program)) failed << program;
}

// Writes the entry and package for `types` (or removes them when empty) and
// tells the desktop.
FileTypesResult Apply(const FileTypesPlaces& places, const std::vector<FileType>& types,
                      const std::vector<FileType>& defaults, const QStringList& dropped, const ToolRunner& run) {
  FileTypesResult result;
  // The path goes into the one-line Exec value, which a line break would cut in two.
  if (places.program.contains(QLatin1Char('\n')) || places.program.contains(QLatin1Char('\r'))) {
    result.error = places.program;
    return result;
  }
  // The package holds only our own types. With just Log left the entry stays, but the package is
  // removed.
  const bool anyOwn = std::any_of(types.begin(), types.end(), [](FileType t) { return InfoOf(t)->ownType; });
  if (types.empty()) {
    QFile::remove(EntryPath(places));
  } else if (!WriteFile(EntryPath(places), DesktopEntryText(places.program, types), result.error)) {
    return result;
  }
  if (!anyOwn) {
    QFile::remove(PackagePath(places));
  } else if (!WriteFile(PackagePath(places), MimePackageText(types), result.error)) {
    return result;
  }
  if (!DropDefaults(places, dropped, result.error)) return result;
  // Reached only when the file steps above have succeeded; an earlier return leaves this false,
  // names the path in `error` and runs no tool.
  result.filesWritten = true;

  // With Log alone no package is written, so the folder may not exist yet, and
  // update-mime-database works on the folder above it.
  QDir().mkpath(places.dataHome + QStringLiteral("/mime/packages"));
  Run(run, QStringLiteral("update-mime-database"), {places.dataHome + QStringLiteral("/mime")}, result.failedTools);
  Run(run, QStringLiteral("update-desktop-database"), {places.dataHome + QStringLiteral("/applications")},
      result.failedTools);
  // Runs last, when the entry and the types it names are in place. Removing passes no defaults, so
  // xdg-mime is then left out.
  if (!defaults.empty()) {
    QStringList args = {QStringLiteral("default"), kEntryName};
    for (FileType t : defaults) args << QString::fromLatin1(InfoOf(t)->mimeType);
    Run(run, QStringLiteral("xdg-mime"), args, result.failedTools);
  }
  return result;
}

}  // namespace

// Built on the first call and kept for the whole run. The row order also decides the order of the
// MimeType list and of the package.
const std::vector<FileTypeInfo>& FileTypeTable() {
  static const std::vector<FileTypeInfo> table = {
      {FileType::Qes, ".qes", "text/x-quendra-questionnaire", 50200, 4444, true},
      {FileType::Rec, ".rec", "application/x-quendra-data", 50204, 4446, true},
      {FileType::Chk, ".chk", "text/x-quendra-checks", 50202, 4448, true},
      {FileType::Not, ".not", "text/x-quendra-notes", 50206, 4450, true},
      // Documentation files are plain logs: the desktop's own log type is
      // associated rather than a second type claiming every *.log file.
      {FileType::Log, ".log", "text/x-log", 50208, 4452, false},
  };
  return table;
}

// Blocks the caller until the tool ends. A timeout or a crash also gives -1, so any non-zero
// result means failure. The tool's output is dropped, while its errors go to the program's own
// error stream.
int RunDesktopTool(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return -1;
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, args);
  if (!process.waitForStarted(10000)) return -1;
  if (!process.waitForFinished(30000)) {
    process.kill();
    // Lets the killed process end before the QProcess object is destroyed.
    process.waitForFinished(1000);
    return -1;
  }
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

FileTypesPlaces FileTypesPlaces::FromEnvironment(const QString& program) {
  FileTypesPlaces p;
  const QString home = QDir::homePath();
  // Relative values are invalid by the base directory rules and are ignored.
  const QString data = qEnvironmentVariable("XDG_DATA_HOME");
  // An unset variable reads as an empty string, which is not an absolute path, so it takes the
  // default as well.
  p.dataHome = QDir::isAbsolutePath(data) ? data : home + QStringLiteral("/.local/share");
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  p.configHome = QDir::isAbsolutePath(config) ? config : home + QStringLiteral("/.config");
  p.program = program;
  return p;
}

// A missing or unreadable entry gives an empty list, the same as nothing associated.
std::vector<FileType> InstalledFileTypes(const FileTypesPlaces& places) {
  QFile file(EntryPath(places));
  std::vector<FileType> out;
  if (!file.open(QIODevice::ReadOnly)) return out;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (!line.startsWith(QLatin1String("MimeType="))) continue;
    // 9 is the length of "MimeType=".
    const QStringList types = line.mid(9).trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const FileTypeInfo& info : FileTypeTable())
      if (types.contains(QString::fromLatin1(info.mimeType))) out.push_back(info.type);
  }
  return out;
}

FileTypesResult AssociateFileTypes(const FileTypesPlaces& places, const std::vector<FileType>& types,
                                   const ToolRunner& run) {
  std::vector<FileType> all = InstalledFileTypes(places);
  all.insert(all.end(), types.begin(), types.end());
  // The entry gets old and new types together, but only the new ones become defaults: with Rec
  // installed and Qes added, it lists Qes and Rec while xdg-mime is given Qes alone.
  return Apply(places, Ordered(all), Ordered(types), {}, run);
}

FileTypesResult RemoveFileTypes(const FileTypesPlaces& places, const std::vector<FileType>& types,
                                const ToolRunner& run) {
  std::vector<FileType> left;
  for (FileType t : InstalledFileTypes(places))
    if (!Contains(types, t)) left.push_back(t);
  QStringList dropped;
  // Names the requested types whether or not the entry listed them, so a leftover default goes
  // too.
  for (FileType t : Ordered(types)) dropped << QString::fromLatin1(InfoOf(t)->mimeType);
  return Apply(places, Ordered(left), {}, dropped, run);
}

QString DesktopExecLine(const QString& program) {
  // Quoted as one argument: inside the quotes ", `, $ and \ take a backslash.
  // The value as a whole then doubles each backslash, and a literal "%" is "%%".
  QString quoted = QStringLiteral("\"");
  // The two passes must keep this order, as the second doubles the backslashes added by the first:
  // a$b becomes a\$b and then a\\$b, and a single backslash ends up as four.
  for (QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  QString value;
  for (QChar c : quoted) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%')) value += c;
    value += c;
  }
  // Added after the doubling, so this "%" stays single and marks where the file name goes.
  return value + QStringLiteral(" %f");
}

QString DesktopEntryText(const QString& program, const std::vector<FileType>& types) {
  QString mime;
  for (FileType t : Ordered(types)) mime += QString::fromLatin1(InfoOf(t)->mimeType) + QLatin1Char(';');
  // Both values go in through one arg call, so a "%2" inside the program path is not taken for a
  // placeholder.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Quendra\n"
             "GenericName=Survey data entry\n"
             "Comment=Questionnaires, data files, checks and data entry\n"
             "Exec=%1\n"
             "Icon=quendra\n"
             "Terminal=false\n"
             "Categories=Office;Database;\n"
             "MimeType=%2\n")
      .arg(DesktopExecLine(program), mime);
}

QString MimePackageText(const std::vector<FileType>& types) {
  QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  for (FileType t : Ordered(types)) {
    const FileTypeInfo& info = *InfoOf(t);
    // Log is skipped, since the desktop defines that type itself.
    if (!info.ownType) continue;
    text += QStringLiteral("  <mime-type type=\"%1\">\n").arg(QString::fromLatin1(info.mimeType));
    // Rec has an "application/" type and so gets no plain text parent.
    if (QString::fromLatin1(info.mimeType).startsWith(QLatin1String("text/")))
      text += QStringLiteral("    <sub-class-of type=\"text/plain\"/>\n");
    // The description is translated text and may hold "&" or "<", which would break the XML.
    text += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(Tr(info.description)));
    text += QStringLiteral("    <glob pattern=\"*%1\" case-sensitive=\"false\"/>\n")
                .arg(QString::fromLatin1(info.extension));
    text += QStringLiteral("  </mime-type>\n");
  }
  return text + QStringLiteral("</mime-info>\n");
}

}  // namespace quendra::app

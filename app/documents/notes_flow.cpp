/*
 * Opens the notes file that belongs to a chosen data file, first making it with a heading if it
 * does not exist. Notes that are already there are not rewritten.
 */
#include "app/documents/notes_flow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/common/qt_text.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

bool DataEntryNotesCommand(DocFlowContext& context) {
  const std::string rec = AskDataFile(context, 20700);
  if (rec.empty()) return false;
  const QFileInfo info(PathToQt(rec));
  // Only the last extension is replaced: /data/survey.v2.rec gives /data/survey.v2.not.
  const QString notes = info.dir().filePath(info.completeBaseName() + QStringLiteral(".not"));
  if (context.addRecentFile) context.addRecentFile(PathFromQt(notes));
  if (!QFileInfo::exists(notes)) {
    QFile file(notes);
    // The file is opened without the Text flag, so these CRLF pairs are written unchanged on every
    // platform.
    const std::string header =
        core::Format(core::GetText(20702), {FromQt(QDir::toNativeSeparators(PathToQt(rec)))}) + "\r\n\r\n";
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(header.data(), static_cast<qint64>(header.size())) != static_cast<qint64>(header.size())) {
      file.close();
      QFile::remove(notes);
      core::ErrorMsg(*context.ui,
                     core::Format(core::GetText(20704), {FromQt(notes)}) + "\r\r" + core::GetText(20208));
      return false;
    }
  }
  if (context.main.openInEditor) context.main.openInEditor(notes);
  return true;
}

}  // namespace quendra::app

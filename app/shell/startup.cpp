#include "app/shell/startup.h"

#include <QDir>

#include "app/common/data_folder.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "core/text/texts.h"

namespace quendra::app {

void PrepareContext(AppContext& context, const QStringList& args, const StartupPlaces& places) {
  // Help, welcome and language files: beside the program, or installed in ../share/quendra.
  context.programDir = DataFolder(places.programDir);
  context.commandLine = CommandLine::Parse(args);
  context.settingsPath =
      SettingsFilePath(context.commandLine, places.programDir, places.programDirWritable, places.configDir);
  context.settings = Settings::Load(PathFromQt(context.settingsPath), places.screen.width(), places.screen.height());
  if (!context.commandLine.language.isEmpty()) {
    // As if chosen in the options dialog: kept for this run and written at exit.
    context.settings.language = FromQt(context.commandLine.language);
    context.settings.noLangError = false;
  }
  SetConfirmPosition(QPoint(context.settings.savePosX, context.settings.savePosY));

  core::LanguageSettings language{context.settings.language, context.settings.langCounter,
                                  context.settings.noLangError};
  core::LoadLanguage(*context.ui, PathFromQt(context.programDir), language);
  context.settings.language = language.language;
  context.settings.langCounter = language.langCounter;
  context.settings.noLangError = language.noLangError;
  context.helpFile = QDir(context.programDir).filePath(QStringLiteral("help/index.html"));
}

}  // namespace quendra::app

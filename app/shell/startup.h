#pragma once
// The start of a run before any window exists: the command line, where the
// settings file lives, the settings themselves and the language.

#include <QSize>
#include <QString>
#include <QStringList>

#include "app/shell/main_window.h"

namespace quendra::app {

struct StartupPlaces {
  QString programDir;               // the program's folder (language, help and welcome files)
  bool programDirWritable = false;  // settings live beside the program only when it is
  QString configDir;                // the user's config folder otherwise
  QSize screen{1024, 768};          // for the default window rectangles
};

// Fills context (command line, settings path and settings, language loaded
// into the text table, help file) from the arguments without the program
// name. A "/LANG=" language counts as chosen for this run and is written at
// exit. context.ui must be set: the language warning may ask.
void PrepareContext(AppContext& context, const QStringList& args, const StartupPlaces& places);

}  // namespace quendra::app

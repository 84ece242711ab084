/*
 * Copies the closing window's frame and the state shared by editors and confirmation boxes into
 * the settings, then saves them in one call, so the copying has to come first.
 */
#include "app/shell/exit_settings.h"

#include <QDir>

#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/editor/editor_state.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

void SaveSettingsAtExit(core::Interaction& ui, Settings& s, const QRect& frame, bool maximized,
                        const QString& settingsPath, const QString& programDir) {
  s.mainWinTop = frame.top();
  s.mainWinLeft = frame.left();
  // QRect's bottom is top + height - 1, so one is added: top 100 and height 640 give 739, stored
  // as 740.
  s.mainWinBot = frame.bottom() + 1;
  s.mainWinRight = frame.right() + 1;
  s.mainWinMax = maximized;
  s.autoIndent = Editors().autoIndent;
  const QPoint confirm = ConfirmPosition();
  s.savePosX = confirm.x();
  s.savePosY = confirm.y();
  const QString path = settingsPath.isEmpty() ? QDir(programDir).filePath(QStringLiteral("quendra.ini")) : settingsPath;
  if (!s.Save(PathFromQt(path))) core::ErrorMsg(ui, core::Format(core::GetText(20201), {FromQt(path)}));
}

}  // namespace quendra::app

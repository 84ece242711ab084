// The main window's Help menu and the open-file count: help pages beside the
// program, the introduction document, and the addresses kept in the settings.

#include <QDir>
#include <QFileInfo>

#include "app/common/help_window.h"
#include "app/common/qt_text.h"
#include "app/shell/main_window.h"
#include "checks/process_state.h"
#include "core/interaction.h"
#include "core/platform.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"

namespace quendra::app {

// Opens the program's help pages, its introduction document and the addresses kept in the
// settings, and reports how many data files are open. Help pages are file names below help/ in the
// program folder and go to one shared help window, while the introduction and the addresses are
// passed to the platform service, which may be null.
void MainWindow::showHelp(const QString& page) {
  const QString file = QDir(context_.programDir).filePath(QStringLiteral("help/") + page);
  auto* help = HelpWindow::instance(this);
  help->showPage(file);
}

void MainWindow::helpContents() { showHelp(QStringLiteral("index.html")); }
void MainWindow::helpShortcuts() { showHelp(QStringLiteral("shortcuts.html")); }
void MainWindow::helpAboutNews() { showHelp(QStringLiteral("news.html")); }

// Tries a language version first: if text 105 were "xx", the file would be qndintro_xx.html. With
// the built-in texts, a suffix starting with "**" or no such file, it falls back to qndintro.html.
void MainWindow::helpIntroduction() {
  const QString suffix = ToQt(core::GetText(105));
  QString file;
  if (!core::UsingBuiltinTexts() && !suffix.startsWith(QLatin1String("**")))
    file = QDir(context_.programDir).filePath(QStringLiteral("qndintro_%1.html").arg(suffix));
  if (file.isEmpty() || !QFileInfo::exists(file))
    file = QDir(context_.programDir).filePath(QStringLiteral("qndintro.html"));
  // The tests run left to right, so the platform is called only when the file exists and the
  // pointer is set; failure at any step gives the same message.
  if (!QFileInfo::exists(file) || context_.platform == nullptr ||
      !context_.platform->openDocument(PathFromQt(file)))
    core::ErrorMsg(ui_, core::GetText(20216));
}

// An empty address or a null platform makes the command do nothing, without a message.
void MainWindow::openUrlSetting(const std::string& address) {
  if (!address.empty() && context_.platform != nullptr) context_.platform->openDocument(address);
}

void MainWindow::helpHomepage() { openUrlSetting(context_.settings.homePage); }
void MainWindow::helpEmailNews() { openUrlSetting(context_.settings.emailNews); }

void MainWindow::showOpenFileCount() {
  const auto& related = checks::RelationRegistry();
  core::InfoMsg(ui_, "No. of open datafiles is " + std::to_string(core::OpenDataFileCount()) + "\r" +
                         (related.empty() ? std::string("RelateFiles=NIL")
                                          : "RelateFiles.Count=" + std::to_string(related.size())));
}

}  // namespace quendra::app

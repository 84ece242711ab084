// Runs, the tray icon and quitting.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QUrl>

#include "launcher/batch_editor.h"
#include "launcher/cp1252.h"
#include "launcher/desktop_entry.h"
#include "launcher/launcher_window.h"
#include "launcher/qt_batch_platform.h"

namespace kaskader {
namespace {

QIcon RedIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(200, 20, 20));
  painter.setPen(QPen(QColor(120, 0, 0), 2));
  painter.drawEllipse(3, 3, 26, 26);
  painter.setPen(Qt::white);
  painter.setFont(QFont("Sans", 14, QFont::Bold));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, "K");
  return QIcon(pixmap);
}

// Never gives RunEnd::None, so a run started from the window always has something to do at its
// end. ShowWindow leaves the switch and shares the last return.
RunEnd RunEndFor(EndAction action) {
  switch (action) {
    case EndAction::Reduce:
      return RunEnd::Reduce;
    case EndAction::Quit:
      return RunEnd::Quit;
    case EndAction::ShowWindow:
      break;
  }
  return RunEnd::ShowWindow;
}

}  // namespace

// Only prepares the run and starts the timer; the lines are carried out step by step in tick().
// The runner gets its own copy of the lines, so later edits do not reach it.
void LauncherWindow::runBatch(RunEnd end) {
  // One run at a time: a second request is dropped, not queued.
  if (runner_) return;
  std::vector<std::string> lines;
  for (const QString& line : editor_->lines()) {
    std::string bytes;
    // Only saved or loaded text is run, so this always converts; a character
    // that cannot be written stays a "?" and its order fails visibly.
    if (!Utf8ToCp1252(line.toStdString(), bytes)) {
      bytes = QString(line)
                  .replace(QRegularExpression("[^\\x{0}-\\x{ff}]"), "?")
                  .toLatin1()
                  .toStdString();
    }
    lines.push_back(std::move(bytes));
  }
  runner_ = std::make_unique<BatchRunner>(std::move(lines), *platform_, settings_.language);
  run_end_ = end;
  run_timer_.start();
  updateCommands();
}

void LauncherWindow::tick() {
  if (!runner_) return;
  // No ticks while a line runs: a waited order may take hours.
  run_timer_.stop();
  const bool more = runner_->Tick();
  // quitLauncher() may have been called while Tick() was at work. Then the timer must stay stopped
  // and finishRun() must not act on the window.
  if (quitting_ || !runner_) return;
  if (more) {
    run_timer_.start();
  } else {
    finishRun();
  }
}

// The runner is released and run_end_ cleared before the signal goes out, so a slot can start a
// new run at once. `end` keeps this run's own ending, whatever that slot sets.
void LauncherWindow::finishRun() {
  runner_.reset();
  updateCommands();
  const RunEnd end = run_end_;
  run_end_ = RunEnd::None;
  emit runFinished();
  switch (end) {
    case RunEnd::Quit:
      quitLauncher();
      break;
    case RunEnd::Reduce:
      reduceToTray();
      break;
    case RunEnd::ShowWindow:
      showFromTray();
      break;
    case RunEnd::None:
      break;
  }
}

void LauncherWindow::executeFromWindow() {
  // Unsaved changes are settled first; if saveChanges() returns false, nothing runs and the window
  // stays.
  if (isRunning() || !saveChanges(SaveFrom::Other)) return;
  if (editor_->lines().isEmpty()) return;
  // The result is not needed: without a tray the window simply stays visible during the run.
  reduceToTray();
  runBatch(RunEndFor(settings_.end_action));
}

// Leaves the launcher either way: at once when the file cannot be loaded, otherwise after the last
// line.
void LauncherWindow::runFileAndQuit(const QString& path) {
  if (!loadFile(path)) {
    quitLauncher();
    return;
  }
  runBatch(RunEnd::Quit);
}

// Creates the icon at most once. The menu must exist by then, which is why reduceToTray() calls
// rebuildTrayMenu() first.
void LauncherWindow::ensureTray() {
  if (tray_ || !tray_available_) return;
  tray_ = new QSystemTrayIcon(RedIcon(), this);
  tray_->setObjectName("trayIcon");
  tray_->setToolTip(text(Txt::Title) + ' ' + text(Txt::Version));
  tray_->setContextMenu(tray_menu_.get());
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger) showFromTray();
  });
}

void LauncherWindow::rebuildTrayMenu() {
  if (!tray_menu_) tray_menu_ = std::make_unique<QMenu>();
  // Also deletes the old file actions, since the menu is their parent.
  tray_menu_->clear();
  tray_menu_->setObjectName("trayMenu");
  for (int i = 0; i < file_list_->count(); ++i) {
    // Copied into the action below, because the list item may be gone by the time the user clicks.
    const QString name = file_list_->item(i)->text();
    auto* action = new QAction(name, tray_menu_.get());
    connect(action, &QAction::triggered, this, [this, name] {
      // Checked before loading, so a click during a run does not replace the loaded file.
      if (isRunning()) return;
      if (loadFile(QDir(options_.folder).filePath(name))) runBatch(RunEnd::None);
    });
    // Each file goes on top, as the launcher always listed them.
    tray_menu_->insertAction(
        tray_menu_->actions().isEmpty() ? nullptr : tray_menu_->actions().first(), action);
  }
  tray_menu_->addSeparator();
  tray_menu_->addAction(text(Txt::TrayAbout), this, [this] { showAbout(); });
  tray_menu_->addAction(text(Txt::TrayShow), this, [this] { showFromTray(); });
  tray_menu_->addAction(text(Txt::TrayQuit), this, [this] { quitLauncher(); });
  if (tray_) tray_->setContextMenu(tray_menu_.get());
}

// Returns true only when the window is hidden behind a visible icon. False means that saving was
// refused or there is no tray, and the window has not been left hidden by this call.
bool LauncherWindow::reduceToTray() {
  if (!saveChanges(SaveFrom::Other)) return false;
  hide();
  rebuildTrayMenu();
  ensureTray();
  if (!tray_) {
    // No tray on this desktop: the window is the only way back.
    show();
    return false;
  }
  tray_->show();
  return true;
}

void LauncherWindow::showFromTray() {
  // Files may have come or gone while the window was hidden.
  refreshFileList(QFileInfo(current_file_).fileName());
  // The list holds bare names from options_.folder. If /a/x.wbt is loaded while the folder is /b,
  // an x.wbt in the list is another file, so nothing may stay selected.
  if (current_file_.isEmpty() ||
      QFileInfo(current_file_).absolutePath() != QDir(options_.folder).absolutePath()) {
    file_list_->setCurrentItem(nullptr);
  }
  showNormal();
  raise();
  activateWindow();
}

void LauncherWindow::startReduced() {
  auto* splash = new QLabel(text(Txt::Title) + "\n" + text(Txt::Version));
  splash->setObjectName("startPanel");
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  splash->setAlignment(Qt::AlignCenter);
  splash->setFont(QFont("Sans", 14, QFont::Bold));
  splash->resize(250, 100);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The panel must have its size by now. On a 1920x1080 screen at the origin the centres are
    // (959,539) and (124,49), so it moves to (835,490).
    splash->move(screen->geometry().center() - splash->rect().center());
  }
  splash->show();
  // The panel deletes itself when closed; the guard turns null if that happens before the two
  // seconds are up.
  QPointer<QLabel> guard(splash);
  QTimer::singleShot(2000, this, [this, guard] {
    if (guard) guard->close();
    // Without a tray, or if saving is refused, the window is shown so that the launcher stays
    // reachable.
    if (!reduceToTray()) showFromTray();
  });
}

// Returns false, with nothing changed, when saveChanges() refuses.
bool LauncherWindow::quitLauncher() {
  if (quitting_) return true;
  if (!saveChanges(SaveFrom::Other)) return false;
  // Set before the steps below, so a further call made from within them returns at once.
  quitting_ = true;
  // Stopped but not released: tick() may still be inside this runner's Tick() further up the call
  // stack.
  if (runner_) runner_->Stop();
  run_timer_.stop();
  if (qt_platform_) qt_platform_->requestQuit();
  writeSettings();
  if (tray_) tray_->hide();
  emit quitRequested();
  close();
  return true;
}

void LauncherWindow::writeSettings() {
  // For a maximized window this is the size it returns to, so the full-screen size is not saved.
  // The current geometry serves when there is no such size.
  const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
  settings_.left = g.x();
  settings_.top = g.y();
  settings_.width = g.width();
  settings_.height = g.height();
  std::string error;
  if (!WriteLauncherSettings(QFile::encodeName(settingsPath()).toStdString(), settings_, error)) {
    prompts_->warn(text(Txt::Title),
                   text(Txt::CannotSave).arg(settingsPath(), QString::fromStdString(error)));
  }
}

void LauncherWindow::openHelp() {
  const QString name = settings_.language == Language::English ? "kaskad_e.html" : "kaskad_f.html";
  const QString path = QDir(options_.help_folder).filePath(name);
  if (!QFileInfo::exists(path) || !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
    prompts_->warn(text(Txt::Title), text(Txt::HelpNotFound).arg(QDir::toNativeSeparators(path)));
  }
}

void LauncherWindow::showAbout() {
  prompts_->about(text(Txt::Title),
                  text(Txt::Title) + ' ' + text(Txt::Version) + "\n\n" + text(Txt::AboutText));
}

bool LauncherWindow::autostartExists() const {
  return !options_.autostart_path.isEmpty() && QFileInfo::exists(options_.autostart_path);
}

// Switching off when no entry exists is not an error.
void LauncherWindow::toggleAutostart(bool on) {
  const QString path = options_.autostart_path;
  QString error;
  if (path.isEmpty()) {
    error = "HOME";
  } else if (on) {
    std::string why;
    // The autostart folder may not exist yet on a new account.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(),
                             AutostartEntryText(options_.program_path.toStdString()), why)) {
      error = QString::fromStdString(why);
    }
  } else if (QFile::exists(path)) {
    QFile file(path);
    if (!file.remove()) error = file.errorString();
  }
  if (!error.isEmpty()) {
    prompts_->warn(text(Txt::Title), text(Txt::CannotAutostart).arg(error));
  }
  // Set from what is on disk, not from `on`, so the tick goes back after a failed change.
  actions_[Txt::AutoStart]->setChecked(autostartExists());
}

}  // namespace kaskader

#pragma once
// The launcher's one window: the batch files of its folder, the lines of the
// chosen one, the options of the current line, and the tray icon it hides in.
// Its texts come from launcher_texts in the language of the settings and
// switch in place when the language changes.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

#include "launcher/batch_run.h"
#include "launcher/launcher_prompts.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_texts.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QWidget;

namespace kaskader {

class BatchEditor;
class QtBatchPlatform;

struct LauncherOptions {
  QString folder;                      // where the batch files and Kaskader.ini live
  QString program_path;                // this program, for the autostart entry
  QString help_folder;                 // where kaskad_f.html and kaskad_e.html are
  QString autostart_path;              // the XDG autostart entry
  LauncherPrompts* prompts = nullptr;  // null: ordinary dialogs
  BatchPlatform* platform = nullptr;   // null: QProcess and the desktop
  int tray_available = -1;             // -1: ask the desktop; 0 or 1 in tests
  int tick_ms = 100;                   // the run timer's period
};

// What happens when a run has passed its last line.
enum class RunEnd { None, ShowWindow, Reduce, Quit };

class LauncherWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit LauncherWindow(const LauncherOptions& options, QWidget* parent = nullptr);
  ~LauncherWindow() override;

  Language language() const { return settings_.language; }
  void setLanguage(Language language);
  const LauncherSettings& settings() const { return settings_; }
  QString settingsPath() const;

  QString currentFile() const { return current_file_; }
  bool isModified() const;
  bool isRunning() const { return runner_ != nullptr; }
  BatchEditor* editor() const { return editor_; }
  QMenu* trayMenu() const { return tray_menu_.get(); }
  QString text(Txt id) const;

  // Loads a batch file into the editor (not modified) and selects it in the list.
  bool loadFile(const QString& path);
  // Runs the editor's lines; `end` applies once the last one has been run.
  void runBatch(RunEnd end);
  // Runs a batch file named on the command line without showing the window,
  // then quits.
  void runFileAndQuit(const QString& path);
  // Hides the window into the tray (saving pending changes first). Returns
  // false when the window stays shown (no tray, or the save was cancelled).
  bool reduceToTray();
  void showFromTray();
  // Saves pending changes, writes the settings, removes the tray icon and
  // emits quitRequested. Returns false when the user cancelled a save.
  bool quitLauncher();
  // Starts with the small title window, then reduces to the tray.
  void startReduced();

  enum class SaveFrom { Command, SaveAs, Other };
  // Saves pending changes as the trigger asks; false when cancelled or failed
  // (the editor then keeps its text).
  bool saveChanges(SaveFrom from);

 signals:
  void quitRequested();
  void runFinished();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildActions();
  void buildMenus();
  void buildToolBar();
  void buildCentral();
  void retranslate();
  void applySettings();
  void updateCommands();
  void updateNewSaveButton();
  void setEditorShown(bool shown);

  // Files (launcher_window_files.cpp).
  void refreshFileList(const QString& select = {});
  void fileClicked(QListWidgetItem* item);
  void fileDoubleClicked(QListWidgetItem* item);
  void newOrSave();
  void duplicateBatch();
  void deleteBatch();
  void saveAs();
  void insertOrder();
  void reloadCurrent();
  bool writeTo(const QString& path);
  QString askSaveName();

  // Line options.
  void showLineOptions();
  void lineOptionsChanged();

  // Tray and runs (launcher_tray.cpp).
  void ensureTray();
  void rebuildTrayMenu();
  void tick();
  void finishRun();
  void executeFromWindow();
  void openHelp();
  void showAbout();
  void toggleAutostart(bool on);
  bool autostartExists() const;
  void writeSettings();

  LauncherOptions options_;
  LauncherSettings settings_;
  std::unique_ptr<LauncherPrompts> own_prompts_;
  LauncherPrompts* prompts_;
  QtBatchPlatform* qt_platform_ = nullptr;
  BatchPlatform* platform_;
  QString current_file_;
  bool tray_available_;

  BatchEditor* editor_ = nullptr;
  QListWidget* file_list_ = nullptr;
  QGroupBox* options_box_ = nullptr;
  QComboBox* mode_combo_ = nullptr;
  QCheckBox* wait_check_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QWidget* left_panel_ = nullptr;
  std::map<Txt, QAction*> actions_;
  QAction* tb_new_ = nullptr;
  QAction* tb_show_ = nullptr;
  QAction* tb_insert_ = nullptr;
  QAction* tb_exec_ = nullptr;
  QAction* tb_reduce_ = nullptr;
  QAction* tb_quit_ = nullptr;
  std::map<Txt, QMenu*> menus_;
  QActionGroup* end_group_ = nullptr;
  QActionGroup* button_group_ = nullptr;
  QActionGroup* language_group_ = nullptr;

  QSystemTrayIcon* tray_ = nullptr;
  std::unique_ptr<QMenu> tray_menu_;
  QTimer run_timer_;
  std::unique_ptr<BatchRunner> runner_;
  RunEnd run_end_ = RunEnd::None;
  bool quitting_ = false;
};

}  // namespace kaskader

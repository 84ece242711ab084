#pragma once
// The main window: a multiple-document area with the program's menus, the
// work-process and editor toolbars and the status bar. The rules it follows
// live in window_rules.h and recent_files.h.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/settings.h"
#include "app/shell/command_line.h"
#include "app/shell/recent_files.h"
#include "app/shell/window_rules.h"

class QLabel;
class QMdiArea;
class QProgressBar;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace quendra::core {
class Interaction;
class PlatformServices;
struct QesSettings;
}  // namespace quendra::core

namespace quendra::app {

class DataFormWindow;
class EditorWindow;
class ToolbarVisibility;
struct FlowContext;
struct DataFormOpenContext;
struct DocFlowContext;
struct ExportFlowContext;

// What the main window works with; owned by main() (or a test).
struct AppContext {
  Settings settings;
  CommandLine commandLine;
  QString programDir;    // where the program, its help and welcome files are
  QString settingsPath;  // where the settings are written at exit
  QString helpFile;      // the help contents page
  core::Interaction* ui = nullptr;
  core::PlatformServices* platform = nullptr;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
  ~MainWindow() override;

  QMdiArea* mdiArea() const { return mdi_; }
  // The menu action or toolbar button carrying a text number (null if none).
  QAction* action(int textNumber) const { return actions_.value(textNumber); }
  QToolButton* processButton(int textNumber) const { return processButtons_.value(textNumber); }
  QToolButton* editorButton(int textNumber) const { return editorButtons_.value(textNumber); }
  QToolBar* processToolBar() const { return processBar_; }
  QToolBar* editorToolBar() const { return editorBar_; }
  const ButtonStatus& buttonStatus() const { return status_; }
  const RecentList& recentFiles() const { return context_.settings.recent; }
  // The six status bar panels, index 0 to 5 from the left.
  QLabel* statusPanel(int index) const;

  // Applies the texts again (after a language change).
  void translate();
  // Sizes the work-process buttons to their captions.
  void ArrangeToolBarButtons();
  // Enables the commands that suit the active child window.
  void UpdateButtonStatus();

  // A new empty editor window.
  EditorWindow* newEditor();
  // Opens a file in a new editor window after checking it can be read.
  bool DoOpenQesfile(const QString& path);
  // Opens a data file for data entry.
  bool DoOpenDatafile(const QString& path);
  // Opens dropped (or otherwise given) files by the drop rules.
  void openDroppedFiles(const QStringList& paths);
  void addRecentFile(const QString& path);
  // Closes every child window, last first; false if one refused.
  bool CloseAll();
  // The work done on the first paint: welcome window, start file.
  void startUp();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  static constexpr int kEnterDataButton = 1013;

  void buildMenus();
  void buildProcessToolBar();
  void buildEditorToolBar();
  void buildStatusBar();
  // A menu item with its text number; without a handler it reports that the
  // command is not available yet.
  QAction* addItem(QMenu* menu, int number, std::function<void()> handler,
                   const QKeySequence& shortcut = QKeySequence());
  QMenu* addMenu(QMenu* parent, int number);
  void place();
  void updateRecentMenu();
  void updateToolbarMenu();
  void stretchLastPanel();
  QMdiSubWindow* addChild(QWidget* child);
  EditorWindow* activeEditor() const;
  ChildKind activeKind() const;
  bool childOpen() const;
  QString openDialog(const QString& title, int filterIndex, const QString& folder,
                     const QString& fileName);
  bool canOpen(const QString& path);
  void openChosenFile(const QString& path);
  void notAvailable(int textNumber);
  void showFormMenus();
  void openUrlSetting(const std::string& address);
  void showHelp(const QString& anchor);
  void runMakeDatafile();
  void showOptions();
  void showAbout();
  void addChecks();
  void runDocFlow(bool (*command)(DocFlowContext&));
  void runExportFlow(const std::function<bool(ExportFlowContext&)>& command);
  void adoptDataForm(DataFormWindow* form, const QString& title);
  FlowContext makeFlowContext();
  // The recent files, most recent first, without the empty places.
  std::vector<std::string> recentList() const;
  // What child windows (the data viewer) may ask of this window.
  MainWindowHooks childHooks();
  // What the data form opening is handed.
  DataFormOpenContext makeDataFormContext();
  // A data file for entry, any other file in an editor.
  void openByKind(const QString& path);

  // Commands.
  void fileNew();
  // File > Open; from the Define Data button, questionnaires are proposed first.
  void fileOpen(bool fromDefine = false);
  void enterData();
  void openRecent(int index);
  void helpContents();
  void helpShortcuts();
  void helpIntroduction();
  void helpHomepage();
  void helpEmailNews();
  void helpAboutNews();
  void makeDatafileButton();
  void forwardToEditor(void (EditorWindow::*slot)());
  void showOpenFileCount();

  AppContext& context_;
  core::Interaction& ui_;
  QMdiArea* mdi_;
  QToolBar* processBar_ = nullptr;
  QToolBar* editorBar_ = nullptr;
  QMap<int, QAction*> actions_;
  QMap<int, QToolButton*> processButtons_;
  QMap<int, QToolButton*> editorButtons_;
  QList<QLabel*> panels_;
  QProgressBar* progress_ = nullptr;  // placing a data form's fields
  QList<QPointer<QAction>> formMenus_;  // the active data form's menus in the menu bar
  QList<QAction*> recentActions_;
  QAction* recentSeparator_ = nullptr;
  QMenu* makePopup_ = nullptr;
  std::unique_ptr<ToolbarVisibility> toolbars_;
  ButtonStatus status_;
  bool startedUp_ = false;
  bool previewOpen_ = false;
  bool checkErrorShowFile_ = true;  // remembered between data files
  QString fileFilter_;
  QStringList filters_;
};

}  // namespace quendra::app

// The contexts the main window hands to its menu commands' flows: each flow
// reaches dialogs, editors and the recent-file list only through them.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include "app/checks/add_checks_flow.h"
#include "app/common/doc_flow_context.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "app/editor/editor_window.h"
#include "app/editor/make_datafile_flow.h"
#include "app/editor/pick_list.h"
#include "app/exchange/export_flow.h"
#include "app/form/data_form_window.h"
#include "app/form/open_data_form_flow.h"
#include "app/shell/about_box.h"
#include "app/shell/main_window.h"
#include "app/shell/options_flow.h"
#include "app/shell/tile_windows.h"
#include "core/interaction.h"
#include "core/platform.h"
#include "core/text/texts.h"
#include "entry/relate_open.h"

namespace quendra::app {

// Bundles what a command needs from the main window into context structs, so that command code
// asks for files, editors and child windows through callbacks. Methods such as runDocFlow build a
// context on the stack, hand it to one command and drop it when the command returns; the make
// methods return one to be passed on or nested. Pointers such as settings and showCheckFile aim at
// the window's own state, so changes made through them last, while recentFiles is a list taken
// when the context is built. The callbacks capture this, so the window must be alive when they
// run.
MainWindowHooks MainWindow::childHooks() {
  MainWindowHooks hooks;
  hooks.action = [this](int number) { return action(number); };
  hooks.clickProcessButton = [this](int number) {
    // With the toolbar hidden the request is dropped, and a number without a button is ignored
    // too. click() runs the same handler as a mouse click and does nothing on a disabled button.
    if (!processBar_->isVisible()) return;
    if (QToolButton* button = processButton(number)) button->click();
  };
  hooks.openInEditor = [this](const QString& path) { DoOpenQesfile(path); };
  hooks.closeAll = [this] { CloseAll(); };
  hooks.recentFiles = [this] { return recentList(); };
  return hooks;
}

// Empty places are skipped and the order is kept, so {"a", "", "b"} gives {"a", "b"}. An index
// into the result can therefore differ from the place in the settings: "b" moves from 2 to 1.
std::vector<std::string> MainWindow::recentList() const {
  std::vector<std::string> list;
  for (const std::string& p : context_.settings.recent)
    if (!p.empty()) list.push_back(p);
  return list;
}

FlowContext MainWindow::makeFlowContext() {
  FlowContext flow;
  flow.ui = &ui_;
  flow.parent = this;
  flow.activeEditor = activeEditor();
  flow.recentFiles = recentList();
  const Settings& s = context_.settings;
  flow.autoFieldNames = s.fieldNaming;
  flow.updFieldNameInQuest = s.updFName;
  flow.qes.nameCase = s.nameCase;
  flow.qes.tabValue = s.tabValue;
  flow.qes.lineHeight = s.lineHeight;
  flow.qes.firstId = s.firstId;
  flow.dataFormFont = QFont(ToQt(s.dataFormFont.name), s.dataFormFont.size);
  flow.newEditor = [this] { return newEditor(); };
  // Walks the child windows at each call, so editors opened after the context was built are found;
  // a window holding anything but an EditorWindow fails the cast and is left out. activeEditor, by
  // contrast, is fixed when the context is built.
  flow.editors = [this] {
    QList<EditorWindow*> list;
    for (QMdiSubWindow* sub : mdi_->subWindowList())
      if (auto* e = qobject_cast<EditorWindow*>(sub->widget())) list << e;
    return list;
  };
  flow.addRecentFile = [this](const std::string& p) { addRecentFile(PathToQt(p)); };
  return flow;
}

void MainWindow::addChecks() {
  AddChecksContext flow;
  flow.ui = &ui_;
  flow.settings = &context_.settings;
  flow.programDir = context_.programDir;
  flow.layout = makeFlowContext().qes;
  // Changes only this context's layout; the next call of makeFlowContext starts from the settings
  // again.
  flow.layout.datesTo10 = false;
  flow.recentFiles = recentList();
  flow.addRecentFile = [this](const std::string& p) { addRecentFile(PathToQt(p)); };
  flow.askDataFile = [this](const QString& t, const QString& dir, const QString& f) { return openDialog(t, 2, dir, f); };
  flow.showForm = [this](DataFormWindow* form) { adoptDataForm(form, form->windowTitle()); };
  flow.newEditor = [this] { return newEditor(); };
  flow.tileVertically = [this] { TileSubWindows(*mdi_, Qt::Vertical); };
  // makeDataFormContext passes the address of the same member, so a choice stored by one flow is
  // seen by the other.
  flow.showCheckFile = &checkErrorShowFile_;
  AddChecksCommand(flow);
}

// The context is a local, so a command must not keep a reference to it after returning. The
// command's bool result is not used.
void MainWindow::runDocFlow(bool (*command)(DocFlowContext&)) {
  DocFlowContext flow;
  flow.ui = &ui_;
  flow.parent = this;
  flow.settings = &context_.settings;
  flow.recentFiles = recentList();
  flow.addRecentFile = [this](const std::string& p) { addRecentFile(PathToQt(p)); };
  flow.askDataFile = [this](const QString& t, const QString& dir, const QString& f) { return openDialog(t, 2, dir, f); };
  flow.askDataFiles = [this](const QString& dir) {
    // Qt separates file filters with ";;", so the second one here offers all files. Cancelling the
    // dialog gives an empty list.
    return QFileDialog::getOpenFileNames(this, QString(), dir, Tr(25648) + QStringLiteral(";;All (*.*)"));
  };
  flow.newEditor = [this] { return newEditor(); };
  flow.addChild = [this](QWidget* child) { addChild(child); };
  flow.main = childHooks();
  command(flow);
}

void MainWindow::runExportFlow(const std::function<bool(ExportFlowContext&)>& command) {
  ExportFlowContext flow;
  flow.ui = &ui_;
  flow.parent = this;
  flow.settings = &context_.settings;
  flow.recentFiles = recentList();
  flow.addRecentFile = [this](const std::string& p) { addRecentFile(PathToQt(p)); };
  flow.askDataFile = [this](const QString& dir, const QString& f) { return openDialog(QString(), 2, dir, f); };
  flow.newEditor = [this] { return newEditor(); };
  flow.showCheckErrors = [this](const std::string& chk, const std::string& errors) {
    // Built when the errors are to be shown, not when the export starts, so it holds the editor
    // and recent files of that moment.
    DataFormOpenContext open = makeDataFormContext();
    ShowCheckErrors(open, chk, errors);
  };
  command(flow);
}

DataFormOpenContext MainWindow::makeDataFormContext() {
  DataFormOpenContext flow;
  flow.ui = &ui_;
  flow.settings = &context_.settings;
  flow.revise = makeFlowContext();
  flow.mainWindow = this;
  flow.mdi = mdi_;
  // Null until buildMenus has created the action, so contexts are to be made only after the menus
  // exist.
  flow.relateTreeAction = action(1620);
  flow.autoSave = context_.commandLine.autoSave;
  flow.confirm = context_.commandLine.confirm;
  flow.adopt = [this](DataFormWindow* form, const QString& title) { adoptDataForm(form, title); };
  flow.newEditor = [this] { return newEditor(); };
  flow.tileVertically = [this] { TileSubWindows(*mdi_, Qt::Vertical); };
  flow.showCheckFile = &checkErrorShowFile_;
  return flow;
}

void MainWindow::showOptions() {
  OptionsContext flow;
  flow.ui = &ui_;
  flow.parent = this;
  flow.settings = &context_.settings;
  flow.settingsPath = context_.settingsPath;
  flow.programDir = context_.programDir;
  // Runs while the options command is still active. translate() handles the main window itself;
  // the shared pick list and the widget inside each child window are then translated one by one.
  flow.retranslate = [this] {
    translate();
    TranslateForm(&FieldPickList::instance());
    for (QMdiSubWindow* sub : mdi_->subWindowList()) TranslateForm(sub->widget());
  };
  OptionsCommand(flow);
}

void MainWindow::showAbout() {
  // Credits (topic 10) and funding (topic 110) both live on the contents page.
  AboutBox(context_.programDir, [this](int) { showHelp(QStringLiteral("index.html")); }, this).exec();
}

void MainWindow::runMakeDatafile() {
  FlowContext flow = makeFlowContext();
  MakeDatafileCommand(flow);
}

}  // namespace quendra::app

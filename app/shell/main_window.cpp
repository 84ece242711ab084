/*
 * Runs the main window: it builds the menus, bars and status panels, holds the child windows in an
 * MDI area and keeps buttons and menus in step with the active child. Opening, closing or
 * activating a child leads to UpdateButtonStatus, which derives a status from the visible children
 * and applies it to the actions. Editors and forms report back through global hooks, set while the
 * window is built and cleared in its destructor. The first show queues startUp; closing passes
 * through CloseAll before the settings are saved.
 */
#include "app/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_window.h"
#include "app/editor/pick_list.h"
#include "app/form/data_form_window.h"
#include "app/shell/exit_settings.h"
#include "app/shell/options_flow.h"
#include "app/shell/toolbar_visibility.h"
#include "app/shell/welcome_window.h"
#include "app/tools/archive_flow.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

constexpr int kPanelCount = 6;

// Removes each "&", so a caption can be measured or quoted without its shortcut mark.
QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

}  // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context), ui_(*context.ui), mdi_(new QMdiArea(this)) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Quendra 3.02"));
  setCentralWidget(mdi_);
  mdi_->setObjectName("mdiArea");
  resize(900, 640);
  // Puts confirmation boxes back where the last session left them; SaveSettingsAtExit stores the
  // position again.
  SetConfirmPosition(QPoint(context_.settings.savePosX, context_.settings.savePosY));

  // The order matters: ToolbarVisibility takes references to both bars, and UpdateButtonStatus
  // below needs the buttons, the actions and the status panels.
  buildMenus();
  buildProcessToolBar();
  buildEditorToolBar();
  toolbars_ = std::make_unique<ToolbarVisibility>(context_.settings, *this, *processBar_, *editorBar_,
                                                  [this] { updateToolbarMenu(); });
  buildStatusBar();
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
    UpdateButtonStatus();
    showFormMenus();
  });

  EditorState& editors = Editors();
  const Settings& s = context_.settings;
  ApplyEditorSettings(s);
  editors.autoIndent = s.autoIndent;
  // These hooks live in the shared editor state and capture this window, so they must not outlive
  // it.
  editors.addRecentFile = [this](const std::string& path) { addRecentFile(PathToQt(path)); };
  editors.showStatus = [this](const QString& text, bool) { panels_[0]->setText(text); };

  translate();
  place();
  // "/NOTOOLBARS" hides both bars for this run and leaves the two settings as they are.
  processBar_->setVisible(context_.settings.prcsToolBar && !context_.commandLine.noToolbars);
  editorBar_->setVisible(context_.settings.edToolBar && !context_.commandLine.noToolbars);
  updateToolbarMenu();
  setAcceptDrops(true);
  UpdateButtonStatus();
}

MainWindow::~MainWindow() {
  // The editors' and forms' hooks point at this window.
  Editors().addRecentFile = nullptr;
  Editors().showStatus = nullptr;
  SetFormBuildProgress(nullptr);
  // Children closed but not yet deleted go with this window: they must not
  // call back into it while it is being taken apart.
  mdi_->disconnect(this);
  // The children are deleted by the base class, after this class's members are gone. Without this,
  // the `destroyed` signal connected in addChild would run UpdateButtonStatus on them.
  for (QObject* child : mdi_->findChildren<QObject*>()) child->disconnect(this);
}

// Gives null for an index outside the panels, so callers have to test the result.
QLabel* MainWindow::statusPanel(int index) const {
  return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("statusBar");
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QStringLiteral("statusPanel%1").arg(i + 1));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumWidth(i == kPanelCount - 1 ? 40 : 80);
    // Only the last panel has a stretch factor, so it alone takes the spare width.
    bar->addPermanentWidget(panel, i == kPanelCount - 1 ? 1 : 0);
    panels_ << panel;
  }
  progress_ = new QProgressBar(bar);
  progress_->setObjectName("progressBar");
  progress_->setMaximumWidth(200);
  progress_->setTextVisible(false);
  progress_->hide();
  bar->addWidget(progress_);
  // Called with each step of a form being built; a negative step means the end and hides the bar.
  SetFormBuildProgress([this](int step, int total) {
    if (step < 0) {
      progress_->hide();
      return;
    }
    progress_->setRange(0, total);
    progress_->setValue(step);
    if (!progress_->isVisible()) progress_->show();
    // Paints at once, as the build may not return to the event loop between steps.
    progress_->repaint();
  });
}

// ---- texts and layout -------------------------------------------------------

void MainWindow::translate() {
  TranslateForm(this);
  // Button widths depend on their captions, so this has to follow the translation.
  ArrangeToolBarButtons();
  filters_ = {Tr(2102), Tr(2104), Tr(2106), Tr(2108), Tr(2110), Tr(2112)};
  fileFilter_ = filters_.join(QStringLiteral(";;"));
  updateToolbarMenu();
}

void MainWindow::ArrangeToolBarButtons() {
  for (auto it = processButtons_.begin(); it != processButtons_.end(); ++it) {
    QToolButton* button = it.value();
    const int text = button->fontMetrics().horizontalAdvance(Plain(button->text()));
    // A caption 40 pixels wide gives a button of 57, or 63 for the enter data button.
    button->setFixedWidth(text + 17 + (it.key() == kEnterDataButton ? 6 : 0));
  }
}

void MainWindow::place() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
  // Without a usable stored rectangle the window starts maximized. The size passed in is the
  // screen's available area, or 1024 x 768 when there is no screen.
  if (auto rect = MainWindowPlacement(context_.settings, size)) {
    setGeometry(*rect);
  } else {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::updateRecentMenu() {
  bool any = false;
  for (int i = 0; i < recentActions_.size(); ++i) {
    // `settings.recent` must have at least as many slots as there are actions. An empty slot hides
    // its action, and the separator goes when all are empty.
    const std::string& path = context_.settings.recent[static_cast<std::size_t>(i)];
    recentActions_[i]->setVisible(!path.empty());
    // The path is filled in last, so a "%" in it is not taken for a placeholder. The first slot
    // reads "&1" and the path, which makes 1 its shortcut key.
    recentActions_[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(PathToQt(path)));
    any = any || !path.empty();
  }
  recentSeparator_->setVisible(any);
}

void MainWindow::updateToolbarMenu() {
  // May be called before both bars exist; there is nothing to show then.
  if (processBar_ == nullptr || editorBar_ == nullptr) return;
  // isVisibleTo tells whether a bar would show along with the window. The constructor calls this
  // while the window is still hidden, when isVisible would be false for both.
  const bool process = processBar_->isVisibleTo(this);
  const bool editor = editorBar_->isVisibleTo(this);
  action(1612)->setChecked(process);
  action(1614)->setChecked(editor);
  action(1616)->setText(Tr(BothToolbarsTextNumber(process, editor)));
  action(1618)->setChecked(context_.settings.hideToolBars);
}

void MainWindow::stretchLastPanel() {
  // The last panel takes what is left (the status bar layout does it); it only
  // needs a minimum so narrow windows keep every panel readable.
  if (statusBar()->width() <= 398) panels_.back()->setMinimumWidth(0);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  stretchLastPanel();
}

// ---- children and button state ----------------------------------------------

QMdiSubWindow* MainWindow::addChild(QWidget* child) {
  QMdiSubWindow* sub = mdi_->addSubWindow(child);
  // Closing a child deletes it, so a pointer to it must not be kept past that point.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // A closed child is deleted later, from the event loop, so the buttons are worked out again once
  // it is really gone.
  connect(sub, &QObject::destroyed, this, [this] { UpdateButtonStatus(); });
  sub->showMaximized();
  mdi_->setActiveSubWindow(sub);
  UpdateButtonStatus();
  return sub;
}

bool MainWindow::childOpen() const {
  // A closed child stays in the list until it is deleted, but is hidden and so does not count.
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (sub->isVisibleTo(mdi_)) return true;
  return false;
}

EditorWindow* MainWindow::activeEditor() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  // No child is active while another window has the focus; the last one in the list, the newest,
  // then stands in.
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  return sub != nullptr ? qobject_cast<EditorWindow*>(sub->widget()) : nullptr;
}

ChildKind MainWindow::activeKind() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  if (sub == nullptr || sub->widget() == nullptr) return ChildKind::None;
  if (qobject_cast<EditorWindow*>(sub->widget()) != nullptr) return ChildKind::Editor;
  // Children other than EditorWindow name their kind in a property; an unknown or missing name
  // gives Other.
  const QString kind = sub->widget()->property(kChildKindProperty).toString();
  if (kind == QLatin1String("viewer")) return ChildKind::Viewer;
  if (kind == QLatin1String("dataform")) return ChildKind::DataForm;
  if (kind == QLatin1String("editor")) return ChildKind::Editor;
  return ChildKind::Other;
}

void MainWindow::UpdateButtonStatus() {
  // Windows still closing are counted out.
  int children = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (sub->isVisibleTo(mdi_)) ++children;
  // The decisions are made in ComputeButtonStatus; the lines below only apply them, so a new
  // button needs its rule there and its number here.
  status_ = ComputeButtonStatus(children, activeKind(), previewOpen_);
  for (int n : {1010, 1011}) processButtons_[n]->setEnabled(status_.openOk);
  for (int n : {11020, 11021}) editorButtons_[n]->setEnabled(status_.openOk);
  action(1102)->setEnabled(status_.openOk);
  action(1104)->setEnabled(status_.openOk);
  action(2012)->setEnabled(status_.textual);
  processButtons_[1012]->setEnabled(status_.free);
  processButtons_[1013]->setEnabled(status_.free);
  processButtons_[1015]->setEnabled(status_.free);
  processButtons_[1014]->setEnabled(status_.openOk);
  for (int n : {11022, 11023, 11024, 11027, 11028, 11029, 11030})
    editorButtons_[n]->setEnabled(status_.textual);
  setAcceptDrops(status_.openOk);
  // With no child left, panel texts and the field list would refer to a window that is gone.
  if (!childOpen()) {
    for (QLabel* panel : panels_) panel->clear();
    if (FieldPickList::instance().isVisible()) FieldPickList::instance().hide();
  }
}

void MainWindow::forwardToEditor(void (EditorWindow::*slot)()) {
  // Does nothing when the active child is not an editor.
  if (EditorWindow* editor = activeEditor()) (editor->*slot)();
}

EditorWindow* MainWindow::newEditor() {
  auto* editor = new EditorWindow(ui_);
  connect(editor, &EditorWindow::fileNameChanged, this, [this, editor](const QString& name) {
    // An untitled editor has no file on disk to offer again, so its name stays out of the recent
    // list.
    if (!editor->isUntitled()) addRecentFile(name);
  });
  connect(editor, &EditorWindow::makeDatafileRequested, this, [this] { runMakeDatafile(); });
  addChild(editor);
  return editor;
}

bool MainWindow::CloseAll() {
  // Works on a copy of the list, from the newest child to the oldest. The first child that refuses
  // stops the loop, and those already closed stay closed.
  const auto subs = mdi_->subWindowList();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (!(*it)->close()) return false;
  // Carries out the pending deletions now, so the children are really gone when this returns.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  UpdateButtonStatus();
  return true;
}

void MainWindow::makeDatafileButton() {
  QToolButton* button = processButtons_[1011];
  // Keeps the button looking pressed while the dialog or the popup menu is open, since both block
  // here.
  button->setDown(true);
  if (!childOpen())
    runMakeDatafile();
  else
    makePopup_->exec(button->mapToGlobal(QPoint(0, button->height())));
  button->setDown(false);
}

// Qt has no menu merging: the active data form's menus stand in the menu bar
// in place of the program's File menu.
void MainWindow::showFormMenus() {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  // A dialog over the main window leaves no child active: nothing changed.
  if (sub == nullptr && !isActiveWindow() && !mdi_->subWindowList().isEmpty()) return;
  // The menus belong to the form and may have been deleted with it; the QPointer is then null and
  // is skipped.
  for (const QPointer<QAction>& shown : std::as_const(formMenus_))
    if (shown) menuBar()->removeAction(shown);
  formMenus_.clear();
  auto* form = sub != nullptr ? qobject_cast<DataFormWindow*>(sub->widget()) : nullptr;
  // Each open form is told its state, so the one that was active before learns that it no longer
  // is.
  for (QMdiSubWindow* child : mdi_->subWindowList())
    if (auto* other = qobject_cast<DataFormWindow*>(child->widget())) other->setActive(other == form);
  action(1100)->setVisible(form == nullptr);
  if (form == nullptr) return;
  for (QMenu* menu : form->menus()) {
    // Inserting each menu before the same action keeps them in the form's own order.
    menuBar()->insertMenu(action(1200), menu);
    formMenus_ << menu->menuAction();
  }
}

void MainWindow::notAvailable(int textNumber) {
  core::InfoMsg(ui_, "\"" + FromQt(Plain(Tr(textNumber))) + "\" is not available in this version yet.");
}

// ---- toolbars ---------------------------------------------------------------

// ---- start and close --------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  action(1708)->setEnabled(!context_.settings.homePage.empty());
  action(1710)->setEnabled(!context_.settings.emailNews.empty());
  // A window can be shown many times, but start-up must run once. Queuing it lets the window
  // appear before the welcome window or a start file opens.
  if (!startedUp_) {
    startedUp_ = true;
    QMetaObject::invokeMethod(this, &MainWindow::startUp, Qt::QueuedConnection);
  }
}

void MainWindow::startUp() {
  ShowWelcomeAtStart(context_.settings, context_.commandLine.showWelcome, context_.programDir, this);
  const QString start = context_.commandLine.startFile;
  // A start file that canOpen rejects is passed over here.
  if (!start.isEmpty() && canOpen(start)) openByKind(start);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing now would take the window away from under a running archive operation.
  if (ArchiveOperationRunning()) {
    core::InfoMsg(ui_, "Please wait.\rArchive operation is still in progess.");
    event->ignore();
    return;
  }
  if (!CloseAll()) {
    event->ignore();
    return;
  }
  // Reached only when every child has agreed to close, so a cancelled exit writes no settings.
  SaveSettingsAtExit(ui_, context_.settings, frameGeometry(), isMaximized(), context_.settingsPath,
                     context_.programDir);
  setAcceptDrops(false);
  event->accept();
}

}  // namespace quendra::app

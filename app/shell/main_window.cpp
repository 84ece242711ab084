#include "app/shell/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "app/tools/archive_flow.h"
#include "app/tools/backup_flow.h"
#include "app/documents/codebook_flow.h"
#include "app/documents/count_flow.h"
#include "app/shell/color_table_window.h"
#include "app/viewer/data_viewer_flow.h"
#include "app/documents/validate_flow.h"
#include "app/tools/tools_flows.h"
#include "app/checks/add_checks_flow.h"
#include "app/form/data_form_window.h"
#include "app/editor/editor_state.h"
#include "app/editor/editor_window.h"
#include "app/exchange/export_flow.h"
#include "app/editor/make_datafile_flow.h"
#include "app/shell/options_flow.h"
#include "app/editor/pick_list.h"
#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/form/related_files.h"
#include "app/exchange/stata_import_flow.h"
#include "app/exchange/text_import_flow.h"
#include "app/exchange/dbase_import_flow.h"
#include "app/exchange/append_merge_flow.h"
#include "app/common/translate.h"
#include "app/shell/welcome_window.h"
#include "core/rec/datafile.h"
#include "core/interaction.h"
#include "core/platform.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"

namespace quendra::app {

namespace {

bool g_archiveRunning = false;

constexpr int kProcessButtons[] = {1010, 1011, 1012, 1013, 1014, 1015};
constexpr int kEnterDataButton = 1013;
constexpr int kPanelCount = 6;

// Busy cursor for the length of a scope.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() {
    if (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
};

QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

}  // namespace

void MainWindow::SetArchiveRunning(bool running) { g_archiveRunning = running; }

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), context_(context), ui_(*context.ui), mdi_(new QMdiArea(this)) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("Quendra 3.02"));
  setCentralWidget(mdi_);
  mdi_->setObjectName("mdiArea");
  resize(900, 640);
  SetConfirmPosition(QPoint(context_.settings.savePosX, context_.settings.savePosY));

  buildMenus();
  buildProcessToolBar();
  buildEditorToolBar();
  buildStatusBar();
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
    UpdateButtonStatus();
    showFormMenus();
  });

  EditorState& editors = Editors();
  const Settings& s = context_.settings;
  ApplyEditorSettings(s);
  editors.autoIndent = s.autoIndent;
  editors.addRecentFile = [this](const std::string& path) { addRecentFile(PathToQt(path)); };
  editors.showStatus = [this](const QString& text, bool) { panels_[0]->setText(text); };

  translate();
  place();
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
  for (QObject* child : mdi_->findChildren<QObject*>()) child->disconnect(this);
}

QLabel* MainWindow::statusPanel(int index) const {
  return index >= 0 && index < panels_.size() ? panels_[index] : nullptr;
}

// ---- building ---------------------------------------------------------------

QMenu* MainWindow::addMenu(QMenu* parent, int number) {
  QMenu* menu = parent != nullptr ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
  menu->setProperty(kTextNumberProperty, number);
  menu->setObjectName(QStringLiteral("menu%1").arg(number));
  actions_.insert(number, menu->menuAction());
  return menu;
}

QAction* MainWindow::addItem(QMenu* menu, int number, std::function<void()> handler,
                             const QKeySequence& shortcut) {
  auto* action = new QAction(this);
  action->setProperty(kTextNumberProperty, number);
  action->setObjectName(QStringLiteral("action%1").arg(number));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (!handler) handler = [this, number] { notAvailable(number); };
  connect(action, &QAction::triggered, this, std::move(handler));
  if (menu != nullptr) menu->addAction(action);
  actions_.insert(number, action);
  return action;
}

void MainWindow::buildMenus() {
  QMenu* file = addMenu(nullptr, 1100);
  addItem(file, 1102, [this] { fileNew(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
  addItem(file, 1104, [this] { fileOpen(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
  addItem(file, 1106, [this] { showOptions(); });
  recentSeparator_ = file->addSeparator();
  for (int i = 0; i < Settings::kRecentCount; ++i) {
    auto* recent = file->addAction(QString());
    recent->setObjectName(QStringLiteral("recent%1").arg(i + 1));
    connect(recent, &QAction::triggered, this, [this, i] { openRecent(i); });
    recentActions_ << recent;
  }
  file->addSeparator();
  addItem(file, 1108, [this] { close(); });

  QMenu* checks = addMenu(nullptr, 1200);
  addItem(checks, 1202, [this] { addChecks(); });

  QMenu* data = addMenu(nullptr, 1300);
  addItem(data, 1302, [this] { enterData(); });
  addItem(data, 1316, [this] { runMakeDatafile(); });
  addItem(data, 1314, [this] { runDocFlow(BackupCommand); });
  QMenu* import = addMenu(data, 1318);
  addItem(import, 1320, [this] { runDocFlow(ImportTextCommand); });
  addItem(import, 1322, [this] { runDocFlow(ImportDBaseCommand); });
  addItem(import, 1324, [this] { runDocFlow(ImportStataCommand); });
  QMenu* exportMenu = addMenu(data, 1304);
  for (int n : {1306, 1308, 1310, 1312, 1309, 1311, 1313}) {
    exchange::ExportKind kind;
    addItem(exportMenu, n, !ExportKindForMenu(n, kind) ? std::function<void()>() : [this, kind] {
      runExportFlow([kind](ExportFlowContext& flow) { return ExportCommand(flow, kind); });
    });
  }
  exportMenu->addSeparator();
  exportMenu->addActions(NativeExportActions(this, [this](exchange::ExportKind kind) {
    runExportFlow([kind](ExportFlowContext& flow) { return ExportCommand(flow, kind); });
  }));
  addItem(data, 1326, [this] { runDocFlow(AppendMergeCommand); });

  QMenu* document = addMenu(nullptr, 1400);
  addItem(document, 1402, [this] { runExportFlow(StructureCommand); });
  addItem(document, 1408, [this] { dataEntryNotes(); });
  addItem(document, 1403, [this] { runDocFlow(ViewDataCommand); }, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
  addItem(document, 1404, [this] { runExportFlow(ListDataCommand); });
  addItem(document, 1406, [this] { runDocFlow(CodebookCommand); });
  addItem(document, 1504, [this] { runDocFlow(ValidateCommand); });
  addItem(document, 1410, [this] { runDocFlow(ConsistencyCommand); });
  addItem(document, 1412, [this] { runDocFlow(CountCommand); });

  QMenu* tools = addMenu(nullptr, 1500);
  for (auto [n, command] : std::initializer_list<std::pair<int, bool (*)(DocFlowContext&)>>{
           {1512, QesFromDataFileCommand}, {1514, PackCommand}, {1518, RenameFieldsCommand},
           {1508, EditLabelCommand}, {1502, CopyStructureCommand}, {1204, ClearChecksCommand},
           {1516, CompressCommand}})
    addItem(tools, n, [this, command] { runDocFlow(command); });
  tools->addSeparator();
  addItem(tools, 1510, [this] {
    FlowContext flow = makeFlowContext();
    ReviseDatafileCommand(flow);
  });
  addItem(tools, 1506, [this] { runDocFlow(RebuildIndexCommand); });
  tools->addSeparator();
  addItem(tools, 1522, [this] { ColorTableWindow(this).exec(); });
  addItem(tools, 1520, [this] { runDocFlow(RecodeCommand); });
  tools->addSeparator();
  addItem(tools, 1524, [this] {
    FlowContext flow = makeFlowContext();
    CreateArchiveCommand(flow);
  });
  addItem(tools, 1526, [this] {
    FlowContext flow = makeFlowContext();
    RestoreArchiveCommand(flow);
  });
  if (context_.commandLine.fysMenu) {
    tools->addSeparator();
    QAction* fys = tools->addAction(QStringLiteral("Lav fysioterapi snitfladefiler"));
    fys->setObjectName("fysAction");
    connect(fys, &QAction::triggered, this, [this] {
      const QString program = QDir(context_.programDir).filePath(QStringLiteral("quendra-fysio"));
      if (!QFileInfo(program).isExecutable()) {
        core::ErrorMsg(ui_, core::Format("Programmet %s kan ikke findes", {FromQt(program)}));
        return;
      }
      if (context_.platform != nullptr) context_.platform->runProgram(PathFromQt(program), {}, false, false);
    });
  }

  QMenu* window = addMenu(nullptr, 1600);
  addItem(window, 1602, [this] { tileHorizontally(); });
  addItem(window, 1604, [this] { tileVertically(); });
  addItem(window, 1606, [this] { mdi_->cascadeSubWindows(); });
  addItem(window, 1608, [this] { mdi_->tileSubWindows(); });
  window->addSeparator();
  QMenu* bars = addMenu(window, 1610);
  addItem(bars, 1612, [this] { toggleProcessBar(); })->setCheckable(true);
  addItem(bars, 1614, [this] { toggleEditorBar(); })->setCheckable(true);
  addItem(bars, 1616, [this] { toggleBothBars(); });
  addItem(bars, 1618, [this] { toggleHideDuringEntry(); })->setCheckable(true);
  QAction* relate = addItem(window, 1620, nullptr, QKeySequence(Qt::Key_F11));
  relate->setVisible(false);  // only while related files are open

  QMenu* help = addMenu(nullptr, 1700);
  addItem(help, 1702, [this] { helpContents(); });
  addItem(help, 1703, [this] { helpShortcuts(); });
  addItem(help, 1709, [this] { helpIntroduction(); });
  help->addSeparator();
  addItem(help, 1708, [this] { helpHomepage(); });
  addItem(help, 1710, [this] { helpEmailNews(); });
  addItem(help, 1712, [this] { helpAboutNews(); });
  help->addSeparator();
  addItem(help, 1714, [this] { showAbout(); });

  auto* count = new QAction(this);
  count->setObjectName("openFileCountAction");
  count->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
  connect(count, &QAction::triggered, this, &MainWindow::showOpenFileCount);
  addAction(count);

  updateRecentMenu();
}

void MainWindow::buildProcessToolBar() {
  processBar_ = addToolBar(QString());
  processBar_->setObjectName("processToolBar");
  processBar_->setMovable(false);
  processBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  processBar_->layout()->setSpacing(1);
  connect(processBar_, &QToolBar::customContextMenuRequested, this, [this](const QPoint& pos) {
    actions_.value(1610)->menu()->popup(processBar_->mapToGlobal(pos));
  });

  auto* definePopup = new QMenu(this);
  addItem(definePopup, 2000, [this] { fileNew(); });
  addItem(definePopup, 2002, [this] { fileOpenFromDefine(); });
  makePopup_ = new QMenu(this);
  addItem(makePopup_, 2010, [this] { runMakeDatafile(); });
  addItem(
      makePopup_, 2012,
      [this] {
        if (EditorWindow* editor = activeEditor(); editor && editor->previewAction())
          editor->previewAction()->trigger();
      },
      QKeySequence(Qt::CTRL | Qt::Key_T));
  auto* documentPopup = new QMenu(this);
  for (int n : {1402, 1408, 1403, 1404, 1406, 1504, 1410, 1412}) documentPopup->addAction(action(n));
  auto* exportPopup = new QMenu(this);
  exportPopup->addAction(action(1314));
  exportPopup->addSeparator();
  exportPopup->addActions(action(1304)->menu()->actions());  // the same entries as the export menu

  const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowRight);
  bool firstButton = true;
  for (int number : kProcessButtons) {
    if (!firstButton) {
      auto* arrowLabel = new QLabel(processBar_);
      arrowLabel->setPixmap(arrow.pixmap(16, 16));
      arrowLabel->setObjectName(QStringLiteral("arrow%1").arg(number));
      processBar_->addWidget(arrowLabel);
    }
    firstButton = false;
    auto* button = new QToolButton(processBar_);
    button->setObjectName(QStringLiteral("process%1").arg(number));
    button->setProperty(kTextNumberProperty, number);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    processBar_->addWidget(button);
    processButtons_.insert(number, button);
  }
  auto dropDown = [](QToolButton* button, QMenu* menu) {
    QObject::connect(button, &QToolButton::clicked, button, [button, menu] {
      button->setDown(true);
      menu->exec(button->mapToGlobal(QPoint(0, button->height())));
      button->setDown(false);
    });
  };
  dropDown(processButtons_[1010], definePopup);
  dropDown(processButtons_[1014], documentPopup);
  dropDown(processButtons_[1015], exportPopup);
  connect(processButtons_[1011], &QToolButton::clicked, this, &MainWindow::makeDatafileButton);
  auto* checksPopup = new QMenu(this);
  addItem(checksPopup, 2020, [this] { addChecks(); });
  dropDown(processButtons_[1012], checksPopup);
  connect(processButtons_[1013], &QToolButton::clicked, this, [this] {
    processButtons_[kEnterDataButton]->setDown(true);
    enterData();
    processButtons_[kEnterDataButton]->setDown(false);
  });
}

void MainWindow::buildEditorToolBar() {
  addToolBarBreak();  // its own row, so neither toolbar is cut off on narrow screens
  editorBar_ = addToolBar(QString());
  editorBar_->setObjectName("editorToolBar");
  editorBar_->setMovable(false);
  editorBar_->setIconSize(QSize(18, 18));
  editorBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(editorBar_, &QToolBar::customContextMenuRequested, this, [this](const QPoint& pos) {
    actions_.value(1610)->menu()->popup(editorBar_->mapToGlobal(pos));
  });
  struct Item {
    int number;
    QStyle::StandardPixmap icon;
    QString themeIcon;
  };
  const Item items[] = {
      {11020, QStyle::SP_FileIcon, "document-new"},
      {11021, QStyle::SP_DialogOpenButton, "document-open"},
      {11022, QStyle::SP_DialogSaveButton, "document-save"},
      {11023, QStyle::SP_FileDialogDetailedView, "document-print"},
      {11024, QStyle::SP_ArrowBack, "edit-undo"},
      {11025, QStyle::SP_DialogDiscardButton, "edit-cut"},
      {11026, QStyle::SP_FileDialogContentsView, "edit-copy"},
      {11027, QStyle::SP_DialogApplyButton, "edit-paste"},
      {11028, QStyle::SP_FileDialogInfoView, "document-print-preview"},
      {11029, QStyle::SP_FileDialogListView, "view-list-details"},
      {11030, QStyle::SP_CommandLink, "code-context"},
  };
  auto* toggles = new QButtonGroup(this);
  toggles->setExclusive(false);
  for (const Item& item : items) {
    if (item.number == 11022 || item.number == 11025 || item.number == 11028 || item.number == 11029)
      editorBar_->addSeparator();
    auto* button = new QToolButton(editorBar_);
    button->setObjectName(QStringLiteral("editor%1").arg(item.number));
    button->setProperty(kTextNumberProperty, item.number);
    button->setIcon(QIcon::fromTheme(item.themeIcon, style()->standardIcon(item.icon)));
    button->setAutoRaise(true);
    editorBar_->addWidget(button);
    editorButtons_.insert(item.number, button);
  }
  connect(editorButtons_[11020], &QToolButton::clicked, this, &MainWindow::fileNew);
  connect(editorButtons_[11021], &QToolButton::clicked, this, &MainWindow::fileOpen);
  connect(editorButtons_[11022], &QToolButton::clicked, this, [this] {
    if (EditorWindow* e = activeEditor()) e->save();
  });
  connect(editorButtons_[11023], &QToolButton::clicked, this, [this] { forwardToEditor(&EditorWindow::print); });
  connect(editorButtons_[11024], &QToolButton::clicked, this, [this] { forwardToEditor(&EditorWindow::undo); });
  connect(editorButtons_[11025], &QToolButton::clicked, this, [this] { forwardToEditor(&EditorWindow::cut); });
  connect(editorButtons_[11026], &QToolButton::clicked, this, [this] { forwardToEditor(&EditorWindow::copy); });
  connect(editorButtons_[11027], &QToolButton::clicked, this, [this] { forwardToEditor(&EditorWindow::paste); });
  connect(editorButtons_[11028], &QToolButton::clicked, this, [this] {
    if (EditorWindow* e = activeEditor(); e && e->previewAction()) e->previewAction()->trigger();
  });
  for (int n : {11029, 11030}) {
    editorButtons_[n]->setCheckable(true);
    toggles->addButton(editorButtons_[n]);
  }
  connect(editorButtons_[11029], &QToolButton::clicked, this, [] { FieldPickList::instance().toggle(); });
  connect(&FieldPickList::instance(), &FieldPickList::visibilityChanged, this, [this](bool shown) {
    editorButtons_[11029]->setChecked(shown);
    if (shown) editorButtons_[11030]->setChecked(false);
  });
  connect(editorButtons_[11030], &QToolButton::toggled, this, [this](bool on) {
    SetCodeWriterOn(on);
    if (on) editorButtons_[11029]->setChecked(false);
  });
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
    bar->addPermanentWidget(panel, i == kPanelCount - 1 ? 1 : 0);
    panels_ << panel;
  }
  progress_ = new QProgressBar(bar);
  progress_->setObjectName("progressBar");
  progress_->setMaximumWidth(200);
  progress_->setTextVisible(false);
  progress_->hide();
  bar->addWidget(progress_);
  SetFormBuildProgress([this](int step, int total) {
    if (step < 0) {
      progress_->hide();
      return;
    }
    progress_->setRange(0, total);
    progress_->setValue(step);
    if (!progress_->isVisible()) progress_->show();
    progress_->repaint();
  });
}

// ---- texts and layout -------------------------------------------------------

void MainWindow::translate() {
  TranslateForm(this);
  ArrangeToolBarButtons();
  filters_ = {Tr(2102), Tr(2104), Tr(2106), Tr(2108), Tr(2110), Tr(2112)};
  fileFilter_ = filters_.join(QStringLiteral(";;"));
  updateToolbarMenu();
}

void MainWindow::ArrangeToolBarButtons() {
  for (auto it = processButtons_.begin(); it != processButtons_.end(); ++it) {
    QToolButton* button = it.value();
    const int text = button->fontMetrics().horizontalAdvance(Plain(button->text()));
    button->setFixedWidth(text + 17 + (it.key() == kEnterDataButton ? 6 : 0));
  }
}

void MainWindow::place() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen != nullptr ? screen->availableGeometry().size() : QSize(1024, 768);
  if (auto rect = MainWindowPlacement(context_.settings, size)) {
    setGeometry(*rect);
  } else {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

void MainWindow::updateRecentMenu() {
  bool any = false;
  for (int i = 0; i < recentActions_.size(); ++i) {
    const std::string& path = context_.settings.recent[static_cast<std::size_t>(i)];
    recentActions_[i]->setVisible(!path.empty());
    recentActions_[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(PathToQt(path)));
    any = any || !path.empty();
  }
  recentSeparator_->setVisible(any);
}

void MainWindow::updateToolbarMenu() {
  if (processBar_ == nullptr || editorBar_ == nullptr) return;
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
  sub->setAttribute(Qt::WA_DeleteOnClose);
  connect(sub, &QObject::destroyed, this, [this] { UpdateButtonStatus(); });
  sub->showMaximized();
  mdi_->setActiveSubWindow(sub);
  UpdateButtonStatus();
  return sub;
}

bool MainWindow::childOpen() const {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (sub->isVisibleTo(mdi_)) return true;
  return false;
}

EditorWindow* MainWindow::activeEditor() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  return sub != nullptr ? qobject_cast<EditorWindow*>(sub->widget()) : nullptr;
}

ChildKind MainWindow::activeKind() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  if (sub == nullptr || sub->widget() == nullptr) return ChildKind::None;
  if (qobject_cast<EditorWindow*>(sub->widget()) != nullptr) return ChildKind::Editor;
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
  if (!childOpen()) {
    for (QLabel* panel : panels_) panel->clear();
    if (FieldPickList::instance().isVisible()) FieldPickList::instance().hide();
  }
}

void MainWindow::forwardToEditor(void (EditorWindow::*slot)()) {
  if (EditorWindow* editor = activeEditor()) (editor->*slot)();
}

EditorWindow* MainWindow::newEditor() {
  auto* editor = new EditorWindow(ui_);
  connect(editor, &EditorWindow::fileNameChanged, this, [this, editor](const QString& name) {
    if (!editor->isUntitled()) addRecentFile(name);
  });
  connect(editor, &EditorWindow::makeDatafileRequested, this, [this] { runMakeDatafile(); });
  addChild(editor);
  return editor;
}

bool MainWindow::CloseAll() {
  const auto subs = mdi_->subWindowList();
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (!(*it)->close()) return false;
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  UpdateButtonStatus();
  return true;
}

// ---- opening files ----------------------------------------------------------

void MainWindow::addRecentFile(const QString& path) {
  AddRecentFile(context_.settings.recent, PathFromQt(QDir::toNativeSeparators(path)));
  updateRecentMenu();
}

bool MainWindow::canOpen(const QString& path) { return core::CheckFileCanOpen(ui_, PathFromQt(path)); }

bool MainWindow::DoOpenQesfile(const QString& path) {
  if (!canOpen(path)) return false;
  const QString full = QFileInfo(path).absoluteFilePath();
  addRecentFile(full);
  auto* editor = newEditor();
  if (!editor->openFile(full)) {
    editor->parentWidget()->close();
    return false;
  }
  return true;
}

bool MainWindow::DoOpenDatafile(const QString& path) {
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return false;
  }
  const QString full = QFileInfo(path).absoluteFilePath();
  {
    FlowContext flow = makeFlowContext();
    if (!OfferReviseBeforeOpening(flow, PathFromQt(full))) return false;
  }
  addRecentFile(full);
  entry::OpenForEntryResult opened;
  {
    BusyCursor busy;
    opened = entry::OpenForEntry(ui_, PathFromQt(full));
  }
  if (opened.checkErrors) {
    showCheckErrors(opened.checkFileName, opened.checkErrorText);
    return false;
  }
  if (!opened.df) return false;
  opened.df->AutoSave = context_.commandLine.autoSave;
  opened.df->Confirm = context_.commandLine.confirm;
  core::QesSettings layout;
  layout.nameCase = context_.settings.nameCase;
  layout.tabValue = context_.settings.tabValue;
  layout.lineHeight = context_.settings.lineHeight;
  layout.firstId = context_.settings.firstId;
  layout.datesTo10 = false;
  std::unique_ptr<DataFormWindow> form = DataFormWindow::create(std::move(opened.df), ui_, layout,
                                                                entry::FormMode::Entry, nullptr, &context_.settings);
  if (!form) return false;
  RelatedFiles* related = nullptr;
  if (!openRelatedFiles(*form, layout, related)) return false;
  DataFormWindow* shown = form.release();
  adoptDataForm(shown, QFileInfo(full).fileName());
  shown->start(context_.settings.firstId);
  if (related) related->start();
  return true;
}

// A data form as a child window: the toolbars hide while it is open (when so
// set) and its status panels land in the status bar.
void MainWindow::adoptDataForm(DataFormWindow* form, const QString& title) {
  if (context_.settings.hideToolBars) {
    // Related forms open together and close in any order: only the state
    // before the first of them is worth restoring.
    if (entryForms_.isEmpty()) {
      processBarBeforeEntry_ = processBar_->isVisibleTo(this);
      editorBarBeforeEntry_ = editorBar_->isVisibleTo(this);
    }
    entryForms_.append(form);
    processBar_->hide();
    editorBar_->hide();
    updateToolbarMenu();
    connect(form, &QObject::destroyed, this, [this](QObject* gone) {
      if (!entryForms_.removeOne(gone) || !entryForms_.isEmpty()) return;
      processBar_->setVisible(processBarBeforeEntry_);
      editorBar_->setVisible(editorBarBeforeEntry_);
      updateToolbarMenu();
    });
  }
  form->setProperty(kChildKindProperty, QStringLiteral("dataform"));
  form->setWindowTitle(title);
  connect(form, &DataFormWindow::statusPanelChanged, this, [this](int panel, const QString& text) {
    // The form numbers its panels from 1.
    if (QLabel* label = statusPanel(panel - 1)) label->setText(text);
  });
  addChild(form);
}

void MainWindow::showCheckErrors(const std::string& checkFile, const std::string& errors) {
  core::MessageRequest r;
  r.kind = core::MsgKind::Error;
  r.buttons = core::mbYes | core::mbNo;
  r.text = core::GetText(3210) + "\r" + core::GetText(3212) + "\r" + core::GetText(3214) + "\r\r" +
           core::GetText(3216);
  r.checkBoxText = core::GetText(3222);
  bool showFile = checkErrorShowFile_;
  r.checkBox = &showFile;
  const core::Button answer = ui_.showMessage(r);
  checkErrorShowFile_ = showFile;
  if (answer != core::mbYes) return;
  EditorWindow* list = newEditor();
  list->showReport(Tr(20106) + QLatin1Char(' ') + ToQt(checkFile), errors);
  if (showFile && QFileInfo::exists(PathToQt(checkFile))) {
    EditorWindow* chk = newEditor();
    if (!chk->openFile(PathToQt(checkFile)))
      chk->parentWidget()->close();
    else
      tileVertically();
  }
}

void MainWindow::openDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    switch (DecideDrop(path, childOpen())) {
      case DropAction::OpenEditor:
        DoOpenQesfile(path);
        break;
      case DropAction::OpenDataFile:
        DoOpenDatafile(path);
        break;
      case DropAction::RefuseDataFile:
        core::ErrorMsg(ui_, core::GetText(20100));
        break;
    }
  }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (status_.openOk && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  event->acceptProposedAction();
  openDroppedFiles(paths);
}

QString MainWindow::openDialog(const QString& title, int filterIndex, const QString& folder,
                               const QString& fileName) {
  QFileDialog dialog(this, title);
  dialog.setNameFilters(filters_);
  if (filterIndex >= 1 && filterIndex <= filters_.size()) dialog.selectNameFilter(filters_[filterIndex - 1]);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  if (!fileName.isEmpty()) dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

void MainWindow::openChosenFile(const QString& path) {
  if (!canOpen(path)) return;
  addRecentFile(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(path).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0) {
    if (childOpen())
      core::ErrorMsg(ui_, core::GetText(20100));
    else
      DoOpenDatafile(path);
    return;
  }
  DoOpenQesfile(path);
}

void MainWindow::fileNew() { newEditor()->newFile(); }

void MainWindow::fileOpen() {
  const OpenStart start = OpenCommandStart(context_.settings.recent, false);
  const QString path = openDialog(QString(), start.filterIndex, PathToQt(start.folder), PathToQt(start.fileName));
  if (!path.isEmpty()) openChosenFile(path);
}

void MainWindow::fileOpenFromDefine() {
  const OpenStart start = OpenCommandStart(context_.settings.recent, true);
  const QString path = openDialog(QString(), start.filterIndex, PathToQt(start.folder), PathToQt(start.fileName));
  if (!path.isEmpty()) openChosenFile(path);
}

void MainWindow::openRecent(int index) {
  const QString path = PathToQt(context_.settings.recent[static_cast<std::size_t>(index)]);
  if (path.isEmpty() || !canOpen(path)) return;
  if (QFileInfo(path).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0)
    DoOpenDatafile(path);
  else
    DoOpenQesfile(path);
}

void MainWindow::enterData() {
  if (core::OpenDataFileCount() >= core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return;
  }
  const QString start = PathToQt(EnterDataStart(context_.settings.recent));
  const QString path = openDialog(QString(), 2, PathToQt(RecentFolder(context_.settings.recent)),
                                  QFileInfo(start).fileName());
  if (!path.isEmpty()) DoOpenDatafile(path);
}

void MainWindow::makeDatafileButton() {
  QToolButton* button = processButtons_[1011];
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
  for (const QPointer<QAction>& shown : std::as_const(formMenus_))
    if (shown) menuBar()->removeAction(shown);
  formMenus_.clear();
  auto* form = sub != nullptr ? qobject_cast<DataFormWindow*>(sub->widget()) : nullptr;
  for (QMdiSubWindow* child : mdi_->subWindowList())
    if (auto* other = qobject_cast<DataFormWindow*>(child->widget())) other->setActive(other == form);
  action(1100)->setVisible(form == nullptr);
  if (form == nullptr) return;
  for (QMenu* menu : form->menus()) {
    menuBar()->insertMenu(action(1200), menu);
    formMenus_ << menu->menuAction();
  }
}

void MainWindow::notAvailable(int textNumber) {
  core::InfoMsg(ui_, "\"" + FromQt(Plain(Tr(textNumber))) + "\" is not available in this version yet.");
}

// ---- windows and toolbars ---------------------------------------------------

void MainWindow::tileHorizontally() {
  const auto subs = mdi_->subWindowList();
  if (subs.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  const int h = area.height() / static_cast<int>(subs.size());
  for (int i = 0; i < subs.size(); ++i) {
    subs[i]->showNormal();
    subs[i]->setGeometry(0, i * h, area.width(), h);
  }
}

void MainWindow::tileVertically() {
  const auto subs = mdi_->subWindowList();
  if (subs.isEmpty()) return;
  const QRect area = mdi_->viewport()->rect();
  const int w = area.width() / static_cast<int>(subs.size());
  for (int i = 0; i < subs.size(); ++i) {
    subs[i]->showNormal();
    subs[i]->setGeometry(i * w, 0, w, area.height());
  }
}

void MainWindow::toggleProcessBar() {
  processBar_->setVisible(!processBar_->isVisibleTo(this));
  context_.settings.prcsToolBar = processBar_->isVisibleTo(this);
  updateToolbarMenu();
}

void MainWindow::toggleEditorBar() {
  editorBar_->setVisible(!editorBar_->isVisibleTo(this));
  context_.settings.edToolBar = editorBar_->isVisibleTo(this);
  updateToolbarMenu();
}

void MainWindow::toggleBothBars() {
  const bool show = !(processBar_->isVisibleTo(this) && editorBar_->isVisibleTo(this));
  processBar_->setVisible(show);
  editorBar_->setVisible(show);
  context_.settings.prcsToolBar = context_.settings.edToolBar = show;
  updateToolbarMenu();
}

void MainWindow::toggleHideDuringEntry() {
  context_.settings.hideToolBars = !context_.settings.hideToolBars;
  updateToolbarMenu();
}

// ---- start and close --------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  action(1708)->setEnabled(!context_.settings.homePage.empty());
  action(1710)->setEnabled(!context_.settings.emailNews.empty());
  if (!startedUp_) {
    startedUp_ = true;
    QMetaObject::invokeMethod(this, &MainWindow::startUp, Qt::QueuedConnection);
  }
}

void MainWindow::startUp() {
  if (context_.settings.welcomeWin || context_.commandLine.showWelcome) {
    WelcomeWindow welcome(context_.programDir, this);
    welcome.exec();
    context_.settings.welcomeWin = !welcome.dontShowAgain();
  }
  const QString start = context_.commandLine.startFile;
  if (start.isEmpty() || !canOpen(start)) return;
  if (QFileInfo(start).suffix().compare(QLatin1String("rec"), Qt::CaseInsensitive) == 0)
    DoOpenDatafile(start);
  else
    DoOpenQesfile(start);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (g_archiveRunning) {
    core::InfoMsg(ui_, "Please wait.\rArchive operation is still in progess.");
    event->ignore();
    return;
  }
  if (!CloseAll()) {
    event->ignore();
    return;
  }
  Settings& s = context_.settings;
  const QRect bounds = frameGeometry();
  s.mainWinTop = bounds.top();
  s.mainWinLeft = bounds.left();
  s.mainWinBot = bounds.bottom() + 1;
  s.mainWinRight = bounds.right() + 1;
  s.mainWinMax = isMaximized();
  s.autoIndent = Editors().autoIndent;
  const QPoint confirm = ConfirmPosition();
  s.savePosX = confirm.x();
  s.savePosY = confirm.y();
  const QString path = context_.settingsPath.isEmpty()
                           ? QDir(context_.programDir).filePath(QStringLiteral("quendra.ini"))
                           : context_.settingsPath;
  if (!s.Save(PathFromQt(path))) core::ErrorMsg(ui_, core::Format(core::GetText(20201), {FromQt(path)}));
  setAcceptDrops(false);
  event->accept();
}

}  // namespace quendra::app

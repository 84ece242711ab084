// The main window's menus and toolbars, each laid out by one table: what an
// entry says (its text number), its shortcut and what it runs.

#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "app/checks/add_checks_flow.h"
#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "app/documents/codebook_flow.h"
#include "app/documents/count_flow.h"
#include "app/documents/notes_flow.h"
#include "app/documents/validate_flow.h"
#include "app/editor/editor_window.h"
#include "app/editor/make_datafile_flow.h"
#include "app/editor/pick_list.h"
#include "app/exchange/append_merge_flow.h"
#include "app/exchange/dbase_import_flow.h"
#include "app/exchange/export_flow.h"
#include "app/exchange/stata_import_flow.h"
#include "app/exchange/text_import_flow.h"
#include "app/shell/color_table_window.h"
#include "app/shell/main_window.h"
#include "app/shell/toolbar_visibility.h"
#include "app/shell/tile_windows.h"
#include "app/tools/archive_flow.h"
#include "app/tools/audit_flow.h"
#include "app/tools/backup_flow.h"
#include "app/tools/tools_flows.h"
#include "app/viewer/data_viewer_flow.h"
#include "core/interaction.h"
#include "core/platform.h"

namespace quendra::app {

namespace {

// Builds the menu bar and both toolbars from tables whose rows pair a text number with a handler.
// addMenu and addItem turn rows into actions and register them in actions_ by number, which is how
// later code finds them again. buildMenus has to run before buildProcessToolBar, because the
// toolbar's drop-down menus reuse actions made there. The editor toolbar comes after the process
// toolbar, as it starts a new row below it. Most handlers build their context only when triggered,
// so they see the window as it is at that moment.
enum class Entry { Menu, Item, Toggle, Separator, RecentFiles, NativeExports };

// One row of the menu table. The defaults let a row stop after its number; separators and the two
// generated groups carry 0 there because they have no text of their own.
struct MenuEntry {
  Entry kind;
  int menu;    // text number of the menu it goes in; 0: the menu bar
  int number;  // its own text number
  std::function<void()> handler = {};  // an item without one is "not available yet"
  QKeySequence shortcut = {};
};

QKeySequence Ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }

}  // namespace

// A null parent puts the menu in the menu bar. The title stays empty here and the text number is
// stored as a property instead. Registering menuAction() lets action(number)->menu() reach the
// menu later, as the toolbars do for 1304 and 1610.
QMenu* MainWindow::addMenu(QMenu* parent, int number) {
  QMenu* menu = parent != nullptr ? parent->addMenu(QString()) : menuBar()->addMenu(QString());
  menu->setProperty(kTextNumberProperty, number);
  menu->setObjectName(QStringLiteral("menu%1").arg(number));
  actions_.insert(number, menu->menuAction());
  return menu;
}

// The window owns the action, so one action can be shown in several menus without belonging to any
// of them. A null menu is allowed and leaves the action registered but not shown. Numbers must be
// unique across menus and toolbar popups, because a second insert would replace the first action
// in actions_.
QAction* MainWindow::addItem(QMenu* menu, int number, std::function<void()> handler,
                             const QKeySequence& shortcut) {
  auto* action = new QAction(this);
  action->setProperty(kTextNumberProperty, number);
  action->setObjectName(QStringLiteral("action%1").arg(number));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  // Captures the number by value, so the message can name the command that was chosen.
  if (!handler) handler = [this, number] { notAvailable(number); };
  connect(action, &QAction::triggered, this, std::move(handler));
  if (menu != nullptr) menu->addAction(action);
  actions_.insert(number, action);
  return action;
}

void MainWindow::buildMenus() {
  // Turns a command function into a menu handler. The inner lambda copies this and the function
  // pointer, since it runs long after buildMenus has returned.
  auto doc = [this](bool (*command)(DocFlowContext&)) { return [this, command] { runDocFlow(command); }; };
  // Looks the export kind up once, while the table is built. A number without a kind yields an
  // empty handler, which addItem replaces with the "not available" report; kind is read only after
  // the lookup has succeeded.
  auto exportAs = [this](int number) -> std::function<void()> {
    exchange::ExportKind kind;
    if (!ExportKindForMenu(number, kind)) return {};
    return [this, kind] { runExportFlow([kind](ExportFlowContext& flow) { return ExportCommand(flow, kind); }); };
  };
  // The context is a named local because these commands take it by non-const reference, which a
  // temporary cannot bind to.
  auto flow = [this](bool (*command)(FlowContext&)) {
    return [this, command] {
      FlowContext context = makeFlowContext();
      command(context);
    };
  };
  // Same as flow, but for commands that also take ArchiveHooks; the menu passes default ones.
  auto archive = [this](bool (*command)(FlowContext&, const ArchiveHooks&)) {
    return [this, command] {
      FlowContext context = makeFlowContext();
      command(context, {});
    };
  };
  // Rows are handled from top to bottom, which fixes both the order on screen and the order of
  // creation. A menu's own row must come before the rows that go in it: 1318 is created inside
  // 1300 first, and only then can 1320 be added to 1318.
  const MenuEntry table[] = {
      {Entry::Menu, 0, 1100},
      {Entry::Item, 1100, 1102, [this] { fileNew(); }, Ctrl(Qt::Key_N)},
      {Entry::Item, 1100, 1104, [this] { fileOpen(); }, Ctrl(Qt::Key_O)},
      {Entry::Item, 1100, 1106, [this] { showOptions(); }},
      {Entry::RecentFiles, 1100, 0},
      {Entry::Item, 1100, 1108, [this] { close(); }},

      {Entry::Menu, 0, 1200},
      {Entry::Item, 1200, 1202, [this] { addChecks(); }},

      {Entry::Menu, 0, 1300},
      {Entry::Item, 1300, 1302, [this] { enterData(); }},
      {Entry::Item, 1300, 1316, [this] { runMakeDatafile(); }},
      {Entry::Item, 1300, 1314, doc(BackupCommand)},
      {Entry::Menu, 1300, 1318},
      {Entry::Item, 1318, 1320, doc(ImportTextCommand)},
      {Entry::Item, 1318, 1322, doc(ImportDBaseCommand)},
      {Entry::Item, 1318, 1324, doc(ImportStataCommand)},
      {Entry::Menu, 1300, 1304},
      {Entry::Item, 1304, 1306, exportAs(1306)},
      {Entry::Item, 1304, 1308, exportAs(1308)},
      {Entry::Item, 1304, 1310, exportAs(1310)},
      {Entry::Item, 1304, 1312, exportAs(1312)},
      {Entry::Item, 1304, 1309, exportAs(1309)},
      {Entry::Item, 1304, 1311, exportAs(1311)},
      {Entry::Item, 1304, 1313, exportAs(1313)},
      {Entry::Separator, 1304, 0},
      {Entry::NativeExports, 1304, 0},
      {Entry::Item, 1300, 1326, doc(AppendMergeCommand)},

      {Entry::Menu, 0, 1400},
      {Entry::Item, 1400, 1402, [this] { runExportFlow(StructureCommand); }},
      {Entry::Item, 1400, 1408, doc(DataEntryNotesCommand)},
      {Entry::Item, 1400, 1403, doc(ViewDataCommand), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V)},
      {Entry::Item, 1400, 1404, [this] { runExportFlow(ListDataCommand); }},
      {Entry::Item, 1400, 1406, doc(CodebookCommand)},
      {Entry::Item, 1400, 1504, doc(ValidateCommand)},
      {Entry::Item, 1400, 1410, doc(ConsistencyCommand)},
      {Entry::Item, 1400, 1412, doc(CountCommand)},

      {Entry::Menu, 0, 1500},
      {Entry::Item, 1500, 1512, doc(QesFromDataFileCommand)},
      {Entry::Item, 1500, 1514, doc(PackCommand)},
      {Entry::Item, 1500, 1518, doc(RenameFieldsCommand)},
      {Entry::Item, 1500, 1508, doc(EditLabelCommand)},
      {Entry::Item, 1500, 1502, doc(CopyStructureCommand)},
      {Entry::Item, 1500, 1204, doc(ClearChecksCommand)},
      {Entry::Item, 1500, 1516, doc(CompressCommand)},
      {Entry::Separator, 1500, 0},
      {Entry::Item, 1500, 1510, flow(ReviseDatafileCommand)},
      {Entry::Item, 1500, 1506, doc(RebuildIndexCommand)},
      {Entry::Item, 1500, 1528, doc(RepairCommand)},
      {Entry::Item, 1500, 24000, doc(AuditTrailCommand)},
      {Entry::Separator, 1500, 0},
      {Entry::Item, 1500, 1522, [this] { ColorTableWindow(this).exec(); }},
      {Entry::Item, 1500, 1520, doc(RecodeCommand)},
      {Entry::Separator, 1500, 0},
      {Entry::Item, 1500, 1524, archive(CreateArchiveCommand)},
      {Entry::Item, 1500, 1526, archive(RestoreArchiveCommand)},

      {Entry::Menu, 0, 1600},
      {Entry::Item, 1600, 1602, [this] { TileSubWindows(*mdi_, Qt::Horizontal); }},
      {Entry::Item, 1600, 1604, [this] { TileSubWindows(*mdi_, Qt::Vertical); }},
      {Entry::Item, 1600, 1606, [this] { mdi_->cascadeSubWindows(); }},
      {Entry::Item, 1600, 1608, [this] { mdi_->tileSubWindows(); }},
      {Entry::Separator, 1600, 0},
      {Entry::Menu, 1600, 1610},
      {Entry::Toggle, 1610, 1612, [this] { toolbars_->toggleProcess(); }},
      {Entry::Toggle, 1610, 1614, [this] { toolbars_->toggleEditor(); }},
      {Entry::Item, 1610, 1616, [this] { toolbars_->toggleBoth(); }},
      {Entry::Toggle, 1610, 1618, [this] { toolbars_->toggleHideDuringEntry(); }},
      // Switches between related files; shown only while they are open.
      {Entry::Item, 1600, 1620, {}, QKeySequence(Qt::Key_F11)},

      {Entry::Menu, 0, 1700},
      {Entry::Item, 1700, 1702, [this] { helpContents(); }},
      {Entry::Item, 1700, 1703, [this] { helpShortcuts(); }},
      {Entry::Item, 1700, 1709, [this] { helpIntroduction(); }},
      {Entry::Separator, 1700, 0},
      {Entry::Item, 1700, 1708, [this] { helpHomepage(); }},
      {Entry::Item, 1700, 1710, [this] { helpEmailNews(); }},
      {Entry::Item, 1700, 1712, [this] { helpAboutNews(); }},
      {Entry::Separator, 1700, 0},
      {Entry::Item, 1700, 1714, [this] { showAbout(); }},
  };

  QMap<int, QMenu*> menus;
  for (const MenuEntry& e : table) {
    // Gives null for 0 and for a menu not yet created. Only a Menu row may have null here, where
    // it means the menu bar; the separator and generated rows dereference the pointer.
    QMenu* in = menus.value(e.menu);
    switch (e.kind) {
      case Entry::Menu:
        menus.insert(e.number, addMenu(in, e.number));
        break;
      case Entry::Item:
      case Entry::Toggle:
        // Toggle rows differ from items only in being checkable. Qt flips the check mark before it
        // emits triggered, so the handler runs with the mark already changed.
        addItem(in, e.number, e.handler, e.shortcut)->setCheckable(e.kind == Entry::Toggle);
        break;
      case Entry::Separator:
        in->addSeparator();
        break;
      case Entry::RecentFiles:
        // Creates a fixed number of entries without text, once, and keeps them in recentActions_
        // along with the separator above them. The index is captured by value: the first entry is
        // named recent1 and calls openRecent(0).
        recentSeparator_ = in->addSeparator();
        for (int i = 0; i < Settings::kRecentCount; ++i) {
          auto* recent = in->addAction(QString());
          recent->setObjectName(QStringLiteral("recent%1").arg(i + 1));
          connect(recent, &QAction::triggered, this, [this, i] { openRecent(i); });
          recentActions_ << recent;
        }
        in->addSeparator();
        break;
      case Entry::NativeExports:
        // The callback receives the export kind from the chosen action and goes through
        // runExportFlow like the fixed export items. These actions are not entered in actions_
        // here, so action() does not find them by way of this step.
        in->addActions(NativeExportActions(this, [this](exchange::ExportKind kind) {
          runExportFlow([kind](ExportFlowContext& flow) { return ExportCommand(flow, kind); });
        }));
        break;
    }
  }
  // Has to follow the loop, which creates the action. makeDataFormContext hands the same action to
  // the data form flow as relateTreeAction.
  action(1620)->setVisible(false);

  // Added only when the command line asks for it. The caption is fixed text and no text number is
  // set, so the entry is not in actions_ either.
  if (context_.commandLine.fysMenu) {
    menus.value(1500)->addSeparator();
    QAction* fys = menus.value(1500)->addAction(QStringLiteral("Lav fysioterapi snitfladefiler"));
    fys->setObjectName("fysAction");
    connect(fys, &QAction::triggered, this, [this] {
      // A program beside this one (programDir is where the pages are, share/ when installed).
      const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quendra-fysio"));
      // Also false when the file does not exist, so a missing program gives a message naming the
      // path instead of a failed start.
      if (!QFileInfo(program).isExecutable()) {
        core::ErrorMsg(ui_, core::Format("Programmet %s kan ikke findes", {FromQt(program)}));
        return;
      }
      if (context_.platform != nullptr) context_.platform->runProgram(PathFromQt(program), {}, false, false);
    });
  }

  // This action is in no menu. Adding it to the window itself is what makes Ctrl+F12 work.
  auto* count = new QAction(this);
  count->setObjectName("openFileCountAction");
  count->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
  connect(count, &QAction::triggered, this, &MainWindow::showOpenFileCount);
  addAction(count);

  // Comes last because recentActions_ and recentSeparator_ are only set while the table is
  // processed.
  updateRecentMenu();
}

// Needs the finished menus: it looks up their actions by number and dereferences action(1304) to
// get at the export menu.
void MainWindow::buildProcessToolBar() {
  processBar_ = addToolBar(QString());
  processBar_->setObjectName("processToolBar");
  processBar_->setMovable(false);
  processBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  processBar_->layout()->setSpacing(1);
  connect(processBar_, &QToolBar::customContextMenuRequested, this, [this](const QPoint& pos) {
    // Pops up the toolbar submenu of the menu bar, so its check marks are the same in both places.
    // The position arrives in toolbar coordinates and must be mapped to the screen.
    actions_.value(1610)->menu()->popup(processBar_->mapToGlobal(pos));
  });

  auto* definePopup = new QMenu(this);
  // The popup entries have text numbers of their own, 2000 and up, so they do not displace the
  // menu actions that run the same methods.
  addItem(definePopup, 2000, [this] { fileNew(); });
  addItem(definePopup, 2002, [this] { fileOpen(true); });
  makePopup_ = new QMenu(this);
  addItem(makePopup_, 2010, [this] { runMakeDatafile(); });
  addItem(
      makePopup_, 2012,
      [this] {
        // Without an active editor, or when the editor has no preview action, the command does
        // nothing.
        if (EditorWindow* editor = activeEditor(); editor && editor->previewAction())
          editor->previewAction()->trigger();
      },
      Ctrl(Qt::Key_T));
  auto* checksPopup = new QMenu(this);
  addItem(checksPopup, 2020, [this] { addChecks(); });
  auto* documentPopup = new QMenu(this);
  // Adds the existing actions rather than copies, so text, enabled state and handler stay shared
  // with the menu.
  for (int n : {1402, 1408, 1403, 1404, 1406, 1504, 1410, 1412}) documentPopup->addAction(action(n));
  auto* exportPopup = new QMenu(this);
  exportPopup->addAction(action(1314));
  exportPopup->addSeparator();
  // Takes the list as it stands now; an entry added to the export menu later would not appear
  // here.
  exportPopup->addActions(action(1304)->menu()->actions());  // the same entries as the export menu

  // The work-process buttons, left to right: a drop-down menu or a command each.
  struct Button {
    int number;
    QMenu* popup;
    std::function<void()> click;
  };
  // A row has either a popup or a click handler. When popup is set the loop ignores click.
  const Button buttons[] = {
      {1010, definePopup, {}},
      {1011, nullptr, [this] { makeDatafileButton(); }},
      {1012, checksPopup, {}},
      {1013, nullptr, [this] {
         // Keeps the button looking pressed while enterData runs. The button is looked up at click
         // time because it does not exist yet when this table is built.
         processButtons_[kEnterDataButton]->setDown(true);
         enterData();
         processButtons_[kEnterDataButton]->setDown(false);
       }},
      {1014, documentPopup, {}},
      {1015, exportPopup, {}},
  };
  const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowRight);
  for (const Button& b : buttons) {
    // The map is empty only for the first button, so arrows stand between buttons: six buttons get
    // five arrows, named arrow1011 to arrow1015 after the button that follows.
    if (!processButtons_.isEmpty()) {
      auto* arrowLabel = new QLabel(processBar_);
      arrowLabel->setPixmap(arrow.pixmap(16, 16));
      arrowLabel->setObjectName(QStringLiteral("arrow%1").arg(b.number));
      processBar_->addWidget(arrowLabel);
    }
    auto* button = new QToolButton(processBar_);
    button->setObjectName(QStringLiteral("process%1").arg(b.number));
    button->setProperty(kTextNumberProperty, b.number);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    processBar_->addWidget(button);
    processButtons_.insert(b.number, button);
    if (QMenu* menu = b.popup) {
      // exec() returns only when the menu has closed, so the button stays down for as long as the
      // menu is open. The menu appears at the button's lower left corner.
      connect(button, &QToolButton::clicked, button, [button, menu] {
        button->setDown(true);
        menu->exec(button->mapToGlobal(QPoint(0, button->height())));
        button->setDown(false);
      });
    } else {
      connect(button, &QToolButton::clicked, this, b.click);
    }
  }
}

// Buttons with a handler are plain commands; the two without one become toggles and are wired
// after the loop, when both exist. The wiring looks them up by number, so 11029 and 11030 must
// stay in the table.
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
  // Wraps an EditorWindow method as a click handler. The target editor is not bound here;
  // forwardToEditor gets only the method, at the time of the click.
  auto editor = [this](void (EditorWindow::*slot)()) { return [this, slot] { forwardToEditor(slot); }; };
  struct Button {
    int number;
    QStyle::StandardPixmap icon;
    const char* themeIcon;
    std::function<void()> click;  // none: a toggle, connected below
    bool separatorBefore = false;
  };
  const Button buttons[] = {
      {11020, QStyle::SP_FileIcon, "document-new", [this] { fileNew(); }},
      {11021, QStyle::SP_DialogOpenButton, "document-open", [this] { fileOpen(); }},
      {11022, QStyle::SP_DialogSaveButton, "document-save",
       [this] {
         if (EditorWindow* e = activeEditor()) e->save();
       },
       true},
      {11023, QStyle::SP_FileDialogDetailedView, "document-print", editor(&EditorWindow::print)},
      {11024, QStyle::SP_ArrowBack, "edit-undo", editor(&EditorWindow::undo)},
      {11025, QStyle::SP_DialogDiscardButton, "edit-cut", editor(&EditorWindow::cut), true},
      {11026, QStyle::SP_FileDialogContentsView, "edit-copy", editor(&EditorWindow::copy)},
      {11027, QStyle::SP_DialogApplyButton, "edit-paste", editor(&EditorWindow::paste)},
      {11028, QStyle::SP_FileDialogInfoView, "document-print-preview",
       [this] {
         if (EditorWindow* e = activeEditor(); e && e->previewAction()) e->previewAction()->trigger();
       },
       true},
      {11029, QStyle::SP_FileDialogListView, "view-list-details", {}, true},
      {11030, QStyle::SP_CommandLink, "code-context", {}},
  };
  auto* toggles = new QButtonGroup(this);
  // An exclusive group would not let the user switch off the button that is on. With this turned
  // off both may be off, and the connections below handle the switching between them.
  toggles->setExclusive(false);
  for (const Button& b : buttons) {
    if (b.separatorBefore) editorBar_->addSeparator();
    auto* button = new QToolButton(editorBar_);
    button->setObjectName(QStringLiteral("editor%1").arg(b.number));
    button->setProperty(kTextNumberProperty, b.number);
    // The desktop theme's icon is used if it has one by that name; otherwise the style's standard
    // icon is shown.
    button->setIcon(QIcon::fromTheme(QLatin1String(b.themeIcon), style()->standardIcon(b.icon)));
    button->setAutoRaise(true);
    editorBar_->addWidget(button);
    editorButtons_.insert(b.number, button);
    if (b.click) {
      connect(button, &QToolButton::clicked, this, b.click);
    } else {
      button->setCheckable(true);
      toggles->addButton(button);
    }
  }
  // The pick list and the code writer: at most one of them is on.
  connect(editorButtons_[11029], &QToolButton::clicked, this, [] { FieldPickList::instance().toggle(); });
  // The button follows the pick list's real visibility, so it is also right when the list is shown
  // or hidden by other means than this button. Naming this as the receiver ends the connection
  // when the window is destroyed, which matters because the pick list is a shared instance.
  connect(&FieldPickList::instance(), &FieldPickList::visibilityChanged, this, [this](bool shown) {
    editorButtons_[11029]->setChecked(shown);
    // Unchecking the code writer button emits its toggled signal, which in turn calls
    // SetCodeWriterOn(false).
    if (shown) editorButtons_[11030]->setChecked(false);
  });
  // Uses toggled, not clicked, because setChecked() from the pick list's handler must also switch
  // the code writer off, and clicked is not emitted for changes made in code.
  connect(editorButtons_[11030], &QToolButton::toggled, this, [this](bool on) {
    SetCodeWriterOn(on);
    if (on) editorButtons_[11029]->setChecked(false);
  });
}

}  // namespace quendra::app

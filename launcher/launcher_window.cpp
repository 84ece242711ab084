/*
 * Builds the launcher's window and keeps its commands, tool buttons and line options in step with
 * the editor and the settings. The constructor creates the actions first, then the menus, tool bar
 * and central panel that use them, and last fills in state, texts and a first batch file. User
 * commands change settings_ or the editor. The editor's signals lead back to updateCommands,
 * updateNewSaveButton and showLineOptions, which work from the current state instead of tracking
 * single changes. Closing the window normally sends it to the tray; it closes for good once
 * quitting_ is set.
 */
#include "launcher/launcher_window.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

#include "launcher/batch_editor.h"
#include "launcher/command_rules.h"
#include "launcher/qt_batch_platform.h"

namespace kaskader {
namespace {

// Object names let tests and the accessibility tree find each command.
const std::map<Txt, const char*> kActionNames = {
    {Txt::New, "actionNew"},
    {Txt::Modify, "actionModify"},
    {Txt::ShowFile, "actionShowFile"},
    {Txt::Duplicate, "actionDuplicate"},
    {Txt::Delete, "actionDelete"},
    {Txt::Save, "actionSave"},
    {Txt::SaveAs, "actionSaveAs"},
    {Txt::Insert, "actionInsert"},
    {Txt::Execute, "actionExecute"},
    {Txt::Quit, "actionQuit"},
    {Txt::ShowHint, "actionShowHint"},
    {Txt::AutoStart, "actionAutoStart"},
    {Txt::ReduceOnStart, "actionReduceOnStart"},
    {Txt::EndNothing, "actionEndNothing"},
    {Txt::EndReduce, "actionEndReduce"},
    {Txt::EndQuit, "actionEndQuit"},
    {Txt::TextOnly, "actionTextOnly"},
    {Txt::ImageOnly, "actionImageOnly"},
    {Txt::TextImage, "actionTextImage"},
    {Txt::French, "actionFrench"},
    {Txt::English, "actionEnglish"},
    {Txt::Help, "actionHelp"},
    {Txt::About, "actionAbout"},
};

}  // namespace

// The order of the steps matters. The settings must be read before a text is looked up, because
// text() uses their language, and applySettings touches the tool bar, the editor and the option
// box, so it can run only after the build methods.
LauncherWindow::LauncherWindow(const LauncherOptions& options, QWidget* parent)
    : QMainWindow(parent), options_(options) {
  setObjectName("kaskaderWindow");
  // Prompts given by the caller are borrowed and must outlive the window; otherwise own_prompts_
  // holds the dialogs. They are settled before the platform because QtBatchPlatform is constructed
  // with a reference to them.
  if (options_.prompts) {
    prompts_ = options_.prompts;
  } else {
    own_prompts_ = std::make_unique<DialogPrompts>(this);
    prompts_ = own_prompts_.get();
  }
  // With a platform from the caller, qt_platform_ stays null, and retranslate uses that to skip
  // the platform's title.
  if (options_.platform) {
    platform_ = options_.platform;
  } else {
    qt_platform_ = new QtBatchPlatform(*prompts_, this);
    platform_ = qt_platform_;
  }
  // A negative option asks the desktop, 1 means a tray exists, and other values mean none: 0 gives
  // false without a query.
  tray_available_ = options_.tray_available < 0 ? QSystemTrayIcon::isSystemTrayAvailable()
                                                : options_.tray_available == 1;
  QDir().mkpath(options_.folder);
  settings_ = ReadLauncherSettings(settingsPath().toStdString());

  run_timer_.setInterval(options_.tick_ms);
  connect(&run_timer_, &QTimer::timeout, this, &LauncherWindow::tick);

  buildActions();
  buildMenus();
  buildToolBar();
  buildCentral();
  applySettings();
  retranslate();
  refreshFileList();
  // The first batch in the list is opened at start. With an empty folder the editor stays empty
  // and current_file_ stays unset.
  if (file_list_->count() > 0)
    loadFile(QDir(options_.folder).filePath(file_list_->item(0)->text()));
  // loadFile updates the commands only when it succeeds, so this call covers an empty folder and a
  // failed read.
  updateCommands();
}

// Defined here and not in the header because tray_menu_ is a unique_ptr to QMenu, which the header
// only forward-declares; deleting it needs the complete type.
LauncherWindow::~LauncherWindow() = default;

QString LauncherWindow::settingsPath() const {
  return QDir(options_.folder).filePath("Kaskader.ini");
}

// Looks the text up in the language set at the moment of the call. Widgets keep the string they
// were given, so a change of language has to be followed by retranslate.
QString LauncherWindow::text(Txt id) const {
  return QString::fromUtf8(Text(id, settings_.language));
}

bool LauncherWindow::isModified() const {
  return editor_->document()->isModified();
}

// Creates the actions without texts; retranslate supplies those. The menus, the tool bar and the
// three groups depend on the actions made here.
void LauncherWindow::buildActions() {
  // kActionNames decides which actions exist. Elsewhere they are reached with actions_[id], which
  // would insert a null pointer for an id that is not in that table, so a new command has to be
  // added there first.
  for (const auto& [id, name] : kActionNames) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    actions_[id] = action;
  }
  const auto on = [this](Txt id, auto slot) {
    connect(actions_[id], &QAction::triggered, this, slot);
  };
  on(Txt::New, [this] { newOrSave(); });
  on(Txt::Modify, [this] { setEditorShown(!settings_.show_content); });
  on(Txt::ShowFile, [this] { setEditorShown(!settings_.show_content); });
  on(Txt::Duplicate, [this] { duplicateBatch(); });
  on(Txt::Delete, [this] { deleteBatch(); });
  on(Txt::Save, [this] { saveChanges(SaveFrom::Command); });
  on(Txt::SaveAs, [this] { saveAs(); });
  on(Txt::Insert, [this] { insertOrder(); });
  on(Txt::Execute, [this] { executeFromWindow(); });
  on(Txt::Quit, [this] { quitLauncher(); });
  on(Txt::Help, [this] { openHelp(); });
  on(Txt::About, [this] { showAbout(); });

  for (Txt id : {Txt::ShowHint, Txt::AutoStart, Txt::ReduceOnStart}) {
    actions_[id]->setCheckable(true);
  }
  // toggled also fires when applySettings calls setChecked, which is harmless here because it
  // writes back the value just read from settings_.
  connect(actions_[Txt::ShowHint], &QAction::toggled, this,
          [this](bool on) { settings_.show_hint = on; });
  connect(actions_[Txt::ReduceOnStart], &QAction::toggled, this,
          [this](bool on) { settings_.reduce = on; });
  // Uses triggered, which fires on a user's choice but not on setChecked. With toggled, merely
  // refreshing the check mark from autostartExists would call toggleAutostart.
  connect(actions_[Txt::AutoStart], &QAction::triggered, this,
          [this](bool on) { toggleAutostart(on); });

  // A QActionGroup is exclusive by default, so checking one member unchecks the others. That is
  // why applySettings only has to check the current choice.
  const auto group = [this](std::initializer_list<Txt> ids) {
    auto* g = new QActionGroup(this);
    for (Txt id : ids) {
      actions_[id]->setCheckable(true);
      g->addAction(actions_[id]);
    }
    return g;
  };
  end_group_ = group({Txt::EndNothing, Txt::EndReduce, Txt::EndQuit});
  button_group_ = group({Txt::TextOnly, Txt::ImageOnly, Txt::TextImage});
  language_group_ = group({Txt::French, Txt::English});
  on(Txt::EndNothing, [this] { settings_.end_action = EndAction::ShowWindow; });
  on(Txt::EndReduce, [this] { settings_.end_action = EndAction::Reduce; });
  on(Txt::EndQuit, [this] { settings_.end_action = EndAction::Quit; });
  // The button type is stored first and applied second, since applySettings reads the tool bar
  // style back from settings_.
  on(Txt::TextOnly, [this] {
    settings_.button_type = ButtonType::TextOnly;
    applySettings();
  });
  on(Txt::ImageOnly, [this] {
    settings_.button_type = ButtonType::ImageOnly;
    applySettings();
  });
  on(Txt::TextImage, [this] {
    settings_.button_type = ButtonType::TextAndImage;
    applySettings();
  });
  on(Txt::French, [this] { setLanguage(Language::French); });
  on(Txt::English, [this] { setLanguage(Language::English); });

  // The tool buttons have actions of their own, apart from the menu's, because their texts are
  // different and tb_new_ and tb_show_ change their label with the state.
  const auto tool = [this](const char* name, QStyle::StandardPixmap icon, auto slot) {
    auto* action = new QAction(style()->standardIcon(icon), QString(), this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  tb_new_ = tool("toolNew", QStyle::SP_FileIcon, [this] { newOrSave(); });
  tb_show_ = tool("toolShow", QStyle::SP_FileDialogDetailedView,
                  [this] { setEditorShown(!settings_.show_content); });
  tb_insert_ = tool("toolInsert", QStyle::SP_FileDialogNewFolder, [this] { insertOrder(); });
  tb_exec_ = tool("toolExec", QStyle::SP_MediaPlay, [this] { executeFromWindow(); });
  tb_reduce_ = tool("toolReduce", QStyle::SP_ArrowDown, [this] { reduceToTray(); });
  tb_quit_ = tool("toolQuit", QStyle::SP_DialogCloseButton, [this] { quitLauncher(); });
}

void LauncherWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(QString());
  file->setObjectName("menuFile");
  for (Txt id : {Txt::New, Txt::Modify, Txt::ShowFile, Txt::Duplicate, Txt::Delete}) {
    file->addAction(actions_[id]);
  }
  file->addSeparator();
  file->addAction(actions_[Txt::Save]);
  file->addAction(actions_[Txt::SaveAs]);
  file->addSeparator();
  file->addAction(actions_[Txt::Insert]);
  file->addAction(actions_[Txt::Execute]);
  file->addSeparator();
  file->addAction(actions_[Txt::Quit]);
  // Menus are created untitled and filed under their text id, so that retranslate can title them
  // in one loop and updateCommands can reach the submenus.
  menus_[Txt::MenuFile] = file;

  QMenu* options = menuBar()->addMenu(QString());
  options->setObjectName("menuOptions");
  options->addAction(actions_[Txt::ShowHint]);
  options->addAction(actions_[Txt::AutoStart]);
  options->addAction(actions_[Txt::ReduceOnStart]);
  options->addSeparator();
  QMenu* after = options->addMenu(QString());
  after->addActions(end_group_->actions());
  QMenu* buttons = options->addMenu(QString());
  buttons->addActions(button_group_->actions());
  QMenu* international = options->addMenu(QString());
  international->addActions(language_group_->actions());
  menus_[Txt::MenuOptions] = options;
  menus_[Txt::AfterExec] = after;
  menus_[Txt::Buttons] = buttons;
  menus_[Txt::International] = international;

  QMenu* help = menuBar()->addMenu(QString());
  help->addAction(actions_[Txt::Help]);
  help->addSeparator();
  help->addAction(actions_[Txt::About]);
  menus_[Txt::MenuHelpMenu] = help;

  connect(file, &QMenu::aboutToShow, this, &LauncherWindow::updateCommands);
  // The autostart entry lives outside settings_, so its check mark is read anew each time the menu
  // opens.
  connect(options, &QMenu::aboutToShow, this, [this] {
    updateCommands();
    actions_[Txt::AutoStart]->setChecked(autostartExists());
  });
}

void LauncherWindow::buildToolBar() {
  toolbar_ = addToolBar(QString());
  toolbar_->setObjectName("toolbar");
  toolbar_->setMovable(false);
  toolbar_->addAction(tb_new_);
  toolbar_->addAction(tb_show_);
  toolbar_->addAction(tb_insert_);
  toolbar_->addAction(tb_exec_);
  toolbar_->addSeparator();
  toolbar_->addAction(tb_reduce_);
  toolbar_->addAction(tb_quit_);
  // Tool tip events go to the button widgets, not to the actions, so the filter must be installed
  // on the widgets. An action added to the tool bar after this loop would not be covered.
  for (QAction* a : toolbar_->actions()) {
    if (QWidget* button = toolbar_->widgetForAction(a)) button->installEventFilter(this);
  }
}

bool LauncherWindow::eventFilter(QObject* watched, QEvent* event) {
  // "Show Hint" off: the tool buttons keep their tips but do not show them.
  if (event->type() == QEvent::ToolTip && !settings_.show_hint) return true;
  return QMainWindow::eventFilter(watched, event);
}

void LauncherWindow::buildCentral() {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  left_panel_ = new QWidget(splitter);
  auto* left = new QVBoxLayout(left_panel_);
  left->setContentsMargins(2, 2, 2, 2);
  file_list_ = new QListWidget(left_panel_);
  file_list_->setObjectName("fileList");
  left->addWidget(file_list_, 1);

  options_box_ = new QGroupBox(left_panel_);
  options_box_->setObjectName("lineOptions");
  auto* box = new QVBoxLayout(options_box_);
  mode_combo_ = new QComboBox(options_box_);
  mode_combo_->setObjectName("modeCombo");
  // Four blank entries reserve the indexes; retranslate fills in the words. An index is cast
  // directly to and from ShowMode, so the order of the entries must match that enum.
  for (int i = 0; i < 4; ++i) mode_combo_->addItem(QString());
  wait_check_ = new QCheckBox(options_box_);
  wait_check_->setObjectName("waitCheck");
  box->addWidget(mode_combo_);
  box->addWidget(wait_check_);
  left->addWidget(options_box_);

  editor_ = new BatchEditor(splitter);
  editor_->setObjectName("batchEditor");
  editor_->setFont(QFont("Arial", 9));
  splitter->addWidget(left_panel_);
  splitter->addWidget(editor_);
  // With stretch factors 0 and 1, extra width goes to the editor while the file list keeps its
  // size.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 400});
  setCentralWidget(splitter);

  connect(file_list_, &QListWidget::itemClicked, this, &LauncherWindow::fileClicked);
  connect(file_list_, &QListWidget::itemDoubleClicked, this, &LauncherWindow::fileDoubleClicked);
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &LauncherWindow::showLineOptions);
  connect(editor_, &QPlainTextEdit::modificationChanged, this, [this] {
    updateNewSaveButton();
    updateCommands();
  });
  connect(editor_, &QPlainTextEdit::textChanged, this, &LauncherWindow::updateCommands);
  connect(editor_, &BatchEditor::filesDropped, this, [this] { setEditorShown(true); });
  // activated and clicked report user input only. When showLineOptions sets these widgets after a
  // caret move, the line is therefore not rewritten.
  connect(mode_combo_, &QComboBox::activated, this, &LauncherWindow::lineOptionsChanged);
  connect(wait_check_, &QCheckBox::clicked, this, &LauncherWindow::lineOptionsChanged);
}

// Pushes settings_ into the widgets. It runs at start and again whenever the button type changes,
// so it has to be repeatable.
void LauncherWindow::applySettings() {
  setMinimumSize(LauncherSettings::kMinWidth, LauncherSettings::kMinHeight);
  // The stored geometry is applied only while the window is hidden. Otherwise choosing another
  // button type would throw a window the user had moved back to its stored place.
  if (!isVisible()) {
    setGeometry(settings_.left, settings_.top, settings_.width, settings_.height);
  }
  actions_[Txt::ShowHint]->setChecked(settings_.show_hint);
  actions_[Txt::ReduceOnStart]->setChecked(settings_.reduce);
  actions_[Txt::AutoStart]->setChecked(autostartExists());
  switch (settings_.end_action) {
    case EndAction::ShowWindow:
      actions_[Txt::EndNothing]->setChecked(true);
      break;
    case EndAction::Reduce:
      actions_[Txt::EndReduce]->setChecked(true);
      break;
    case EndAction::Quit:
      actions_[Txt::EndQuit]->setChecked(true);
      break;
  }
  switch (settings_.button_type) {
    case ButtonType::TextOnly:
      actions_[Txt::TextOnly]->setChecked(true);
      toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
      break;
    case ButtonType::ImageOnly:
      actions_[Txt::ImageOnly]->setChecked(true);
      toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
      break;
    case ButtonType::TextAndImage:
      actions_[Txt::TextImage]->setChecked(true);
      toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      break;
  }
  actions_[settings_.language == Language::English ? Txt::English : Txt::French]->setChecked(true);
  setEditorShown(settings_.show_content);
}

// Sets the texts again in the current language, on the existing widgets. The tool buttons, combo
// entries and tray are handled one by one because they are not in actions_ or menus_.
void LauncherWindow::retranslate() {
  setWindowTitle(text(Txt::Title));
  for (auto& [id, action] : actions_) action->setText(text(id));
  for (auto& [id, menu] : menus_) menu->setTitle(text(id));
  updateNewSaveButton();
  tb_show_->setText(text(settings_.show_content ? Txt::TbHide : Txt::TbShow));
  tb_insert_->setText(text(Txt::TbInsert));
  tb_exec_->setText(text(Txt::TbExec));
  tb_reduce_->setText(text(Txt::TbReduce));
  tb_quit_->setText(text(Txt::TbQuit));
  tb_show_->setToolTip(text(Txt::HintShow));
  tb_insert_->setToolTip(text(Txt::HintInsert));
  tb_exec_->setToolTip(text(Txt::HintExec));
  tb_reduce_->setToolTip(text(Txt::HintReduce));
  tb_quit_->setToolTip(text(Txt::HintQuit));
  options_box_->setTitle(text(Txt::LineOptions));
  // The order here defines what each combo index means to the user, so it must follow the values
  // of ShowMode.
  const Txt modes[] = {Txt::ModeHidden, Txt::ModeMinimized, Txt::ModeNormal, Txt::ModeMaximized};
  for (int i = 0; i < 4; ++i) mode_combo_->setItemText(i, text(modes[i]));
  wait_check_->setText(text(Txt::WaitEnd));
  if (qt_platform_) qt_platform_->setTitle(text(Txt::Title));
  // The tray icon may not have been created yet, in which case there is nothing to translate.
  if (tray_) {
    tray_->setToolTip(text(Txt::Title) + ' ' + text(Txt::Version));
    rebuildTrayMenu();
  }
}

// Choosing the current language again returns at once, without a write. If the write fails, the
// user is warned but the new language still applies to this session; the warning itself is already
// in that language, as the setting is changed first.
void LauncherWindow::setLanguage(Language language) {
  if (language == settings_.language) return;
  settings_.language = language;
  std::string error;
  if (!WriteLanguageSetting(settingsPath().toStdString(), language, error)) {
    prompts_->warn(text(Txt::Title),
                   text(Txt::CannotSave).arg(settingsPath(), QString::fromStdString(error)));
  }
  actions_[language == Language::English ? Txt::English : Txt::French]->setChecked(true);
  retranslate();
}

// One button serves as New and Save, depending on the editor's modified flag. newOrSave tests the
// same flag, so the label and the action agree.
void LauncherWindow::updateNewSaveButton() {
  const bool modified = isModified();
  tb_new_->setText(text(modified ? Txt::TbSave : Txt::TbNew));
  tb_new_->setToolTip(text(modified ? Txt::HintSave : Txt::HintNew));
  tb_new_->setIcon(
      style()->standardIcon(modified ? QStyle::SP_DialogSaveButton : QStyle::SP_FileIcon));
}

// Works the enabled states out from scratch, so it can be called at any time after the build
// methods. Delete and Execute also need an idle launcher, whatever CommandsFor allows.
void LauncherWindow::updateCommands() {
  EditorState state;
  // Both conditions are needed: a file loaded from outside the launcher's folder has a path but no
  // current item in the list, and so does not count as selected.
  state.file_selected = !current_file_.isEmpty() && file_list_->currentItem() != nullptr;
  state.modified = isModified();
  state.has_lines = !editor_->lines().isEmpty();
  const EnabledCommands c = CommandsFor(state);
  const bool idle = !isRunning();
  actions_[Txt::New]->setEnabled(c.new_batch);
  actions_[Txt::Modify]->setEnabled(c.modify);
  actions_[Txt::Duplicate]->setEnabled(c.duplicate);
  actions_[Txt::Delete]->setEnabled(c.remove && idle);
  actions_[Txt::Save]->setEnabled(c.save);
  actions_[Txt::SaveAs]->setEnabled(c.save_as);
  actions_[Txt::Execute]->setEnabled(c.execute && idle);
  tb_exec_->setEnabled(c.execute && idle);
  menus_[Txt::AfterExec]->setEnabled(c.settings_menus);
  menus_[Txt::Buttons]->setEnabled(c.settings_menus);
}

// Stores the choice and shows or hides the editor together with the line options, which make no
// sense without it. When shown, the options are read again from the caret's line.
void LauncherWindow::setEditorShown(bool shown) {
  settings_.show_content = shown;
  editor_->setVisible(shown);
  options_box_->setVisible(shown);
  if (tb_show_) tb_show_->setText(text(shown ? Txt::TbHide : Txt::TbShow));
  if (shown) showLineOptions();
}

void LauncherWindow::showLineOptions() {
  const QString line = editor_->textCursor().block().text();
  // Only the first three characters carry options, all of them ASCII.
  const BatchLine parsed = ParseBatchLine(line.left(3).toLatin1().toStdString());
  const QSignalBlocker block_combo(mode_combo_);
  const QSignalBlocker block_check(wait_check_);
  mode_combo_->setCurrentIndex(static_cast<int>(parsed.mode));
  wait_check_->setChecked(parsed.wait);
}

// Writes the combo and check box back into the caret's line. An existing prefix, recognised by '|'
// as the third character, is replaced; a line without one gets the prefix put in front.
void LauncherWindow::lineOptionsChanged() {
  QTextCursor cursor = editor_->textCursor();
  const QTextBlock block = cursor.block();
  const QString line = block.text();
  const bool has_prefix = line.size() >= 3 && line[2] == QChar('|');
  const auto mode = static_cast<ShowMode>(mode_combo_->currentIndex());
  const QString prefix = QString::fromLatin1(PrefixFor(wait_check_->isChecked(), mode));
  const int column = cursor.positionInBlock();
  // The edit block makes this a single undo step. Selecting three characters, or none, lets
  // insertText either replace the old prefix or insert a new one.
  cursor.beginEditBlock();
  cursor.setPosition(block.position());
  cursor.setPosition(block.position() + (has_prefix ? 3 : 0), QTextCursor::KeepAnchor);
  cursor.insertText(prefix);
  cursor.endEditBlock();
  // Keep the caret where it was in the line's order.
  cursor.setPosition(block.position() +
                     std::min<int>(column + (has_prefix ? 0 : 3), block.length() - 1));
  // The caret moves by three only when a prefix was added: in "notepad" column 5 becomes 8. The
  // limit is block.length() - 1 because that length counts the line's end: 11 for the new 10
  // characters, so 10 at most.
  editor_->setTextCursor(cursor);
}

// The event is ignored before anything else is tried, so the window stays open if quitLauncher
// returns false after a cancelled save. The delayed call is tied to this window and is dropped if
// the window is destroyed first.
void LauncherWindow::closeEvent(QCloseEvent* event) {
  if (quitting_) {
    event->accept();
    return;
  }
  event->ignore();
  if (tray_available_) {
    QTimer::singleShot(200, this, [this] { reduceToTray(); });
  } else {
    // No tray to hide in: the close box quits, as on any other window.
    quitLauncher();
  }
}

}  // namespace kaskader

/*
 * Shows a data form as a scrolling page of question labels and line edits, and passes what the
 * user does to an entry session, which calls back into the form to change what is shown. create()
 * builds it in a fixed order: constructor, settings, layout, controls, menus, search. The vectors
 * kept per field use the positions of the file's field list, with a null edit where a line has no
 * entry field. Focus changes and key presses of the edits pass through eventFilter and handleKey
 * before the edits see them. Closing asks the session first.
 */
#include "app/form/data_form_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "app/common/qt_text_measure.h"
#include "app/common/settings.h"
#include "app/form/data_form_commands.h"
#include "app/form/data_form_details.h"
#include "app/form/data_form_notes.h"
#include "app/form/data_form_print.h"
#include "app/form/data_form_search.h"
#include "app/form/legal_pick_list.h"
#include "app/form/variables_box_window.h"
#include "archive/backup.h"
#include "checks/check_file_data.h"
#include "checks/colors.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "entry/field_rules.h"
#include "entry/form_layout.h"

namespace quendra::app {

namespace {

// Field types whose value the program supplies. putFieldsOnForm enables their edits only in check
// editing, and setFieldHidden leaves them disabled even when it shows them again.
bool SetByProgram(int type) {
  return type == core::ftTodayMDY || type == core::ftTodayDMY || type == core::ftTodayYMD ||
         type == core::ftIdNum;
}

// Takes 0x00RRGGBB, the reverse byte order of StoredColour: 0xFF0000 is red here and blue there,
// so the two must not be exchanged.
QColor Rgb(std::uint32_t rgb) { return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

// A colour of the settings file: the platform's system colours (negative)
// give an invalid colour (the palette's own); others are 0x00BBGGRR.
QColor StoredColour(int stored) {
  if (stored < 0) return QColor();
  return QColor(stored & 0xff, (stored >> 8) & 0xff, (stored >> 16) & 0xff);
}

// A size outside 1 to 199 falls back to 10 points. The style is a set of bits, so 5 (1 + 4) gives
// bold and underlined text.
QFont DataFormFont(const FontSetting& f) {
  QFont font(ToQt(f.name), f.size > 0 && f.size < 200 ? f.size : 10);
  font.setStyleHint(QFont::TypeWriter);  // where the named font is missing
  font.setBold(f.style & 1);
  font.setItalic(f.style & 2);
  font.setUnderline(f.style & 4);
  font.setStrikeOut(f.style & 8);
  return font;
}

// Keys the form handles itself even where another window would take them as
// a shortcut (a form previews keys before its controls).
bool IsFormKey(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F5:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F10:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The font must be set by applySettings before the layout is measured with it, and the layout must
// be built before putFieldsOnForm reads the positions. When the layout fails, the error is
// reported and the half-built form is destroyed with its unique_ptr, so the caller gets null.
std::unique_ptr<DataFormWindow> DataFormWindow::create(std::unique_ptr<core::TDatafileInfo> df,
                                                       core::Interaction& ui,
                                                       const core::QesSettings& settings,
                                                       entry::FormMode mode, QWidget* parent,
                                                       Settings* appSettings) {
  std::unique_ptr<DataFormWindow> form(new DataFormWindow(std::move(df), ui, mode, parent));
  form->applySettings(appSettings, settings.lineHeight);
  form->commands_->setShowExprErr(form->settings_->showExprErr);
  QtTextMeasure measure(form->font());
  if (!entry::BuildFormLayout(*form->df_, settings, measure)) {
    core::ErrorMsg(ui, core::Format(core::GetText(20104), {form->df_->RecFileName}));
    return nullptr;
  }
  // Hundreds of fields are placed without a repaint for each.
  form->setUpdatesEnabled(false);
  form->putFieldsOnForm();
  form->setUpdatesEnabled(true);
  form->menus_ = BuildDataFormMenus(*form, mode);
  DataFormSearch::Install(*form, form->settings_);
  // updateMenuState does nothing while there are no menus, so the state is applied once more now
  // that they are built.
  form->updateMenuState(form->session_->navigationState());
  return form;
}

// Without program settings the form makes a default set and owns it, since settings_ is only a
// pointer and must stay valid as long as the form. Where the check file gives a colour, it wins
// over the setting. A negative setting falls back to the palette's base colour for fields and to
// yellow for the highlight.
void DataFormWindow::applySettings(Settings* appSettings, int lineHeight) {
  if (appSettings == nullptr) {
    ownSettings_ = std::make_unique<Settings>();
    appSettings = ownSettings_.get();
  }
  settings_ = appSettings;
  // The clamp keeps lineHeight_ a valid index into the three line factors of scrollToTopOfScreen.
  lineHeight_ = std::clamp(lineHeight, 0, 2);
  setFont(DataFormFont(settings_->dataFormFont));
  const checks::CheckFileData* checkData = df_->CheckData.get();
  QColor formBack = StoredColour(settings_->dataFormColor);
  if (checkData && checkData->FormBack) formBack = Rgb(checkData->FormBack->Rgb);
  if (formBack.isValid()) {
    canvas_->setAutoFillBackground(true);
    QPalette p = canvas_->palette();
    p.setColor(QPalette::Window, formBack);
    canvas_->setPalette(p);
  }
  fieldBackground_ = StoredColour(settings_->fieldColor);
  if (!fieldBackground_.isValid()) fieldBackground_ = palette().color(QPalette::Base);
  if (checkData && checkData->FieldBack) fieldBackground_ = Rgb(checkData->FieldBack->Rgb);
  fieldTextColour_ = palette().color(QPalette::Text);
  if (checkData && checkData->FieldText) fieldTextColour_ = Rgb(checkData->FieldText->Rgb);
  // A highlight colour in the check file switches highlighting on by itself, even when the setting
  // is off.
  highlight_ = settings_->fieldHLA || (checkData && checkData->FieldHighlight);
  highlightColour_ = StoredColour(settings_->fieldHColor);
  if (!highlightColour_.isValid()) highlightColour_ = Qt::yellow;
  if (checkData && checkData->FieldHighlight) highlightColour_ = Rgb(checkData->FieldHighlight->Rgb);
}

DataFormWindow::DataFormWindow(std::unique_ptr<core::TDatafileInfo> df, core::Interaction& ui,
                               entry::FormMode mode, QWidget* parent)
    : QWidget(parent), df_(std::move(df)), ui_(ui), mode_(mode) {
  setObjectName("dataForm");
  // create() hands the form out in a unique_ptr; if Qt deleted it on close as well, it would be
  // freed twice.
  setAttribute(Qt::WA_DeleteOnClose, false);
  std::string name = df_->RecFileName;
  // Either separator ends the folder part, so a path written with slashes or backslashes leaves
  // just the file name for the caption.
  std::size_t slash = name.find_last_of("/\\");
  setWindowTitle(PathToQt(slash == std::string::npos ? name : name.substr(slash + 1)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName("dataFormScroll");
  canvas_ = new QWidget;
  scroll_->setWidget(canvas_);
  layout->addWidget(scroll_, 1);
  buildNavigationBar();
  // The session receives this form as its view, so the scroll area, the canvas and the navigation
  // bar have to exist before it is made. The command executor in turn needs the session.
  session_ = std::make_unique<entry::EntrySession>(*df_, *this, ui_, mode_);
  commands_ = std::make_unique<entry::CommandExecutor>(*session_, *this, ui_);
  commands_->setBackupRunner(archive::BackupToFolder);
  if (mode_ == entry::FormMode::Entry) commands_->install();
  // The destructor takes this mark back under the same mode test, so the two conditions must stay
  // alike.
  if (mode_ == entry::FormMode::Entry) SetEntryFormOpen(true);
}

DataFormWindow::~DataFormWindow() {
  if (mode_ == entry::FormMode::Entry) SetEntryFormOpen(false);
}

void DataFormWindow::buildNavigationBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("navigationBar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(4, 2, 4, 2);
  auto button = [&](const char* objectName, const QString& glyph, int hint, auto slot) {
    auto* b = new QToolButton(bar);
    b->setObjectName(objectName);
    b->setText(glyph);
    b->setToolTip(Tr(hint));
    connect(b, &QToolButton::clicked, this, slot);
    row->addWidget(b);
    return b;
  };
  // The bar is built before the session exists. The lambdas read session_ only when a button is
  // clicked, so they must capture this and not the session itself.
  first_ = button("firstRecord", "|<", 13460, [this] { session_->firstRecord(); });
  previous_ = button("previousRecord", "<", 13462, [this] { session_->previousRecord(); });
  recordBox_ = new QLineEdit(bar);
  recordBox_->setObjectName("recordBox");
  recordBox_->setReadOnly(true);
  recordBox_->setFocusPolicy(Qt::NoFocus);
  recordBox_->setMaximumWidth(120);
  row->addWidget(recordBox_);
  next_ = button("nextRecord", ">", 13464, [this] { session_->nextRecord(); });
  last_ = button("lastRecord", ">|", 13466, [this] { session_->lastRecord(); });
  newRecord_ = button("newRecord", "*", 13468, [this] { session_->newRecordCommand(); });
  delete_ = button("deleteRecord", "X", 13470, [this] { session_->toggleDeleteMark(); });
  // Buttons without a focus policy leave the focus in the current field when clicked, so no focus
  // change reaches eventFilter and the session alone decides about the move.
  for (QToolButton* b : {first_, previous_, next_, last_, newRecord_, delete_}) b->setFocusPolicy(Qt::NoFocus);
  deleteMarker_ = new QLabel(bar);
  deleteMarker_->setObjectName("deleteMarker");
  deleteMarker_->setStyleSheet("color: red; font-weight: bold;");
  row->addWidget(deleteMarker_);
  typePanel_ = new QLabel(bar);
  typePanel_->setObjectName("typePanel");
  typePanel_->setStyleSheet("color: blue;");
  row->addWidget(typePanel_, 1);
  layout()->addWidget(bar);
  // Preview and check editing show no records.
  bar->setVisible(mode_ == entry::FormMode::Entry);
}

namespace {
FormBuildProgress& BuildProgress() {
  static FormBuildProgress progress;
  return progress;
}
}  // namespace

// Sets the one hook shared by the forms built from now on; an empty function switches it off.
// putFieldsOnForm calls it with a step and the number of steps, and at the end with (-1, 0). It
// holds a reference to the hook meanwhile, so the hook must not be replaced from inside its own
// call.
void SetFormBuildProgress(FormBuildProgress progress) { BuildProgress() = std::move(progress); }

// Makes a label for each question that is not blank and an edit for each line that can hold a
// value, at the positions found by the layout. No Qt layout manages the canvas, so the lowest top
// and the rightmost edge are collected on the way and give its size at the end.
void DataFormWindow::putFieldsOnForm() {
  const checks::CheckFileData* checkData = df_->CheckData.get();
  QString questionStyle;
  const QColor labelColour = StoredColour(settings_->dataFormFont.color);
  if (checkData && checkData->QuestionText)
    questionStyle += QString("color: %1;").arg(Rgb(checkData->QuestionText->Rgb).name());
  else if (labelColour.isValid())
    questionStyle += QString("color: %1;").arg(labelColour.name());
  if (checkData && checkData->QuestionBack)
    questionStyle += QString("background-color: %1;").arg(Rgb(checkData->QuestionBack->Rgb).name());
  const std::size_t count = df_->FieldList.size();
  // Sized before the loop so that one index means the same field in each vector; styleField
  // already writes colours_ through it while the fields are being made.
  edits_.assign(count, nullptr);
  comments_.assign(count, nullptr);
  ownReadOnly_.assign(count, false);
  colours_.assign(count, QColor());
  int maxTop = 0;
  int maxRight = 0;
  const FormBuildProgress& progress = BuildProgress();
  // At least 2 steps are reported, even for an empty form. Ten fields give 8 steps, and since the
  // position is capped, the last three fields all report 8.
  const int steps = std::max(2, static_cast<int>(count) - 2);
  if (progress) progress(0, steps);
  for (std::size_t i = 0; i < count; ++i) {
    if (progress) progress(std::min(static_cast<int>(i) + 1, steps), steps);
    core::TeField& f = *df_->FieldList[i];
    if (!core::Trim(f.FQuestion).empty()) {
      auto* label = new QLabel(ToQt(f.FQuestion), canvas_);
      label->setObjectName("question");
      questions_.push_back(label);
      label->move(f.FQuestLeft, f.FQuestTop);
      if (!questionStyle.isEmpty()) label->setStyleSheet(questionStyle);
      label->adjustSize();
      maxTop = std::max(maxTop, f.FQuestTop);
      maxRight = std::max(maxRight, label->geometry().right());
    }
    // A line with only a question ends here and keeps its null edit, which is why users of
    // entryField have to test the result.
    if (f.FLength == 0 || f.Felttype == core::ftQuestion) continue;
    auto* edit = new QLineEdit(canvas_);
    edit->setObjectName(ToQt(core::Trim(f.FName)));
    edit->setMaxLength(f.Felttype == core::ftCrypt ? f.FCryptEntryLength : f.FLength);
    // The edit must be stored before styleField is called, which looks it up through entryField
    // and does nothing when it finds null.
    edits_[i] = edit;
    styleField(static_cast<int>(i), fieldBackground_);
    // No edit gets narrower than 20 pixels. A soundex field ignores the layout's width and gets
    // room for a code of the form W-999 in the form's font.
    int width = std::max(f.FFieldWidth, 20);
    if (f.Felttype == core::ftSoundex) width = QFontMetrics(font()).horizontalAdvance("W-999") + 4;
    edit->setGeometry(f.FFieldLeft, f.FFieldTop, width, edit->sizeHint().height());
    // In check editing even NOENTER fields and those filled by the program can be reached; in the
    // other modes both kinds stay disabled.
    bool enabled = mode_ == entry::FormMode::CheckEditing || (!f.FNoEnter && !SetByProgram(f.Felttype));
    edit->setEnabled(enabled);
    edit->setText(ToQt(core::Trim(f.FFieldText)));
    edit->installEventFilter(this);
    const int index = static_cast<int>(i);
    // The index is captured by value because the loop variable is gone when the signal arrives. An
    // edit in a field that is not the session's current one is not passed on to it.
    connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
      if (session_->currentField() != index) return;
      session_->textChanged(FromQt(text));
    });
    maxTop = std::max(maxTop, f.FFieldTop);
    maxRight = std::max(maxRight, edit->geometry().right());
    // A comment label is made when the field asks for one, or when the check file wants comments
    // on all fields and this one has value labels. While that option is on, its colour is used
    // even for fields that have a comment colour of their own.
    bool allFields = checkData && checkData->TypeCommentAllFields && f.FValueLabelRec;
    if (f.FTypeComments || f.FTypeString || allFields) {
      auto* comment = new QLabel(canvas_);
      comment->setObjectName(edit->objectName() + "Comment");
      int colour = checkData && checkData->TypeCommentAllFields ? checkData->TypeCommentAllFieldsColour
                                                                 : f.FTypeColour;
      comment->setStyleSheet(QString("color: %1;").arg(Rgb(checks::ColourRgb(colour)).name()));
      // Centres the label on the edit: for a field at 100 with an edit 24 high and a label 16
      // high, the top is 100 + 12 - 8 = 104.
      comment->move(f.FFieldLeft + edit->width() + 10,
                    f.FFieldTop + edit->height() / 2 - comment->sizeHint().height() / 2);
      // The label is still empty, so its own width says nothing yet; 400 pixels are set aside for
      // text that comes through setCommentLabel.
      comment->resize(400, comment->sizeHint().height());
      comments_[i] = comment;
      maxRight = std::max(maxRight, comment->geometry().right());
    }
  }
  // Room below the last line so it can be scrolled into view.
  auto* spacer = new QLabel(" ", canvas_);
  spacer->move(10, maxTop + 20);
  canvas_->resize(std::max(maxRight + 40, 400), maxTop + 60);
  if (progress) progress(-1, 0);
  setStatusPanel(2, "");
}

// Writes the whole style sheet anew, because setting one replaces the one before; border, text
// colour and disabled colour must therefore be given each time. The background is also remembered
// for fieldColour.
void DataFormWindow::styleField(int field, const QColor& background) {
  QLineEdit* edit = entryField(field);
  if (!edit) return;
  colours_[static_cast<std::size_t>(field)] = background;
  QString border;
  switch (settings_->fieldStyle) {
    case 0: border = "border: 2px inset #a0a0a0;"; break;
    case 2: border = "border: none;"; break;
    default: border = "border: 1px solid #7a7a7a;"; break;
  }
  // Fields the program fills (ID number, today's date) and NOENTER fields
  // are disabled: their text is greyed as on any disabled control.
  edit->setStyleSheet(QString("QLineEdit { %1 padding: 0px 1px; background-color: %2; color: %3; }"
                              "QLineEdit:disabled { color: %4; }")
                          .arg(border, background.name(), fieldTextColour_.name(),
                               palette().color(QPalette::Disabled, QPalette::Text).name()));
}

// Gives an invalid colour for a position outside the list and also for a line without an edit,
// since only styleField fills in a colour and it skips such lines.
QColor DataFormWindow::fieldColour(int field) const {
  if (field < 0 || field >= static_cast<int>(colours_.size())) return QColor();
  return colours_[static_cast<std::size_t>(field)];
}

// The field must be a valid position. Scrolls so that the field stands FTopOfScreenLines lines
// below the upper edge: with an edit 20 high, the factor 1.5 and 2 lines, a field at 500 scrolls
// to 500 - 60 = 440. Near the top of the form the result could be negative and becomes 0.
void DataFormWindow::scrollToTopOfScreen(int field) {
  const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
  QLineEdit* edit = entryField(field);
  if (!f.FTopOfScreen || !edit || mode_ == entry::FormMode::CheckEditing) return;
  static constexpr double kLines[] = {1.0, 1.5, 2.0};
  const double line = edit->height() * kLines[lineHeight_];
  const int top = f.FFieldTop - static_cast<int>(f.FTopOfScreenLines * line);
  scroll_->verticalScrollBar()->setValue(std::max(0, top));
}

void DataFormWindow::start(int firstId) { session_->begin(firstId); }

// Callers may pass -1 or a position past the end. Null means either that or a line that has only a
// question.
QLineEdit* DataFormWindow::entryField(int field) const {
  if (field < 0 || field >= static_cast<int>(edits_.size())) return nullptr;
  return edits_[static_cast<std::size_t>(field)];
}

QString DataFormWindow::recordBoxText() const { return recordBox_->text(); }

// --- FormView ---

void DataFormWindow::showField(int field) {
  if (session_->requestFocus(field)) return;
  // A field that cannot take the focus (read-only file, NOENTER) is brought into view.
  if (QLineEdit* edit = entryField(field)) scroll_->ensureWidgetVisible(edit);
}

// Serves both to move to a field and to bring the focus back to it. Recolouring and the jump to
// the top of the screen are done only when the field differs from highlighted_, so returning to
// the same field does not scroll it there again. The signal is sent in both cases.
void DataFormWindow::focusField(int field) {
  QLineEdit* edit = entryField(field);
  if (!edit) return;
  const bool entering = field != highlighted_;
  if (entering) {
    // The field left takes its own colour back.
    if (highlighted_ >= 0) styleField(highlighted_, fieldBackground_);
    // Check editing marks the current field in cyan whether or not highlighting is switched on.
    if (mode_ == entry::FormMode::CheckEditing)
      styleField(field, QColor(Qt::cyan));
    else if (highlight_)
      styleField(field, highlightColour_);
    highlighted_ = field;
  }
  // setFocus sends a FocusIn through eventFilter, which would take it for a move by the user if
  // this flag were not set.
  settingFocus_ = true;
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  scroll_->ensureWidgetVisible(edit);
  // Comes after ensureWidgetVisible so that its scroll position is the one that remains.
  if (entering) scrollToTopOfScreen(field);
  settingFocus_ = false;
  emit fieldFocused(field);
}

void DataFormWindow::setFieldText(int field, const std::string& text) {
  if (QLineEdit* edit = entryField(field)) {
    edit->setText(ToQt(text));  // textEdited is not emitted for the program's changes
  }
}

void DataFormWindow::setCommentLabel(int field, const std::string& text) {
  if (field < 0 || field >= static_cast<int>(comments_.size())) return;
  if (QLabel* label = comments_[static_cast<std::size_t>(field)]) label->setText(ToQt(text));
}

// Panels are numbered 1 to 6 and other numbers are ignored. The text is kept even while the form
// is inactive, and setActive sends it out later; only an active form passes it on at once.
void DataFormWindow::setStatusPanel(int panel, const std::string& text) {
  if (panel < 1 || panel > 6) return;
  panels_[static_cast<std::size_t>(panel)] = ToQt(text);
  if (active_) emit statusPanelChanged(panel, panels_[static_cast<std::size_t>(panel)]);
}

// Leaving sends out empty texts but keeps panels_, so coming back can show the same texts again. A
// call that changes nothing is ignored. A form that is closing does not fetch the focus back.
void DataFormWindow::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  for (int panel = 1; panel <= 6; ++panel)
    emit statusPanelChanged(panel, active ? panels_[static_cast<std::size_t>(panel)] : QString());
  // The field keeps its highlight and the focus comes back to it.
  if (active && !closing_) {
    focusField(session_->currentField());
    session_->refreshTypePanel();
  }
}

void DataFormWindow::setRecordBox(const std::string& text) { recordBox_->setText(ToQt(text)); }

void DataFormWindow::setNavigation(const entry::NavigationState& s) {
  first_->setEnabled(s.first);
  previous_->setEnabled(s.previous);
  next_->setEnabled(s.next);
  last_->setEnabled(s.last);
  newRecord_->setEnabled(s.newRecord);
  delete_->setEnabled(s.deleteRecord);
  updateMenuState(s);
}

void DataFormWindow::updateMenuState(const entry::NavigationState& s) {
  if (menus_.actions.isEmpty() || mode_ != entry::FormMode::Entry) return;
  // Each pair is a menu entry number and its new state. A number without an action gives null and
  // is skipped, so the table may name entries that a menu does not have.
  const std::pair<int, bool> states[] = {{3422, s.newRecord}, {3424, s.deleteRecord}, {3426, s.next},
                                         {3428, s.previous},  {3430, s.first},        {3432, s.last},
                                         {3437, s.gotoRecord}, {3438, s.find},        {3439, s.findAgain}};
  for (const auto& [number, enabled] : states)
    if (QAction* action = menus_.actions.value(number)) action->setEnabled(enabled);
}

void DataFormWindow::setDeleteMark(bool marked, const std::string& caption) {
  deleteMarker_->setText(marked ? "DEL" : "");
  delete_->setToolTip(ToQt(caption));
  if (QAction* action = menus_.actions.value(3424)) action->setText(ToQt(caption));
}

void DataFormWindow::setTypePanel(const std::string& text, int colour) {
  typePanel_->setText(ToQt(text));
  typePanel_->setStyleSheet(QString("color: %1;").arg(Rgb(checks::ColourRgb(colour)).name()));
}

void DataFormWindow::setReadOnly(bool readOnly) {
  // A file opened read-only says so in the caption (and the status bar's panel 5).
  const QString marker = QStringLiteral(" [") + Tr(21674) + QLatin1Char(']');
  // The endsWith test keeps a repeated call from adding the marker a second time.
  if (readOnly && df_->IsReadOnly && !windowTitle().endsWith(marker))
    setWindowTitle(windowTitle() + marker);
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    if (!edits_[i]) continue;
    if (readOnly) {
      // The edit's own state must be saved before the next line overwrites it. Releasing the form
      // gives that state back, except that a file opened read-only keeps its edits locked.
      ownReadOnly_[i] = edits_[i]->isReadOnly();
      edits_[i]->setReadOnly(true);
    } else {
      edits_[i]->setReadOnly(ownReadOnly_[i] || df_->IsReadOnly);
    }
  }
}

void DataFormWindow::setFieldEnabled(int field, bool enabled) {
  if (QLineEdit* edit = entryField(field)) edit->setEnabled(enabled);
}

void DataFormWindow::openPickList(int field) {
  // pickList_ allows one list at a time; the finished handler clears it so that the next one can
  // open.
  if (pickList_) return;
  const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
  std::vector<std::string> items = entry::PickListItems(f);
  if (items.empty()) return;
  QStringList list;
  for (const auto& item : items) list << ToQt(item);
  // One-letter codes are chosen by their key alone.
  bool oneLetterCodes = f.FValueLabelRec != nullptr;
  // The codes count as one-letter only if each of them is a single character: 1, 2 and 9 do, while
  // adding 10 makes the answer false. Empty values are passed over, and so are labels whose value
  // starts with an asterisk. A field without value labels is false from the start.
  if (f.FValueLabelRec)
    for (const auto& label : f.FValueLabelRec->items)
      if (!label.value.empty() && label.value[0] != '*' && label.value.size() != 1) oneLetterCodes = false;
  for (const auto& missing : f.FMissingValues)
    if (!missing.empty() && missing.size() != 1) oneLetterCodes = false;
  if (QLineEdit* edit = entryField(field)) scroll_->ensureWidgetVisible(edit);
  pickList_ = new LegalPickList(ToQt(core::Trim(f.FName)), list, oneLetterCodes, *settings_, this);
  pickList_->setWindowFlag(Qt::Dialog);
  connect(pickList_, &QDialog::finished, this, [this] {
    // The closed list is deleted later; the choice may already open the next one.
    pickList_ = nullptr;
    // Back to the form, whose field takes the choice or stays as it was.
    window()->activateWindow();
    if (QLineEdit* edit = entryField(session_->currentField())) edit->setFocus(Qt::OtherFocusReason);
  });
  connect(pickList_, &LegalPickList::chosen, this, [this, field](const QString& item) {
    // A choice is dropped when the session has moved to another field since the list was opened,
    // so it cannot end up in the wrong one.
    if (session_->currentField() == field) session_->pickListChosen(FromQt(item));
  });
  pickList_->show();
  pickList_->activateWindow();
}

void DataFormWindow::beep() { QApplication::beep(); }

// --- Keys and focus ---

bool DataFormWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  int field = -1;
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (edits_[i] == edit) field = static_cast<int>(i);
  if (field < 0) return QWidget::eventFilter(watched, event);
  // A form being hidden (another maximized form comes up) hands the focus on
  // inside itself: that is no move of the user's.
  if (event->type() == QEvent::FocusIn && !settingFocus_ && session_->currentField() != field &&
      isVisibleTo(window())) {
    // A click on another field: the current one must pass its checks first.
    // Focus the window system hands on (a form coming to the front) goes
    // back to the current field.
    const bool click = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    // The session is asked only about a click. If it refuses, or if the focus came in another way,
    // the current field takes the focus back; focusField sets settingFocus_, so the FocusIn this
    // causes does not enter this branch again.
    if (!click || !session_->requestFocus(field)) focusField(session_->currentField());
    return false;
  }
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsFormKey(key) || menus_.actionForKey(key) != nullptr) {
      event->accept();  // delivered as a key press to handleKey
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) return handleKey(field, static_cast<QKeyEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up here and false when the edit should still handle it. The
// order of the tests matters: F2 first, then menu keys, movement keys, combinations with Ctrl or
// Alt, and last the single characters that the session judges. On a read-only file, field moves
// and pick lists use up their key without doing anything.
bool DataFormWindow::handleKey(int field, QKeyEvent* key) {
  const bool readOnly = df_->IsReadOnly;
  // Without the keypad flag, a keypad key compares as unmodified. The test for the keypad's plus
  // further down needs that flag and therefore reads the key's modifiers again.
  const auto mods = key->modifiers() & ~Qt::KeypadModifier;
  // F2 twice and Ctrl+Alt+F2 three times count only when pressed in a row.
  const bool plainF2 = key->key() == Qt::Key_F2 && mods == Qt::NoModifier;
  const bool detailF2 = key->key() == Qt::Key_F2 && mods == (Qt::ControlModifier | Qt::AltModifier);
  const bool modifierOnly = key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
                            key->key() == Qt::Key_Shift || key->key() == Qt::Key_Meta;
  // Ctrl and Alt send key events of their own. If these counted, letting go of them and pressing
  // them again between two presses of Ctrl+Alt+F2 would set the count back to 0.
  if (!modifierOnly) {
    f2Presses_ = plainF2 ? f2Presses_ + 1 : 0;
    detailPresses_ = detailF2 ? detailPresses_ + 1 : 0;
  }
  if (plainF2) {
    if (f2Presses_ >= 2) {
      f2Presses_ = 0;
      ShowVariablesBox(ui_, *df_, this);
    }
    return true;
  }
  if (detailF2) {
    if (detailPresses_ == 3) {
      detailPresses_ = 0;
      showFieldDetails();
    }
    return true;
  }
  if (QAction* action = menus_.actionForKey(key)) {
    // A read-only file uses up this entry's key without running it, while the keys of the other
    // entries still trigger their actions.
    const bool notReadOnlyKey = action == menus_.actions.value(3412);  // F5
    if (!(notReadOnlyKey && readOnly)) action->trigger();
    return true;
  }
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Down:
      if (!readOnly) session_->leaveField();
      return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
      if (!readOnly) session_->moveBackward();
      return true;
    case Qt::Key_Left:
      // Brings the left edge of the form into view; false then lets the edit move its cursor as
      // usual.
      scroll_->horizontalScrollBar()->setValue(0);
      return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!readOnly) session_->keyPress(entry::kEnter, FromQt(edits_[static_cast<std::size_t>(field)]->text()));
      return true;
    case Qt::Key_F7:
      // The button's state was set by setNavigation, so the key obeys the same limits as the
      // mouse. F8 does likewise with the next button.
      if (mode_ == entry::FormMode::Entry && previous_->isEnabled()) session_->previousRecord();
      return true;
    case Qt::Key_F8:
      if (mode_ == entry::FormMode::Entry && next_->isEnabled()) session_->nextRecord();
      return true;
    case Qt::Key_F9:
      if (!readOnly && mode_ != entry::FormMode::CheckEditing) session_->showPickList();
      return true;
    case Qt::Key_F10:
      closeForm();  // a read-only form closes too
      return true;
    case Qt::Key_PageUp:
      // With a modifier held down, the key is used up but nothing scrolls.
      if (mods == Qt::NoModifier) scrollPage(-1);
      return true;
    case Qt::Key_PageDown:
      if (mods == Qt::NoModifier) scrollPage(1);
      return true;
    default:
      break;
  }
  if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
    // The editing keys keep their meaning; any other key with Ctrl or Alt that
    // no menu took (Alt+I, Alt+Q, ...) must never put its letter in the field.
    for (QKeySequence::StandardKey k :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::SelectAll,
          QKeySequence::Undo, QKeySequence::Redo})
      if (key->matches(k)) return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;  // word moves, deletes
    beep();
    return true;
  }
  std::string typed = FromQt(key->text());
  // Keys that give no text, such as Home, go straight to the edit without asking the session.
  if (typed.size() != 1) return false;
  char ch = typed[0];
  // The keypad's plus asks for the pick list in any field. Plus and equals on the main keys do so
  // only where the field has legal values or value labels; elsewhere they go on to the session as
  // ordinary characters.
  if (ch == '+' && (key->modifiers() & Qt::KeypadModifier) && mode_ != entry::FormMode::CheckEditing) {
    if (!readOnly) session_->showPickList();
    return true;
  }
  const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
  if ((ch == '+' || ch == '=') && (!f.FLegal.empty() || f.FValueLabelRec) &&
      mode_ != entry::FormMode::CheckEditing) {
    if (!readOnly) session_->showPickList();
    return true;
  }
  QLineEdit* edit = edits_[static_cast<std::size_t>(field)];
  // A refused character is swallowed. With appendComma the comma goes in first and the cursor is
  // put behind it, so the character the edit inserts afterwards follows it: 12 and a typed 5
  // become 12,5. Since setText sends no textEdited, the session hears of the comma only together
  // with that character.
  entry::KeyDecision d = session_->keyPress(ch, FromQt(edit->text()));
  if (!d.accept) return true;
  if (d.appendComma) {
    edit->setText(edit->text() + ",");
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
  }
  return false;  // the edit control inserts the character and reports the edit
}

// --- Commands of the check file ---

void DataFormWindow::setFieldHidden(int field, bool hidden) {
  QLineEdit* edit = entryField(field);
  if (!edit) return;
  // Read from the canvas palette, so the hidden field matches a background set earlier by
  // setFormBackground. The widget itself stays in its place and is only recoloured and disabled.
  const QColor back = hidden ? canvas_->palette().color(QPalette::Window) : fieldBackground_;
  styleField(field, back);
  const core::TeField& f = *df_->FieldList[static_cast<std::size_t>(field)];
  edit->setEnabled(!hidden && (!f.FNoEnter && !SetByProgram(f.Felttype)));
}

void DataFormWindow::setCommentColour(int field, std::uint32_t rgb) {
  if (field < 0 || field >= static_cast<int>(comments_.size())) return;
  if (QLabel* label = comments_[static_cast<std::size_t>(field)])
    label->setStyleSheet(QString("color: %1;").arg(Rgb(rgb).name()));
}

void DataFormWindow::setQuestionColours(std::optional<std::uint32_t> text, std::optional<std::uint32_t> back) {
  QString style;
  if (text) style += QString("color: %1;").arg(Rgb(*text).name());
  if (back) style += QString("background-color: %1;").arg(Rgb(*back).name());
  // The new declarations are added behind the old ones, and the later one wins for the same
  // property. A colour that is not given therefore leaves the label's earlier one in force.
  for (QLabel* label : questions_) label->setStyleSheet(label->styleSheet() + style);
}

void DataFormWindow::setFormBackground(std::uint32_t rgb) {
  canvas_->setAutoFillBackground(true);
  QPalette p = canvas_->palette();
  p.setColor(QPalette::Window, Rgb(rgb));
  canvas_->setPalette(p);
}

int DataFormWindow::showHelpBox(const std::string& text, int kind, const std::string& keys) {
  // Carriage returns in the text are turned into line feeds for display. exec() holds the caller
  // until the box is answered.
  HelpKeyBox box(ToQt(text).replace('\r', '\n'), kind, keys, this);
  return box.exec();
}

bool DataFormWindow::showHelpMessage(const std::string& text, int kind) {
  // Placed boxes are the desktop's; any other interaction answers them itself.
  if (dynamic_cast<QtInteraction*>(&ui_) == nullptr) return false;
  ShowHelpMessage(text, kind, this);
  return true;
}

void DataFormWindow::systemSound(int) { QApplication::beep(); }

void DataFormWindow::setClipboardText(const std::string& text) {
  if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(ToQt(text));
}

entry::ExecuteOutcome DataFormWindow::executeProgram(const entry::ExecuteRequest& request) {
  return ConfirmAndExecute(ui_, request, this);
}

void DataFormWindow::showNotes() { dataEntryNotes(); }

void DataFormWindow::quitProgram() {
  // Closing waits until the running command list and key handler are done.
  QMetaObject::invokeMethod(this, [this] { exitProgram(); }, Qt::QueuedConnection);
}

// --- Menu commands ---

void DataFormWindow::dataEntryNotes() {
  if (mode_ == entry::FormMode::CheckEditing) return;
  const int field = session_->currentField();
  // The current position may have no edit, or there may be no current field at all; -1 then makes
  // the prepared entry leave the field out.
  const bool current = entryField(field) != nullptr;
  DataFormNotesDialog::open(ui_, *df_, current ? field : -1, this);
}

void DataFormWindow::printForm() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setFullPage(true);  // the margins are the form's own
  printer.setDocName("Quendra - " + PathToQt(df_->RecFileName));
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    core::ErrorMsg(ui_, "The data form could not be sent to the printer.");
    return;
  }
  painter.setFont(font());
  PrintGeometry g;
  // Both scales are device pixels per screen pixel: a 1200 dpi printer and a 96 dpi screen give
  // 12.5, so an item 80 pixels down the form lies 1000 device pixels down, margin not counted. At
  // 1200 dpi a millimetre is 1200 / 25.4, about 47.2 device pixels, and the 15 mm margin about
  // 709.
  g.scaleX = static_cast<double>(printer.logicalDpiX()) / logicalDpiX();
  g.scaleY = static_cast<double>(printer.logicalDpiY()) / logicalDpiY();
  g.pageHeight = printer.height();
  g.pixelsPerMm = printer.logicalDpiY() / 25.4;
  PaintDataForm(painter, printItems(), g, [&printer] { return printer.newPage(); });
  painter.end();
}

// Takes the text now standing in the edits, so typing that has not been saved is printed too.
// Positions are relative to the canvas and do not depend on how far the form is scrolled. The
// edits must already have been made, as the vector is read for each field of the list.
std::vector<PrintItem> DataFormWindow::printItems() const {
  std::vector<PrintItem> items;
  for (std::size_t i = 0; i < df_->FieldList.size(); ++i) {
    const core::TeField& f = *df_->FieldList[i];
    if (!core::Trim(f.FQuestion).empty()) {
      QFontMetrics metrics(font());
      const QString text = ToQt(f.FQuestion);
      items.push_back({text, QRect(f.FQuestLeft, f.FQuestTop, metrics.horizontalAdvance(text), metrics.height()), false});
    }
    if (QLineEdit* edit = edits_[i]) items.push_back({edit->text(), edit->geometry(), true});
  }
  return items;
}

void DataFormWindow::closeForm() {
  // Inside the main window the frame around the form closes with it.
  if (parentWidget() != nullptr && parentWidget()->inherits("QMdiSubWindow"))
    parentWidget()->close();
  else
    close();
}

void DataFormWindow::exitProgram() {
  QWidget* top = window();
  if (top != this) top->close();
  else close();
}

void DataFormWindow::showFieldDetails() {
  const int field = session_->currentField();
  QLineEdit* edit = entryField(field);
  if (!edit) return;
  EntryControlState control{FromQt(edit->text()), edit->isReadOnly(), edit->maxLength()};
  // The hook that names the active related file is optional; without one, an empty name is passed.
  core::InfoMsg(ui_, FieldDetailsText(*df_, field, control, activeRelatedFile_ ? activeRelatedFile_() : std::string()));
}

// direction is -1 for up and 1 for down. A step is 85 percent of the visible height, 510 of 600
// pixels, so part of the old view stays on the screen. The scroll bar limits the value to its own
// range.
void DataFormWindow::scrollPage(int direction) {
  QScrollBar* bar = scroll_->verticalScrollBar();
  bar->setValue(bar->value() + direction * scroll_->viewport()->height() * 85 / 100);
}

// The session can refuse, and then the form stays open. Once it has agreed, closing_ stays set, so
// a further close event neither asks again nor runs closedHook_ a second time. The panels are
// emptied while the form can still send them out, and the hook comes last, after everything this
// method does with the form.
void DataFormWindow::closeEvent(QCloseEvent* event) {
  if (!closing_ && !session_->closeRequest()) {
    event->ignore();
    return;
  }
  const bool first = !closing_;
  closing_ = true;
  for (int panel = 1; panel <= 6; ++panel) setStatusPanel(panel, "");
  event->accept();
  if (first && closedHook_) closedHook_();
}

}  // namespace quendra::app

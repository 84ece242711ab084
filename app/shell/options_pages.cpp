// The six pages of the options dialog. Every control carries the number of
// its text, so the dialog is translated like every other window.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/settings_qt.h"
#include "app/common/translate.h"
#include "app/shell/options_dialog.h"

namespace quendra::app {

namespace {

// Returns the widget with its own type, so a control can be created, numbered and used in one
// expression. The number is only stored here; the caption appears when the constructor calls
// TranslateForm.
template <typename T>
T* Numbered(T* widget, int number, const QString& name = QString()) {
  widget->setProperty(kTextNumberProperty, number);
  if (!name.isEmpty()) widget->setObjectName(name);
  return widget;
}

QGroupBox* Group(QWidget* parent, int number) { return Numbered(new QGroupBox(parent), number); }

// A radio group translated as one: the group takes `number`, its buttons the
// numbers after it. Button ids are 0, 1, 2 in that order.
QGroupBox* RadioGroup(QWidget* parent, int number, int count, int checked, QButtonGroup*& buttons,
                      const QString& name) {
  auto* group = Numbered(new QGroupBox(parent), number, name);
  group->setProperty(kRadioGroupProperty, true);
  // The button group is handed back through buttons, so that accept() can read checkedId() later.
  // It belongs to the box and is deleted with it.
  buttons = new QButtonGroup(group);
  auto* layout = new QVBoxLayout(group);
  for (int i = 0; i < count; ++i) {
    auto* radio = new QRadioButton(group);
    radio->setObjectName(QStringLiteral("%1%2").arg(name).arg(i));
    buttons->addButton(radio, i);
    layout->addWidget(radio);
  }
  // A stored value outside 0 to count - 1 finds no button, and none is checked.
  if (QAbstractButton* b = buttons->button(checked)) b->setChecked(true);
  return group;
}

// The fixed size keeps the empty label visible, as it has no text to give it one. showColour
// paints it.
QLabel* Swatch(QWidget* parent, const QString& name) {
  auto* sample = new QLabel(parent);
  sample->setObjectName(name);
  sample->setFixedSize(60, 20);
  sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return sample;
}

// "label [box] unit" on one line.
QHBoxLayout* NumberLine(QWidget* parent, int label, QLineEdit* box, int unit) {
  auto* line = new QHBoxLayout;
  // numberBox made the box a child of the dialog, and the new line has no parent widget to move it
  // with, so it is moved by hand.
  box->setParent(parent);
  auto* caption = Numbered(new QLabel(parent), label);
  // The buddy makes the caption's shortcut key put the focus in the box.
  caption->setBuddy(box);
  line->addWidget(caption);
  line->addWidget(box);
  // A unit of 0 means no text after the box, as for the first ID.
  if (unit != 0) line->addWidget(Numbered(new QLabel(parent), unit));
  line->addStretch();
  return line;
}

}  // namespace

// font and background must be members of copy_, or otherwise live as long as the dialog: the click
// handlers keep references to them and write the choice straight back. name is the stem of the
// object names, so "editor" gives "editorSample", "editorFontButton" and "editorBackgroundButton".
QWidget* OptionsDialog::fontGroup(int title, FontSetting& font, int& background, bool effects,
                                  const QString& name) {
  auto* group = Group(this, title);
  auto* sample = new QLabel(group);
  sample->setObjectName(name + QStringLiteral("Sample"));
  sample->setAlignment(Qt::AlignCenter);
  sample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  sample->setMinimumSize(220, 48);
  sample->setAutoFillBackground(true);
  // Redraws the sample from the current values. Both handlers hold a copy of this lambda, but its
  // references still lead to the same settings, so a change by one button is seen by the other.
  auto show = [this, sample, &font, &background] {
    sample->setText(FontCaption(font));
    sample->setFont(FontOf(font));
    QPalette p = sample->palette();
    p.setColor(QPalette::Window, PaintColor(background, palette()));
    p.setColor(QPalette::WindowText, PaintColor(font.color, palette()));
    sample->setPalette(p);
  };
  show();
  auto* fontButton = Numbered(new QPushButton(group), 4314, name + QStringLiteral("FontButton"));
  auto* backButton = Numbered(new QPushButton(group), 4316, name + QStringLiteral("BackgroundButton"));
  connect(fontButton, &QPushButton::clicked, this, [this, &font, effects, show] {
    std::optional<QFont> chosen = hooks_.askFont(FontOf(font), effects);
    if (!chosen) return;
    // The font dialog may return underline or strike-out although this page does not use them, so
    // they are cleared before the font is stored.
    if (!effects) {
      chosen->setUnderline(false);
      chosen->setStrikeOut(false);
    }
    font = WithFont(font, *chosen);
    show();
  });
  connect(backButton, &QPushButton::clicked, this, [this, &background, show] {
    // A cancelled colour dialog gives nullopt and leaves both the setting and the sample alone.
    if (std::optional<QColor> chosen = hooks_.askColor(PaintColor(background, palette()))) {
      background = StoredColor(*chosen);
      show();
    }
  });
  auto* layout = new QHBoxLayout(group);
  layout->addWidget(sample, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(fontButton);
  buttons->addWidget(backButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  return group;
}

// Like fontGroup, this keeps a reference to colour, which therefore has to outlive the button. The
// sample is painted once now and again after each choice; the caller places both in its layout.
QAbstractButton* OptionsDialog::colourButton(int text, int& colour, QLabel* sample, const QString& name) {
  auto* button = Numbered(new QPushButton(this), text, name);
  showColour(sample, colour);
  connect(button, &QPushButton::clicked, this, [this, &colour, sample] {
    if (std::optional<QColor> chosen = hooks_.askColor(PaintColor(colour, palette()))) {
      colour = StoredColor(*chosen);
      showColour(sample, colour);
    }
  });
  return button;
}

// The font group writes to copy_ on each choice, while the tab box is read only by accept().
QWidget* OptionsDialog::buildEditorPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(fontGroup(4312, copy_.edFont, copy_.edColor, false, QStringLiteral("editor")));
  auto* tabs = Group(page, 4318);
  // Two characters are just enough for kMaxEdNumTab, 99.
  edNumTab_ = numberBox(QStringLiteral("edNumTabBox"), copy_.edNumTab, 2);
  auto* tabLine = NumberLine(tabs, 4320, edNumTab_, 4322);
  // The layout installs itself on the group, so the next line can fetch it with layout().
  new QVBoxLayout(tabs);
  tabs->layout()->addItem(tabLine);
  layout->addWidget(tabs);
  layout->addStretch();
  return page;
}

// The grid has two columns: the font group spans both, and the four smaller groups fill the two
// rows below.
QWidget* OptionsDialog::buildDataFormPage() {
  auto* page = new QWidget(this);
  auto* layout = new QGridLayout(page);
  layout->addWidget(fontGroup(4342, copy_.dataFormFont, copy_.dataFormColor, false, QStringLiteral("dataForm")),
                    0, 0, 1, 2);

  auto* colours = Group(page, 4344);
  auto* colourLayout = new QGridLayout(colours);
  QLabel* fieldSample = Swatch(colours, QStringLiteral("fieldColourSample"));
  colourLayout->addWidget(colourButton(4346, copy_.fieldColor, fieldSample, QStringLiteral("fieldColourButton")), 0, 0);
  colourLayout->addWidget(fieldSample, 0, 1);
  highlight_ = Numbered(new QCheckBox(colours), 4348, QStringLiteral("highlightBox"));
  highlight_->setChecked(copy_.fieldHLA);
  colourLayout->addWidget(highlight_, 1, 0, 1, 2);
  QLabel* highlightSample = Swatch(colours, QStringLiteral("highlightColourSample"));
  // The button is kept in a member so that updateEnabled() can grey it out while highlighting is
  // off.
  highlightColour_ = colourButton(4350, copy_.fieldHColor, highlightSample, QStringLiteral("highlightColourButton"));
  colourLayout->addWidget(highlightColour_, 2, 0);
  colourLayout->addWidget(highlightSample, 2, 1);
  // Connected after the stored state is set, so building the page triggers no update. The
  // constructor calls updateEnabled() once all pages exist.
  connect(highlight_, &QCheckBox::toggled, this, [this] { updateEnabled(); });
  layout->addWidget(colours, 1, 0);

  layout->addWidget(RadioGroup(page, 4352, 3, copy_.fieldStyle, fieldStyle_, QStringLiteral("fieldStyle")), 1, 1);
  layout->addWidget(RadioGroup(page, 4360, 3, copy_.lineHeight, lineHeight_, QStringLiteral("lineHeight")), 2, 0);

  auto* tabs = Group(page, 4318);
  // Four characters leave room for a sign in front of kMaxTabValue, as in "+999".
  tabValue_ = numberBox(QStringLiteral("tabValueBox"), copy_.tabValue, 4);
  new QVBoxLayout(tabs);
  tabs->layout()->addItem(NumberLine(tabs, 4368, tabValue_, 4370));
  layout->addWidget(tabs, 2, 1);
  // The empty row 3 takes the spare height and keeps the groups together at the top.
  layout->setRowStretch(3, 1);
  return page;
}

QWidget* OptionsDialog::buildCreatePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // The bool becomes a button id: true checks button 1, false button 0. accept() turns it back.
  auto* naming = RadioGroup(page, 4382, 2, copy_.fieldNaming ? 1 : 0, fieldNaming_, QStringLiteral("fieldNaming"));
  updFName_ = Numbered(new QCheckBox(naming), 4386, QStringLiteral("updFNameBox"));
  updFName_->setChecked(copy_.updFName);
  auto* indented = new QHBoxLayout;
  indented->addSpacing(20);
  indented->addWidget(updFName_);
  // The cast holds because RadioGroup gives its box a QVBoxLayout. Position 1 lies between the two
  // radio buttons, which puts the check box directly under button 0, the choice it depends on.
  static_cast<QVBoxLayout*>(naming->layout())->insertLayout(1, indented);
  // Switching signals both the button going off and the one coming on. The update only reads the
  // current id, so running twice does no harm.
  connect(fieldNaming_, &QButtonGroup::idToggled, this, [this] { updateEnabled(); });
  layout->addWidget(naming);
  layout->addWidget(RadioGroup(page, 4388, 3, copy_.nameCase, nameCase_, QStringLiteral("nameCase")));
  layout->addStretch();
  return page;
}

QWidget* OptionsDialog::buildDocumentationPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  // The one font group with effects on: underline and strike-out are kept here.
  layout->addWidget(fontGroup(4402, copy_.docuFont, copy_.docuColor, true, QStringLiteral("docu")));
  layout->addStretch();
  return page;
}

QWidget* OptionsDialog::buildAdvancedPage() {
  auto* page = new QWidget(this);
  auto* layout = new QGridLayout(page);

  auto* id = Group(page, 4422);
  // Nine characters hold kMaxFirstId, 999999999, exactly, so the largest value fits only without a
  // sign.
  firstId_ = numberBox(QStringLiteral("firstIdBox"), copy_.firstId, 9);
  new QVBoxLayout(id);
  id->layout()->addItem(NumberLine(id, 4424, firstId_, 0));
  layout->addWidget(id, 0, 0);

  auto* errors = Group(page, 4426);
  auto* errorLayout = new QVBoxLayout(errors);
  showExprErr_ = Numbered(new QCheckBox(errors), 4428, QStringLiteral("showExprErrBox"));
  showExprErr_->setChecked(copy_.showExprErr);
  errorLayout->addWidget(showExprErr_);
  auto* second = Numbered(new QLabel(errors), 4430);
  // The indent sets this line under the check box's caption rather than under the box itself.
  second->setContentsMargins(22, 0, 0, 0);
  errorLayout->addWidget(second);
  layout->addWidget(errors, 1, 0);

  auto* restore = Group(page, 4432);
  auto* restoreButton = Numbered(new QPushButton(restore), 4434, QStringLiteral("restoreDefaultsButton"));
  // Calls done() rather than accept(), so the number boxes are not checked and a bad entry cannot
  // stop the restore. OptionsCommand recognises the result and ignores the edited copy.
  connect(restoreButton, &QPushButton::clicked, this, [this] { done(RestoreDefaultsResult); });
  (new QVBoxLayout(restore))->addWidget(restoreButton, 0, Qt::AlignLeft);
  layout->addWidget(restore, 2, 0);

  // Never translated: whoever chose a language they cannot read must find the way back.
  auto* language = new QGroupBox(QStringLiteral("&Language / Sprog / Lingua / Sprache / Langue / Idioma"), page);
  languages_ = new QListWidget(language);
  languages_->setObjectName("languageList");
  const QStringList names = AvailableLanguages(programDir_);
  languages_->addItems(names);
  const QString current = ToQt(copy_.language);
  int row = -1;
  // Case is ignored, as in AvailableLanguages, so "english" in the settings still selects
  // "English".
  for (int i = 0; i < names.size(); ++i)
    if (names[i].compare(current, Qt::CaseInsensitive) == 0) row = i;
  if (row < 0) {  // in use but no longer beside the program: keep it choosable
    languages_->addItem(current);
    row = languages_->count() - 1;
  }
  // Some row is current from the start, so accept() finds a language even if the user never
  // touches the list.
  languages_->setCurrentRow(row);
  (new QVBoxLayout(language))->addWidget(languages_);
  layout->addWidget(language, 0, 1, 2, 1);

  auto* sounds = Group(page, 4436);
  warningSounds_ = Numbered(new QCheckBox(sounds), 4438, QStringLiteral("warningSoundsBox"));
  warningSounds_->setChecked(copy_.warningSounds);
  (new QVBoxLayout(sounds))->addWidget(warningSounds_);
  layout->addWidget(sounds, 2, 1);
  layout->setRowStretch(3, 1);
  return page;
}

// These boxes only choose what the two buttons act on. They are not part of the settings, and
// accept() does not read them.
QWidget* OptionsDialog::buildFileTypesPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* group = Group(page, 4442);
  auto* boxes = new QVBoxLayout(group);
  for (const FileTypeInfo& info : FileTypeTable()) {
    // Skips the first character of the extension and capitalises the next, so one written ".rec"
    // would give the object name "fileTypeRec". The extension needs at least two characters.
    QString name = QString::fromLatin1(info.extension + 1);
    name[0] = name[0].toUpper();
    auto* box = Numbered(new QCheckBox(group), info.checkBoxText, QStringLiteral("fileType") + name);
    // All boxes start checked; this does not show which types are associated at present.
    box->setChecked(true);
    boxes->addWidget(box);
    // The order must stay that of FileTypeTable(), because fileTypesClicked finds the type of a
    // box by its position.
    fileTypeBoxes_.push_back(box);
  }
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* associate = Numbered(new QPushButton(page), 4460, QStringLiteral("associateButton"));
  auto* remove = Numbered(new QPushButton(page), 4462, QStringLiteral("removeAssociationButton"));
  connect(associate, &QPushButton::clicked, this, [this] { fileTypesClicked(true); });
  connect(remove, &QPushButton::clicked, this, [this] { fileTypesClicked(false); });
  buttons->addWidget(associate);
  buttons->addWidget(remove);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addStretch();
  return page;
}

}  // namespace quendra::app

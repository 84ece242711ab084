/*
 * Collects a password in hidden entry boxes and hands it over as a SecretString. accept() takes
 * the typed text, checks it in new mode, stores it in accepted_ and clears the boxes;
 * takePassword() then moves it out to the caller, so it can be fetched once. Text labels carry
 * numbers that are turned into words at the end of the constructor.
 */
#include "app/common/password_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

QLineEdit* MakeEntry(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(PasswordDialog::kMaxLength);
  // Keep the typed text out of the clipboard and of input-method history.
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
  return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int number) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setProperty(kTextNumberProperty, number);
  label->setWordWrap(true);
  return label;
}

}  // namespace

PasswordDialog::PasswordDialog(core::Interaction& ui, const QString& fileName, Mode mode,
                               QWidget* parent)
    : QDialog(parent), ui_(ui), mode_(mode), password_(MakeEntry(this, "passwordEdit")) {
  setObjectName("PasswordForm");
  setProperty(kTextNumberProperty, 9000);

  auto* name = new QLabel(QFileInfo(fileName).fileName(), this);
  name->setObjectName("fileNameLabel");
  name->setTextFormat(Qt::PlainText);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);

  auto* form = new QFormLayout;
  auto* passwordLabel = MakeLabel(this, "passwordLabel", 9006);
  passwordLabel->setBuddy(password_);
  form->addRow(passwordLabel, password_);
  // With an existing password retype_ stays null, so code that handles both boxes has to test for
  // it.
  if (mode_ == Mode::New) {
    retype_ = MakeEntry(this, "retypeEdit");
    auto* retypeLabel = MakeLabel(this, "retypeLabel", 9008);
    retypeLabel->setBuddy(retype_);
    form->addRow(retypeLabel, retype_);
  }

  QDialogButtonBox* buttons = MakeOkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name);
  layout->addWidget(MakeLabel(this, "infoLabel", 9002));
  layout->addWidget(MakeLabel(this, "promptLabel", 9004));
  layout->addLayout(form);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The labels hold just their text numbers until now, so this has to follow the last of them.
  TranslateForm(this);
  password_->setFocus();
}

// The entry boxes still exist at this point, as QWidget deletes its children after this body has
// run.
PasswordDialog::~PasswordDialog() { wipeEntries(); }

void PasswordDialog::wipeEntries() {
  // QLineEdit keeps its own buffer; overwrite it before letting it go.
  for (QLineEdit* edit : {password_, retype_}) {
    if (edit == nullptr) continue;
    edit->setText(QString(edit->text().size(), QLatin1Char(' ')));
    edit->clear();
  }
}

void PasswordDialog::accept() {
  core::SecretString typed(FromQt(password_->text()));
  if (mode_ == Mode::New) {
    core::SecretString again(FromQt(retype_->text()));
    // A flag instead of an early return lets both checks report: "abc" retyped as "abd" shows 9024
    // and then 9026.
    bool good = true;
    if (!(typed == again)) {
      core::ErrorMsg(ui_, core::GetText(9024));
      good = false;
    }
    // Six blanks would pass the length test, so an entry of nothing but spaces and tabs is caught
    // here.
    const bool blank = typed.str().find_first_not_of(" \t") == std::string::npos;
    if (typed.size() < static_cast<std::size_t>(kMinNewLength) || blank) {
      core::ErrorMsg(ui_, core::GetText(9026));
      good = false;
    }
    if (!good) {
      // The boxes keep their text for correction, and accepted_ is still untouched.
      password_->setFocus();
      return;
    }
  }
  // With an existing password nothing is checked, so an empty entry is accepted too.
  accepted_ = std::move(typed);
  wipeEntries();
  QDialog::accept();
}

void PasswordDialog::reject() {
  wipeEntries();
  QDialog::reject();
}

core::SecretString PasswordDialog::takePassword() {
  core::SecretString out = std::move(accepted_);
  // Moving need not leave the source empty; after this a second call returns an empty password.
  accepted_.clear();
  return out;
}

}  // namespace quendra::app

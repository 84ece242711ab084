/*
 * A dialog with two pages, one for creating and one for restoring an archive, of which one is
 * shown for the form's whole life. Signal handlers keep the boxes consistent while the user edits;
 * OK then builds a request from them, has the archive library check it, and either stores it and
 * closes or puts the focus on the box at fault. The caller runs the form and, only after
 * acceptance, takes the stored request once. File and folder dialogs go through replaceable
 * function members, where an empty string means cancelled.
 */
#include "app/tools/archive_form.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "core/interaction.h"

namespace quendra::app {

namespace {

QString ArchiveFilter() {
  return Tr(2126) + QStringLiteral(" (*.zip *.key);;") + Tr(2112) + QStringLiteral(" (*)");
}

bool EndsWithKey(const QString& name) {
  return name.endsWith(QLatin1String(".key"), Qt::CaseInsensitive);
}

QPushButton* BrowseButton(const QString& objectName) {
  auto* button = new QPushButton(QStringLiteral("..."));
  button->setObjectName(objectName);
  // As an auto-default button it could take over Enter from OK when focused.
  button->setAutoDefault(false);
  button->setFixedWidth(32);
  return button;
}

QLineEdit* PasswordBox(const QString& objectName) {
  auto* box = new QLineEdit;
  box->setObjectName(objectName);
  box->setEchoMode(QLineEdit::Password);
  return box;
}

// A row of a box and its browse button.
QWidget* WithBrowse(QLineEdit* box, QPushButton* button) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box);
  layout->addWidget(button);
  return row;
}

}  // namespace

ArchiveForm::ArchiveForm(core::Interaction& ui, Page page, QWidget* parent)
    : QDialog(parent), ui_(ui), page_(page), pages_(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("ArchiveForm"));
  setWindowTitle(Tr(page == Page::Create ? 9200 : 9202));
  // Read once, so the default names proposed by this form carry the same day even past midnight.
  dateText_ = QLocale().toString(QDate::currentDate(), QStringLiteral("dMMMyyyy"));

  auto* createPage = new QWidget;
  auto* restorePage = new QWidget;
  // Both pages are built whichever is shown, because updateEnabled and wipePasswords touch the
  // boxes of both.
  buildCreatePage(createPage);
  buildRestorePage(restorePage);
  pages_->addWidget(createPage);
  pages_->addWidget(restorePage);
  pages_->setCurrentIndex(page == Page::Create ? 0 : 1);

  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton(Tr(3828), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  QPushButton* cancel = buttons->addButton(Tr(3116), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &ArchiveForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &ArchiveForm::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addWidget(buttons);
  updateEnabled();

  // The choosers are set last and tested before each use; an unset one acts like a cancelled
  // dialog.
  chooseExistingFile = [this](const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(this, title, start, filter);
  };
  chooseSaveFile = [this](const QString& title, const QString& start, const QString& filter) {
    QFileDialog dialog(this, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "backup" comes back as "backup.zip".
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    if (!start.isEmpty()) dialog.selectFile(start);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
  };
  chooseFolder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, QStringLiteral("Select folder"), start);
  };
}

// The boxes are child widgets, still alive here because the base class deletes them after this
// body.
ArchiveForm::~ArchiveForm() {
  wipePasswords();
}

void ArchiveForm::buildCreatePage(QWidget* page) {
  auto* group = new QGroupBox(Tr(9204));
  auto* grid = new QGridLayout(group);
  sourceLabel_ = new QLabel(Tr(9206));
  sourceLabel_->setObjectName(QStringLiteral("sourceLabel"));
  source_ = new QLineEdit;
  source_->setObjectName(QStringLiteral("sourceEdit"));
  sourceLabel_->setBuddy(source_);
  QPushButton* sourceBrowse = BrowseButton(QStringLiteral("sourceBrowse"));
  grid->addWidget(sourceLabel_, 0, 0);
  grid->addWidget(WithBrowse(source_, sourceBrowse), 0, 1);

  grid->addWidget(new QLabel(Tr(9208)), 1, 0, Qt::AlignTop);
  auto* options = new QVBoxLayout;
  allFiles_ = new QRadioButton(Tr(9212));
  allFiles_->setObjectName(QStringLiteral("allFilesRadio"));
  programFiles_ = new QRadioButton(Tr(9214));
  programFiles_->setObjectName(QStringLiteral("programFilesRadio"));
  singleFile_ = new QRadioButton(Tr(9215));
  singleFile_->setObjectName(QStringLiteral("singleFileRadio"));
  allFiles_->setChecked(true);
  subfolders_ = new QCheckBox(Tr(9210));
  subfolders_->setObjectName(QStringLiteral("subfoldersCheck"));
  subfolders_->setChecked(true);
  for (QWidget* w : {static_cast<QWidget*>(allFiles_), static_cast<QWidget*>(programFiles_),
                     static_cast<QWidget*>(singleFile_), static_cast<QWidget*>(subfolders_)})
    options->addWidget(w);
  grid->addLayout(options, 1, 1);

  auto* nameLabel = new QLabel(Tr(3518));
  archiveName_ = new QLineEdit;
  archiveName_->setObjectName(QStringLiteral("archiveNameEdit"));
  nameLabel->setBuddy(archiveName_);
  QPushButton* nameBrowse = BrowseButton(QStringLiteral("archiveNameBrowse"));
  grid->addWidget(nameLabel, 2, 0);
  grid->addWidget(WithBrowse(archiveName_, nameBrowse), 2, 1);

  auto* encryptGroup = new QGroupBox(Tr(9216));
  auto* encryptGrid = new QGridLayout(encryptGroup);
  encrypt_ = new QCheckBox(Tr(9218));
  encrypt_->setObjectName(QStringLiteral("encryptCheck"));
  password_ = PasswordBox(QStringLiteral("passwordEdit"));
  passwordAgain_ = PasswordBox(QStringLiteral("passwordAgainEdit"));
  auto* passwordLabel = new QLabel(Tr(9006));
  passwordLabel->setBuddy(password_);
  auto* againLabel = new QLabel(Tr(9008));
  againLabel->setBuddy(passwordAgain_);
  encryptGrid->addWidget(encrypt_, 0, 0, 1, 2);
  encryptGrid->addWidget(passwordLabel, 1, 0);
  encryptGrid->addWidget(password_, 1, 1);
  encryptGrid->addWidget(againLabel, 2, 0);
  encryptGrid->addWidget(passwordAgain_, 2, 1);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  layout->addWidget(encryptGroup);

  // clicked fires for the user's clicks and not for setChecked. It also fires on a radio button
  // already on, so clicking the single-file choice again reopens the file dialog.
  for (QRadioButton* r : {allFiles_, programFiles_})
    connect(r, &QRadioButton::clicked, this, [this] { includeChanged(); });
  connect(singleFile_, &QRadioButton::clicked, this, [this] { chooseSingleFile(); });
  connect(sourceBrowse, &QPushButton::clicked, this, [this] { browseSource(); });
  connect(nameBrowse, &QPushButton::clicked, this, [this] { browseArchiveName(); });
  // editingFinished comes on Enter or on leaving the box, not when setText changes it, so code
  // that fills the source box must update the archive name itself.
  connect(source_, &QLineEdit::editingFinished, this, [this] { sourceLeft(); });
  connect(archiveName_, &QLineEdit::editingFinished, this, [this] { archiveNameLeft(); });
  connect(encrypt_, &QCheckBox::toggled, this, [this](bool on) { encryptToggled(on); });
}

void ArchiveForm::buildRestorePage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* archiveLabel = new QLabel(Tr(9220));
  restoreArchive_ = new QLineEdit;
  restoreArchive_->setObjectName(QStringLiteral("restoreArchiveEdit"));
  archiveLabel->setBuddy(restoreArchive_);
  QPushButton* archiveBrowse = BrowseButton(QStringLiteral("restoreArchiveBrowse"));
  grid->addWidget(archiveLabel, 0, 0, 1, 2);
  grid->addWidget(WithBrowse(restoreArchive_, archiveBrowse), 1, 0, 1, 2);

  decrypt_ = new QCheckBox(Tr(9224));
  decrypt_->setObjectName(QStringLiteral("decryptCheck"));
  decrypt_->setChecked(true);
  restorePassword_ = PasswordBox(QStringLiteral("restorePasswordEdit"));
  auto* passwordLabel = new QLabel(Tr(9006));
  passwordLabel->setBuddy(restorePassword_);
  grid->addWidget(decrypt_, 2, 0, 1, 2);
  grid->addWidget(passwordLabel, 3, 0);
  grid->addWidget(restorePassword_, 3, 1);

  unzip_ = new QCheckBox(Tr(9228));
  unzip_->setObjectName(QStringLiteral("unzipCheck"));
  // Ticked before its signal is connected, so unzipToggled does not run during construction.
  unzip_->setChecked(true);
  folder_ = new QLineEdit;
  folder_->setObjectName(QStringLiteral("restoreFolderEdit"));
  auto* folderLabel = new QLabel(Tr(9230));
  folderLabel->setBuddy(folder_);
  folderBrowse_ = BrowseButton(QStringLiteral("restoreFolderBrowse"));
  replace_ = new QCheckBox(Tr(9232));
  replace_->setObjectName(QStringLiteral("replaceCheck"));
  grid->addWidget(unzip_, 4, 0, 1, 2);
  grid->addWidget(folderLabel, 5, 0);
  grid->addWidget(WithBrowse(folder_, folderBrowse_), 5, 1);
  grid->addWidget(replace_, 6, 1);
  grid->setRowStretch(7, 1);  // the create page is taller; keep the boxes together

  connect(archiveBrowse, &QPushButton::clicked, this, [this] { browseRestoreArchive(); });
  connect(folderBrowse_, &QPushButton::clicked, this, [this] { browseRestoreFolder(); });
  connect(decrypt_, &QCheckBox::toggled, this, [this](bool on) {
    // Enabling comes first: a disabled box cannot take the focus.
    updateEnabled();
    if (on) restorePassword_->setFocus();
  });
  connect(unzip_, &QCheckBox::toggled, this, [this](bool on) { unzipToggled(on); });
}

bool ArchiveForm::singleFile() const {
  return singleFile_->isChecked();
}

// Derives which boxes are enabled from the ticks and radio buttons alone, so it can be called at
// any time once both pages exist. Text in a disabled box stays there.
void ArchiveForm::updateEnabled() {
  subfolders_->setEnabled(!singleFile());
  password_->setEnabled(encrypt_->isChecked());
  passwordAgain_->setEnabled(encrypt_->isChecked());
  restorePassword_->setEnabled(decrypt_->isChecked());
  for (QWidget* w : {static_cast<QWidget*>(folder_), static_cast<QWidget*>(folderBrowse_),
                     static_cast<QWidget*>(replace_)})
    w->setEnabled(unzip_->isChecked());
}

// Finds a folder for a dialog to open in. A file gives its folder, a folder gives itself, and a
// name that does not exist yet gives its parent if that exists: "/data/new.zip" starts in "/data".
// A blank box or a missing parent gives the fallback folder.
QString ArchiveForm::startFolder(const QString& boxText) const {
  const QFileInfo info(boxText.trimmed());
  if (!boxText.trimmed().isEmpty()) {
    if (info.isFile()) return info.absolutePath();
    if (info.isDir()) return info.absoluteFilePath();
    if (info.absoluteDir().exists()) return info.absolutePath();
  }
  return fallbackFolder_;
}

// Depends on the source text, the single-file choice, the encryption tick and the date, so callers
// change those first and ask afterwards.
QString ArchiveForm::defaultArchiveName() const {
  return PathToQt(archive::DefaultArchiveName(PathFromQt(source_->text()), singleFile(),
                                              encrypt_->isChecked(), FromQt(dateText_)));
}

void ArchiveForm::includeChanged() {
  const QFileInfo info(source_->text().trimmed());
  // A single file left from the other choice is cut back to its folder, as "/data/a.rec" to
  // "/data", because these choices take a folder.
  if (!source_->text().trimmed().isEmpty() && info.isFile()) source_->setText(info.absolutePath());
  sourceLabel_->setText(Tr(9206));
  updateEnabled();
  if (!source_->text().trimmed().isEmpty()) archiveName_->setText(defaultArchiveName());
}

void ArchiveForm::chooseSingleFile() {
  sourceLabel_->setText(Tr(3312));
  updateEnabled();
  // The ampersand marks the keyboard shortcut on the button and would show in a dialog title.
  const QString file = chooseExistingFile ? chooseExistingFile(Tr(9215).remove(QLatin1Char('&')),
                                                               startFolder(source_->text()),
                                                               Tr(2112) + QStringLiteral(" (*)"))
                                          : QString();
  // Cancelling keeps the single-file choice, the new label and the old source text.
  if (file.isEmpty()) return;
  source_->setText(QDir::toNativeSeparators(file));
  archiveName_->setText(defaultArchiveName());
}

void ArchiveForm::browseSource() {
  if (singleFile()) {
    chooseSingleFile();
    return;
  }
  const QString folder = chooseFolder ? chooseFolder(startFolder(source_->text())) : QString();
  if (folder.isEmpty()) return;
  source_->setText(folder);
  archiveName_->setText(defaultArchiveName());
}

void ArchiveForm::sourceLeft() {
  // A blank source leaves the archive name as it is; otherwise the default replaces whatever the
  // name box held.
  if (!source_->text().trimmed().isEmpty()) archiveName_->setText(defaultArchiveName());
}

void ArchiveForm::browseArchiveName() {
  QString start = archiveName_->text().trimmed();
  // If the typed folder is missing, the file name is kept and moved to the fallback folder:
  // "/gone/a.zip" with fallback "/data" proposes "/data/a.zip". An empty box proposes just the
  // folder.
  if (start.isEmpty() || !QFileInfo(start).absoluteDir().exists())
    start = QDir(fallbackFolder_).filePath(QFileInfo(start).fileName());
  const QString chosen =
      chooseSaveFile ? chooseSaveFile(Tr(3518).remove(QLatin1Char('&')), start, ArchiveFilter())
                     : QString();
  if (chosen.isEmpty()) return;
  archiveName_->setText(chosen);
  // Creates the chosen folder if it is missing, though the archive itself is only written after
  // OK.
  QDir().mkpath(QFileInfo(chosen).absolutePath());
}

// Lets the archive library complete the name. acceptCreate calls it again, so the request takes a
// completed name even if the box never lost the focus.
void ArchiveForm::archiveNameLeft() {
  const QString name = archiveName_->text().trimmed();
  if (name.isEmpty()) return;
  archiveName_->setText(PathToQt(archive::CompleteArchiveName(PathFromQt(name))));
}

void ArchiveForm::encryptToggled(bool on) {
  const QString name = archiveName_->text();
  if (on) {
    // Adds ".key" behind the present extension, so "a.zip" becomes "a.zip.key"; a name that
    // already ends so is not doubled.
    if (!name.trimmed().isEmpty() && !EndsWithKey(name)) archiveName_->setText(name + ".key");
    updateEnabled();
    password_->setFocus();
  } else {
    // Takes off the four characters of ".key", turning "a.zip.key" back into "a.zip".
    if (EndsWithKey(name)) archiveName_->setText(name.left(name.size() - 4));
    updateEnabled();
  }
}

void ArchiveForm::browseRestoreArchive() {
  const QString file =
      chooseExistingFile
          ? chooseExistingFile(Tr(9202), startFolder(restoreArchive_->text()), ArchiveFilter())
          : QString();
  if (!file.isEmpty()) restoreArchive_->setText(file);
}

void ArchiveForm::browseRestoreFolder() {
  const QString folder = chooseFolder ? chooseFolder(startFolder(folder_->text())) : QString();
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  folder_->setText(folder);
}

void ArchiveForm::unzipToggled(bool on) {
  updateEnabled();
  if (on) {
    // Turning the option on empties the folder box, so an earlier folder has to be entered again.
    folder_->clear();
    folder_->setFocus();
  }
}

void ArchiveForm::wipePasswords() {
  // Empties the boxes of both pages; a request already built keeps its own password.
  for (QLineEdit* box : {password_, passwordAgain_, restorePassword_}) box->clear();
}

// Builds the request and closes the form only when no field is at fault; otherwise the form stays
// open with the focus on that field and createRequest_ unchanged.
void ArchiveForm::acceptCreate() {
  archiveNameLeft();
  archive::CreateArchiveRequest request;
  request.source = PathFromQt(source_->text());
  request.include = singleFile()                 ? archive::ArchiveSource::SingleFile
                    : programFiles_->isChecked() ? archive::ArchiveSource::ProgramFiles
                                                 : archive::ArchiveSource::Folder;
  request.subfolders = subfolders_->isChecked();
  request.archiveName = PathFromQt(archiveName_->text());
  request.encrypt = encrypt_->isChecked();
  // Text left in the password boxes while encryption is off stays out of the request.
  if (request.encrypt) {
    request.password = core::SecretString(FromQt(password_->text()));
    request.passwordAgain = core::SecretString(FromQt(passwordAgain_->text()));
  }
  archive::ArchiveField field = archive::CheckCreateRequest(ui_, request);
  // Converts the password to the library's text form and back; a character lost on the way makes
  // the two differ, and the password is refused. This must precede the lines that write the
  // request's passwords back into the boxes, since those replace the text being compared.
  if (field == archive::ArchiveField::None && request.encrypt &&
      ToQt(FromQt(password_->text())) != password_->text()) {
    core::ErrorMsg(ui_, archive::kPasswordCharacterSetMessage);
    field = archive::ArchiveField::Password;
  }
  // The boxes then show the passwords as the request holds them after the check.
  if (request.encrypt) {
    password_->setText(ToQt(request.password.str()));
    passwordAgain_->setText(ToQt(request.passwordAgain.str()));
  }
  switch (field) {
    case archive::ArchiveField::None:
      createRequest_ = std::move(request);
      wipePasswords();
      // Named with its class, because a plain accept() would call this form's own version and
      // start over.
      QDialog::accept();
      return;
    case archive::ArchiveField::Source:
      source_->setFocus();
      return;
    case archive::ArchiveField::Password:
      password_->setFocus();
      return;
    default:
      archiveName_->setFocus();
      return;
  }
}

// Works like acceptCreate for the restore page, but the archive name and folder go to the check as
// typed.
void ArchiveForm::acceptRestore() {
  archive::RestoreArchiveRequest request;
  request.archiveName = PathFromQt(restoreArchive_->text());
  request.decrypt = decrypt_->isChecked();
  request.unzip = unzip_->isChecked();
  if (request.decrypt) request.password = core::SecretString(FromQt(restorePassword_->text()));
  request.folder = PathFromQt(folder_->text());
  request.replaceExisting = replace_->isChecked();
  // With neither step ticked, the request is stored unchecked and the form closes as accepted.
  if (!request.decrypt && !request.unzip) {
    restoreRequest_ = std::move(request);
    QDialog::accept();
    return;
  }
  switch (archive::CheckRestoreRequest(ui_, request)) {
    case archive::ArchiveField::None:
      restoreRequest_ = std::move(request);
      wipePasswords();
      QDialog::accept();
      return;
    case archive::ArchiveField::Password:
      restorePassword_->setFocus();
      return;
    case archive::ArchiveField::Folder:
      folder_->setFocus();
      return;
    default:
      restoreArchive_->setFocus();
      return;
  }
}

void ArchiveForm::accept() {
  if (page_ == Page::Create)
    acceptCreate();
  else
    acceptRestore();
}

// Reached by the Cancel button and by Escape; no request is stored.
void ArchiveForm::reject() {
  wipePasswords();
  QDialog::reject();
}

archive::CreateArchiveRequest ArchiveForm::takeCreateRequest() {
  // Moves the request out, password included, so a second call would not get it again. Before
  // acceptance it returns a default request.
  return std::move(createRequest_);
}
archive::RestoreArchiveRequest ArchiveForm::takeRestoreRequest() {
  return std::move(restoreRequest_);
}

void ShowKeptFilesWindow(QWidget* parent, const QString& text) {
  QDialog window(parent);
  window.setObjectName(QStringLiteral("KeptFilesWindow"));
  window.setWindowTitle(Tr(4900));
  auto* view = new QPlainTextEdit(&window);
  view->setObjectName(QStringLiteral("keptFilesText"));
  view->setReadOnly(true);
  view->setPlainText(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &window);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(view);
  layout->addWidget(buttons);
  window.resize(520, 360);
  window.exec();
}

}  // namespace quendra::app

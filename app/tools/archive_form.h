#pragma once
// The archive window: one window with two pages whose tabs are hidden, one
// for Create archive and one for Restore archive. OK runs the checks of the
// archive library and keeps the window open, with the focus on the box
// concerned, until they pass; the caller then reads the request back.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_commands.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

class ArchiveForm : public QDialog {
  Q_OBJECT
 public:
  enum class Page { Create, Restore };

  ArchiveForm(core::Interaction& ui, Page page, QWidget* parent = nullptr);
  ~ArchiveForm() override;

  Page page() const { return page_; }
  // Where the choosers start when the boxes give no folder (the most recent file's folder).
  void setFallbackFolder(const QString& folder) { fallbackFolder_ = folder; }
  // The day in the "dmmmyyyy" form for default archive names (today, in the
  // system's month names, unless set).
  void setDateText(const QString& text) { dateText_ = text; }

  // File and folder choosers; tests replace them. They return an empty text when cancelled.
  // (title, start folder or file, filter) -> chosen file that exists
  std::function<QString(const QString&, const QString&, const QString&)> chooseExistingFile;
  // (title, start file, filter) -> name to save under; asks before overwriting
  std::function<QString(const QString&, const QString&, const QString&)> chooseSaveFile;
  // (start folder) -> folder
  std::function<QString(const QString&)> chooseFolder;

  // After OK: the checked request (passwords trimmed and cleared from the boxes).
  archive::CreateArchiveRequest takeCreateRequest();
  archive::RestoreArchiveRequest takeRestoreRequest();

  void accept() override;
  void reject() override;

  // The default archive name for what the source box and options hold now.
  QString defaultArchiveName() const;

 private:
  void buildCreatePage(QWidget* page);
  void buildRestorePage(QWidget* page);
  bool singleFile() const;
  void includeChanged();
  void chooseSingleFile();
  void browseSource();
  void browseArchiveName();
  void archiveNameLeft();
  void sourceLeft();
  void encryptToggled(bool on);
  void updateEnabled();
  void browseRestoreArchive();
  void browseRestoreFolder();
  void unzipToggled(bool on);
  QString startFolder(const QString& boxText) const;
  void acceptCreate();
  void acceptRestore();
  void wipePasswords();

  core::Interaction& ui_;
  Page page_;
  QString fallbackFolder_;
  QString dateText_;
  QStackedWidget* pages_;
  // Create page.
  QLabel* sourceLabel_;
  QLineEdit* source_;
  QRadioButton* allFiles_;
  QRadioButton* programFiles_;
  QRadioButton* singleFile_;
  QCheckBox* subfolders_;
  QLineEdit* archiveName_;
  QCheckBox* encrypt_;
  QLineEdit* password_;
  QLineEdit* passwordAgain_;
  // Restore page.
  QLineEdit* restoreArchive_;
  QCheckBox* decrypt_;
  QLineEdit* restorePassword_;
  QCheckBox* unzip_;
  QLineEdit* folder_;
  QPushButton* folderBrowse_;
  QCheckBox* replace_;

  archive::CreateArchiveRequest createRequest_;
  archive::RestoreArchiveRequest restoreRequest_;
};

// The read-only text window (titled "Warning") that lists the files a restore kept.
void ShowKeptFilesWindow(QWidget* parent, const QString& text);

}  // namespace quendra::app

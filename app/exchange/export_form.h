#pragma once
// The export dialog: output file, which records and which fields, and the
// options of the chosen format; in its other modes the options of the list
// of data and of the codebook. It only fills an exchange::ExportOptions
// value: OK runs exchange::ValidateExport and stays open while it refuses.

#include <QDialog>
#include <span>
#include <string>

#include "exchange/export_options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace quendra::core {
class Interaction;
struct TDatafileInfo;
}  // namespace quendra::core

namespace quendra::app {

// The native files of today's statistics packages and spreadsheets have no
// numbered texts of their own: their menu entry, dialog caption and browse
// filter are plain English.
struct NativeExportTexts {
  exchange::ExportKind kind;
  const char* menu;
  const char* caption;
  const char* browseFilter;
};
// Every native export, in menu order.
std::span<const NativeExportTexts> NativeExports();
// The texts of `kind`; null for the kinds with numbered texts.
const NativeExportTexts* FindNativeExport(exchange::ExportKind kind);

class TExportForm : public QDialog {
  Q_OBJECT
 public:
  // A dialog for `kind` over the fields of the open data file `df` (which
  // must outlive the dialog), starting from `initial`.
  TExportForm(core::Interaction& ui, exchange::ExportKind kind, const core::TDatafileInfo& df,
              const exchange::ExportOptions& initial, QWidget* parent = nullptr);

  exchange::ExportKind kind() const { return kind_; }
  // The options as the controls show them (before validation).
  exchange::ExportOptions options() const;

  // The field separator as the combo box gives it ("TAB" is the tab character).
  char separator() const;
  // Takes `key` as the separator chosen through "Other" (Esc: back to the first item).
  void chooseOtherSeparator(int key, const QString& text);

  // The column width note of the list mode, as shown.
  QString columnWidthText() const;

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildRecordsPage();
  QWidget* buildOptionsPage();
  void applyMode();
  void setAllFields(bool ticked);
  void updateColumnWidth();
  void filterLeft();

  core::Interaction& ui_;
  exchange::ExportKind kind_;
  const core::TDatafileInfo& df_;
  exchange::ExportOptions initial_;
  std::vector<int> fieldNumbers_;  // per list item

  QTabWidget* pages_ = nullptr;
  QWidget* optionsPage_ = nullptr;
  QGroupBox* fileGroup_ = nullptr;
  QLineEdit* fileEdit_ = nullptr;
  QRadioButton* allRecords_ = nullptr;
  QRadioButton* selRecords_ = nullptr;
  QLineEdit* fromEdit_ = nullptr;
  QLineEdit* toEdit_ = nullptr;
  QCheckBox* skipDeleted_ = nullptr;
  QCheckBox* useFilter_ = nullptr;
  QLineEdit* filterEdit_ = nullptr;
  QCheckBox* indexOrder_ = nullptr;
  QListWidget* fieldList_ = nullptr;
  QLabel* fieldHint_ = nullptr;
  QGroupBox* textGroup_ = nullptr;
  QComboBox* separatorCombo_ = nullptr;
  QLabel* separatorPrompt_ = nullptr;
  QCheckBox* qualifier_ = nullptr;
  QCheckBox* namesFirst_ = nullptr;
  QGroupBox* stataGroup_ = nullptr;
  QComboBox* stataVersion_ = nullptr;
  QButtonGroup* stataCase_ = nullptr;
  QGroupBox* listGroup_ = nullptr;
  QLineEdit* widthEdit_ = nullptr;
  QSpinBox* columnsEdit_ = nullptr;
  QCheckBox* listLabels_ = nullptr;
  QCheckBox* listSkip_ = nullptr;
  QLabel* columnWidth_ = nullptr;
  QGroupBox* codebookGroup_ = nullptr;
  QRadioButton* basicChecks_ = nullptr;
  QRadioButton* allChecks_ = nullptr;
  bool waitingForSeparator_ = false;
};

}  // namespace quendra::app

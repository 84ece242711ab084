#pragma once
// The import dialog shared by the text, dBase and Stata imports: the file to
// import, the new data file and (text only) the questionnaire, with the text
// file options or the dBase date style. It only collects choices; OK checks
// the names and stays open while one is refused. The choices made are kept
// for the rest of the run (see LastImportChoices).

#include <QDialog>
#include <QString>

#include "exchange/dbase/dbase_reader.h"
#include "exchange/text_import/text_import.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quendra::core {
class Interaction;
}

namespace quendra::app {

// The import kinds; the numbers are the ones the rest of the program uses.
enum class ImportKind : int { Text = 0, DBase = 1, Stata = 3 };

// The process-wide current import kind (the last import dialog opened).
ImportKind CurrentImportKind();
void SetCurrentImportKind(ImportKind kind);

// Everything the dialog asks for.
struct ImportChoices {
  QString importFile;
  QString dataFile;
  QString qesFile;
  exchange::TextImportOptions text;
  exchange::DBaseDateStyle dates = exchange::DBaseDateStyle::European;
};

// The choices of the last accepted dialog of `kind` in this run (defaults
// before the first). The options are shared by the kinds that show them.
ImportChoices& LastImportChoices(ImportKind kind);

class TImportForm : public QDialog {
  Q_OBJECT
 public:
  TImportForm(core::Interaction& ui, ImportKind kind, QWidget* parent = nullptr);

  ImportKind kind() const { return kind_; }
  void setChoices(const ImportChoices& choices);
  // The choices as the controls show them (names completed only after OK).
  ImportChoices choices() const;

  // The delimiter the list gives: the item trimmed, "TAB" the tab character,
  // "Space" a blank.
  char delimiter() const;
  // Takes `key` as the delimiter chosen through "Other" (Esc: back to the first item).
  void chooseOtherDelimiter(int key, const QString& text);
  // What leaving the file-to-import box does: proposes the data file (and
  // the questionnaire) of the same name.
  void proposeNames();

  // The checks on OK, in order; closes only when all pass.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* addFileRow(QGridLayout* grid, int row, const QString& label, const char* name,
                        const QString& typeText, const QString& ext, QLabel** labelOut);
  void formatChanged();

  core::Interaction& ui_;
  ImportKind kind_;
  QLineEdit* importFile_ = nullptr;
  QLineEdit* dataFile_ = nullptr;
  QLineEdit* qesFile_ = nullptr;
  QLabel* qesLabel_ = nullptr;
  QPushButton* qesBrowse_ = nullptr;
  QGroupBox* textGroup_ = nullptr;
  QRadioButton* delimited_ = nullptr;
  QRadioButton* fixed_ = nullptr;
  QComboBox* delimiterCombo_ = nullptr;
  QLabel* delimiterPrompt_ = nullptr;
  QRadioButton* textQuotes_ = nullptr;
  QRadioButton* allQuotes_ = nullptr;
  QRadioButton* noQuotes_ = nullptr;
  QCheckBox* ignoreFirstLine_ = nullptr;
  QComboBox* dateFormat_ = nullptr;
  QLineEdit* dateSep_ = nullptr;
  QCheckBox* zeroPrefix_ = nullptr;
  QCheckBox* fourDigits_ = nullptr;
  QGroupBox* dbaseGroup_ = nullptr;
  QRadioButton* euDates_ = nullptr;
  QRadioButton* usDates_ = nullptr;
  QRadioButton* ymdDates_ = nullptr;
  bool waitingForDelimiter_ = false;
};

}  // namespace quendra::app

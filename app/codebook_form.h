#pragma once
// The codebook's choices: all checks or only the basic ones, the range of
// records and the fields (every field ticked at first).

#include <QDialog>

#include "core/datafile.h"
#include "exchange/export_options.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace quendra::app {

class TCodebookForm : public QDialog {
  Q_OBJECT
 public:
  TCodebookForm(const core::TDatafileInfo& df, bool showAllChecks, QWidget* parent = nullptr);
  // The choices as export options of the codebook kind.
  exchange::ExportOptions options() const;

 private:
  const core::TDatafileInfo& df_;
  exchange::ExportOptions defaults_;
  QRadioButton *allChecks_, *basicChecks_;
  QCheckBox* allRecords_;
  QLineEdit *from_, *to_;
  QListWidget* fields_;
};

}  // namespace quendra::app

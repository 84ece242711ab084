#pragma once
// The record picker of AUTOSEARCH LIST: the viewer's grid over the records
// found, with the listed fields first and a "New" row; Enter or a double
// click picks a row, Esc cancels.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

class QTableView;

namespace quendra::app {

class DataViewerModel;

class RecordPickerDialog : public QDialog {
  Q_OBJECT
 public:
  // Rows for `records` and then the "New" row. The grid reads the records
  // through `df`'s fields, so the caller keeps and restores them.
  RecordPickerDialog(core::Interaction& ui, core::TDatafileInfo& df, const std::vector<std::int32_t>& records,
                     const std::vector<std::string>& firstFields, QWidget* parent = nullptr);

  QTableView* table() const { return table_; }
  // The record of the current row; 0 for the "New" row or none.
  std::int32_t pickedRecord() const;

  // Shows the picker modally (replaceable for tests); returns the record
  // picked, or 0 for a new record or Cancel.
  static std::int32_t Pick(core::Interaction& ui, core::TDatafileInfo& df, const std::vector<std::int32_t>& records,
                           const std::vector<std::string>& firstFields, QWidget* mainWindow);
  using Runner = std::function<int(RecordPickerDialog&)>;
  static void SetRunnerForTests(Runner runner);

 protected:
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  DataViewerModel* model_;
  QTableView* table_;
};

}  // namespace quendra::app

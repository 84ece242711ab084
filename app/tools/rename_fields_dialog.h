#pragma once
// The grid of "Rename fields": one row per data field with its name, its
// label and an editable new name, checked as it is typed.

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "core/rec/datafile.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quendra::app {

class RenameFieldsDialog : public QDialog {
  Q_OBJECT
 public:
  RenameFieldsDialog(const core::TDatafileInfo& df, QWidget* parent = nullptr);
  // Old name -> new name for every row with a new name (Windows-1252).
  std::map<std::string, std::string> renames() const;
  // The message for the first row whose new name is not acceptable, or "".
  std::string firstError() const;
  QTableWidget* grid() const { return grid_; }

  void accept() override;

 private:
  void check();
  std::vector<std::string> newNames() const;  // one per field list entry

  const core::TDatafileInfo& df_;
  std::vector<std::size_t> rows_;  // field list position of each row
  QTableWidget* grid_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace quendra::app

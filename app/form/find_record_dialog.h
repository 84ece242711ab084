#pragma once
// The "Find record" dialog (up to ten criteria, options and direction) and
// the "Select field to jump to" list behind F4. Both open without blocking
// the caller; the rules for the criteria are entry::ParseCriteria's.

#include <QDialog>
#include <functional>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "entry/record_search.h"

class QCheckBox;
class QListWidget;
class QRadioButton;
class QTableWidget;

namespace quendra::app {

struct Settings;

// The field list of Find field: reports the chosen field list position
// through chosen(). It stands at PickPosX/PickPosY and keeps its width for
// the next time.
class FieldSelectDialog : public QDialog {
  Q_OBJECT
 public:
  FieldSelectDialog(const core::TDatafileInfo& df, Settings* settings, QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }

 signals:
  void chosen(int field);

 public slots:
  void done(int result) override;

 private:
  QListWidget* list_;
  std::vector<int> fields_;
  Settings* settings_;
};

class FindRecordDialog : public QDialog {
  Q_OBJECT
 public:
  // Fills `options` on OK (criteria, case, whole words, deleted records,
  // direction); `options` and `df` must outlive the dialog. Row 1 holds
  // `currentField`. Criteria errors are shown through `ui` and keep the
  // dialog open on the offending row.
  FindRecordDialog(const core::TDatafileInfo& df, core::Interaction& ui, entry::TFindByExOptions& options,
                   const std::string& currentField, Settings* settings, QWidget* parent = nullptr);

  QTableWidget* grid() const { return grid_; }
  // Empties the grid, puts the current field in row 1 and the samples back.
  void reset();
  // Opens the field list; the chosen name goes into the first empty row (or
  // the row that holds it already).
  void findField();

 public slots:
  void accept() override;
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The caret into row 1's criterion.
  void editCriterion();
  // Writes the text of the cell being edited into the grid.
  void commitEditing();
  // Makes (row, column) current; a column past either side goes on in the next
  // or previous row, as in a grid.
  void moveToCell(int row, int column);
  void removeSamples();
  QString cell(int row, int column) const;

  const core::TDatafileInfo& df_;
  core::Interaction& ui_;
  entry::TFindByExOptions& options_;
  std::string currentField_;
  Settings* settings_;
  QTableWidget* grid_;
  QCheckBox *caseSensitive_, *wholeWords_, *ignoreDeleted_;
  QRadioButton *forward_, *backward_, *all_;
  bool samplesShown_ = false;
};

}  // namespace quendra::app

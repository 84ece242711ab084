#pragma once
// Goto > Record History in the data form: the changes the audit trail logged
// for the current record, one row per changed field.

#include <QDialog>

#include "entry/record_history.h"

class QTableWidget;

namespace quendra::app {

class FormAccess;

class RecordHistoryWindow : public QDialog {
  Q_OBJECT
 public:
  RecordHistoryWindow(const entry::RecordHistory& history, const QString& title, QWidget* parent);
  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_ = nullptr;
};

// Opens the history of the form's current record: the window (modal to the
// form, deleting itself when closed, the focus in its table), or a message
// when the file has no trail (24040), the record is new or has no logged
// change (24024), or the trail cannot be read (24012). Returns the window or null.
RecordHistoryWindow* ShowRecordHistory(FormAccess& form);

}  // namespace quendra::app

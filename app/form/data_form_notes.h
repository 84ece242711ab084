#pragma once
// Data entry notes from the data form (F5): the notes file of the data file
// in a text window, with a dated entry for the current record and field
// prepared at the end. What the user writes replaces the file on OK.

#include <QDialog>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"

class QPlainTextEdit;

namespace quendra::app {

// `notes` (the file's text, CR LF lines) with the prepared entry added: an
// empty line, the date and time, the record ("Record: New (n)" or "Record n"),
// the status-bar field's value when the file has one, and the current field
// with its value. `field` is a field list position, -1 when none is current.
std::string PrepareNotesEntry(const std::string& notes, const core::TDatafileInfo& df, int field);

// Reads the notes file of df into `text`, creating it with its heading lines
// when it does not exist. Shows text 22002 or 22004 through `ui` and returns
// false when the file cannot be created or read.
bool LoadNotesFile(core::Interaction& ui, const core::TDatafileInfo& df, std::string& text);

class DataFormNotesDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows the notes of df with an entry prepared for `field`. The dialog
  // blocks the rest of the program but not the caller; it deletes itself
  // when closed. Null when the notes file cannot be opened (already reported).
  static DataFormNotesDialog* open(core::Interaction& ui, const core::TDatafileInfo& df, int field,
                                   QWidget* parent);

  QPlainTextEdit* editor() const { return editor_; }
  const std::string& fileName() const { return fileName_; }

 public slots:
  void accept() override;

 private:
  DataFormNotesDialog(core::Interaction& ui, std::string fileName, const std::string& title,
                      const std::string& text, QWidget* parent);

  core::Interaction& ui_;
  std::string fileName_;
  QString prepared_;
  QPlainTextEdit* editor_;
};

}  // namespace quendra::app

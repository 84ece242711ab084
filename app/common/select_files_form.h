#pragma once
// The dialog that asks for a pair of files (a questionnaire and the data file
// to make from it, two data files to compare, ...). The caller sets it up,
// shows it modally and reads the names back after OK. The dialog checks the
// names and confirms before an existing file is replaced; it never deletes
// one: the command replaces it when the new file is complete, so a failed or
// cancelled run leaves the old file as it was.

#include <QDialog>
#include <string>

#include "core/interaction.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendra::app {

class TSelectFilesForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectFilesForm(core::Interaction& ui, QWidget* parent = nullptr);

  // Settings, made before the dialog is shown. Extensions include the dot.
  void setCaption(const QString& caption);
  void setFirstLabel(const QString& label);
  void setSecondLabel(const QString& label);
  QString firstExt;
  QString secondExt;
  bool firstMustExist = true;
  bool secondMustExist = true;
  bool overwriteFirst = false;
  bool overwriteSecond = false;
  bool follow = false;
  bool anyFirstExt = false;
  bool anySecondExt = false;

  void setFirstName(const QString& name);
  void setSecondName(const QString& name);
  QString firstName() const;
  QString secondName() const;
  // The label of the data file to be replaced (Windows-1252); empty unless
  // replacing the second file was confirmed and its header had one.
  const std::string& oldDataFileLabel() const { return oldLabel_; }

  // Runs the checks in order; closes with OK only when all pass.
  void accept() override;

  // The extension of `name` with its dot ("" when there is none).
  static QString ExtensionOf(const QString& name);
  // The file filter for the browse dialogs.
  static QString FileFilter();

 private:
  void firstChanged(const QString& text);
  void browse(QLineEdit* edit, const QString& ext, bool mustExist);
  bool checkNames();
  // Ask before an existing file is replaced (overwriteFirst, overwriteSecond);
  // true when there is nothing to ask or the user confirmed. Nothing is deleted.
  bool replaceFirst();
  bool replaceSecond();
  void complete(QLineEdit* edit, const QString& ext);

  core::Interaction& ui_;
  QLabel* firstLabel_;
  QLabel* secondLabel_;
  QLineEdit* first_;
  QLineEdit* second_;
  bool checking_ = false;
  std::string oldLabel_;
};

}  // namespace quendra::app

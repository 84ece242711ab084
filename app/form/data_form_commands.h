#pragma once
// What the check-file commands need of the desktop while a form is keyed:
// the HELP box that waits for one of its keys, and EXECUTE, which shows the
// command line and runs the program only after the user agrees.

#include <QDialog>
#include <QString>
#include <string>

#include "core/interaction.h"
#include "entry/form_view.h"

namespace quendra::app {

// A message box without buttons that closes on one of `keys` (compared in
// upper case) or Esc. exec() gives the key's 1-based position, 0 for Esc.
class HelpKeyBox : public QDialog {
  Q_OBJECT
 public:
  HelpKeyBox(const QString& text, int kind, const std::string& keys, QWidget* parent);

 protected:
  void keyPressEvent(class QKeyEvent* event) override;

 private:
  std::string keys_;
};

// HELP boxes without keys open where the previous one was left during this
// run; the first at the platform's default place. PlaceHelpBox moves a box
// there before it is shown, RememberHelpBox keeps where it was closed.
void PlaceHelpBox(QWidget& box);
void RememberHelpBox(const QWidget& box);
// Forgets the remembered place (tests).
void ForgetHelpBoxPlace();

// Shows a HELP box without keys (kind 0 warning, 1 error, 2 information,
// 3 confirmation) with an OK button, modally, at the remembered place.
void ShowHelpMessage(const std::string& text, int kind, QWidget* parent);

// The command line as shown to the user: the program and its arguments,
// each quoted when it holds a blank.
std::string CommandLineText(const entry::ExecuteRequest& request);

// Asks (through `ui`) whether to run the command line; runs it only after
// Yes, as an argument list (never through a shell). An existing file that is
// not a program opens in the desktop's default application. A waited program
// keeps the window responsive while `busy` is disabled.
entry::ExecuteOutcome ConfirmAndExecute(core::Interaction& ui, const entry::ExecuteRequest& request,
                                        QWidget* busy);

}  // namespace quendra::app

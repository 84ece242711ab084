#pragma once
// core::Interaction shown with real Qt windows: message boxes, the password
// dialog, a text input box and the progress window.

#include <QPoint>
#include <QPointer>
#include <memory>

#include "core/interaction.h"

class QMessageBox;
class QWidget;

namespace quendra::app {

class TProgressForm;

// Sounds of message boxes play only while a data form in entry mode is open;
// the data form sets this when it is created and clears it when it closes.
void SetEntryFormOpen(bool open);
bool EntryFormOpen();

// Where the confirmation box was left last (program-wide; kept in the
// settings as SavePosX/SavePosY). (-1, -1): not placed yet, centre it on the
// main window.
QPoint ConfirmPosition();
void SetConfirmPosition(QPoint position);

// Builds the message box for `request` without showing it: title and sound
// kind, translated button captions, focus and the optional check box.
// The caller owns the box.
std::unique_ptr<QMessageBox> BuildMessageBox(const core::MessageRequest& request, QWidget* parent);
// The core button that a clicked button of a box built above stands for;
// a box closed without a button gives the safe default of the request.
core::Button ClickedButton(const QMessageBox& box, const core::MessageRequest& request);

class QtInteraction : public core::Interaction {
 public:
  // `mainWindow` parents the boxes and places the first confirmation box.
  explicit QtInteraction(QWidget* mainWindow = nullptr);
  ~QtInteraction() override;

  void setMainWindow(QWidget* mainWindow);

  core::Button showMessage(const core::MessageRequest& request) override;
  std::optional<core::SecretString> askPassword(const core::PasswordRequest& request) override;
  std::optional<std::string> askText(const core::TextRequest& request) override;
  void progressBegin(const std::string& caption, long long maximum) override;
  void progressStep(long long position, const std::string& text) override;
  void progressEnd() override;
  bool cancelRequested() override;

 private:
  QWidget* parentWidget() const;

  QPointer<QWidget> mainWindow_;
  QPointer<TProgressForm> progress_;
  long long progressMaximum_ = 100;
};

}  // namespace quendra::app

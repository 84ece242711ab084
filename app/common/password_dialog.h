#pragma once
// The data file password dialog: one entry to open a file, two entries
// (typed and retyped) for a new password.

#include <QDialog>

#include "core/crypto/secret.h"
#include "core/interaction.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quendra::app {

class PasswordDialog : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Existing, New };
  static constexpr int kMaxLength = 15;
  static constexpr int kMinNewLength = 6;

  // `ui` shows the dialog's own error boxes; `fileName` may carry a folder,
  // only its file name is shown.
  PasswordDialog(core::Interaction& ui, const QString& fileName, Mode mode,
                 QWidget* parent = nullptr);
  ~PasswordDialog() override;

  // The accepted password (Windows-1252); the entry boxes are wiped. Empty
  // unless the dialog was accepted.
  core::SecretString takePassword();

  // OK: in new mode both checks run and each failure shows its error; the
  // dialog stays open on any failure.
  void accept() override;
  void reject() override;

 private:
  void wipeEntries();

  core::Interaction& ui_;
  Mode mode_;
  QLineEdit* password_;
  QLineEdit* retype_ = nullptr;
  core::SecretString accepted_;
};

}  // namespace quendra::app

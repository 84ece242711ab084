#pragma once
// The questions and messages the launcher puts to its user. The window asks
// through this interface so tests can answer with a script instead of boxes.
#include <QString>

class QWidget;

namespace kaskader {

class LauncherPrompts {
 public:
  virtual ~LauncherPrompts() = default;
  // A warning with an OK button.
  virtual void warn(const QString& title, const QString& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool askYesNo(const QString& title, const QString& text) = 0;
  // A save dialog that asks before overwriting; empty when cancelled.
  virtual QString askSaveFileName(const QString& title, const QString& dir,
                                  const QString& filter) = 0;
  // An open dialog that does not follow links; empty when cancelled.
  virtual QString askInsertFileName(const QString& title, const QString& dir,
                                    const QString& filter) = 0;
  virtual void about(const QString& title, const QString& text) = 0;
};

// The ordinary message boxes and file dialogs.
class DialogPrompts : public LauncherPrompts {
 public:
  explicit DialogPrompts(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  void warn(const QString& title, const QString& text) override;
  bool askYesNo(const QString& title, const QString& text) override;
  QString askSaveFileName(const QString& title, const QString& dir, const QString& filter) override;
  QString askInsertFileName(const QString& title, const QString& dir,
                            const QString& filter) override;
  void about(const QString& title, const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace kaskader

#pragma once
// Starts orders on the desktop: programs through QProcess with an argument
// list, documents and addresses through the desktop's handlers.
#include <QObject>

#include "launcher/batch_run.h"
#include "launcher/launcher_prompts.h"

namespace kaskader {

class QtBatchPlatform : public QObject, public BatchPlatform {
  Q_OBJECT
 public:
  explicit QtBatchPlatform(LauncherPrompts& prompts, QObject* parent = nullptr);

  StartResult StartProgram(const std::vector<std::string>& argv, ShowMode mode, bool wait,
                           const std::string& working_dir) override;
  bool OpenDocument(const std::string& path) override;
  bool OpenAddress(const std::string& address) override;
  void Warn(const std::string& text) override;

  // Title of the warning boxes.
  void setTitle(const QString& title) { title_ = title; }
  // Ends a wait at once: the launcher is quitting. The waited program goes on.
  void requestQuit();
  bool waiting() const { return waiting_; }

 signals:
  void quitRequested();

 private:
  LauncherPrompts& prompts_;
  QString title_;
  bool waiting_ = false;
  bool quitting_ = false;
};

}  // namespace kaskader

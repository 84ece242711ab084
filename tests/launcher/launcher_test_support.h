/*
 * Stands in for the user and the system in launcher tests. A test fills the answer queues
 * beforehand, lets the launcher run, then compares the recorded texts and events. Nothing blocks
 * on a dialog and no program is started.
 */
#pragma once
// Scripted answers for the launcher's questions and a platform that only
// records what it was asked to start.
#include <QStringList>
#include <deque>
#include <string>
#include <vector>

#include "launcher/batch_run.h"
#include "launcher/launcher_prompts.h"

namespace kaskader {

class ScriptedPrompts : public LauncherPrompts {
 public:
  QStringList warnings, questions;
  // Each question uses up one answer, so leftovers would be given to later questions.
  std::deque<bool> answers;        // Yes/No answers in order; "No" when none is left
  std::deque<QString> save_names;  // save dialog results; cancelled when none is left
  std::deque<QString> insert_names;

  void warn(const QString&, const QString& text) override { warnings << text; }
  bool askYesNo(const QString&, const QString& text) override {
    questions << text;
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  QString askSaveFileName(const QString&, const QString&, const QString&) override {
    return Pop(save_names);
  }
  QString askInsertFileName(const QString&, const QString&, const QString&) override {
    return Pop(insert_names);
  }
  // Shares the warnings list; the "about: " prefix tells the two apart.
  void about(const QString&, const QString& text) override { warnings << "about: " + text; }

 private:
  // An empty queue gives a null string, which stands for a cancelled dialog.
  static QString Pop(std::deque<QString>& q) {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
};

// Reports success for each start and open, so a warning recorded here comes from the launcher's
// own checks. The working folder is not recorded.
class RecordingPlatform : public BatchPlatform {
 public:
  QStringList events;
  StartResult StartProgram(const std::vector<std::string>& argv, ShowMode mode, bool wait,
                           const std::string&) override {
    // Indexed by the value of ShowMode, so it must follow the order of the enumerators.
    static const char* kModes[] = {"hidden", "minimized", "normal", "maximized"};
    QString e =
        QString("start %1 %2").arg(kModes[static_cast<int>(mode)], wait ? "wait" : "nowait");
    for (const auto& a : argv) e += " [" + QString::fromStdString(a) + "]";
    events << e;
    return StartResult::Started;
  }
  bool OpenDocument(const std::string& path) override {
    events << "open " + QString::fromStdString(path);
    return true;
  }
  bool OpenAddress(const std::string& address) override {
    events << "address " + QString::fromStdString(address);
    return true;
  }
  void Warn(const std::string& text) override { events << "warn " + QString::fromStdString(text); }
};

}  // namespace kaskader

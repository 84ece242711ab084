/*
 * Carries out the HELP and EXECUTE commands of check files on the desktop. A HELP box with keys
 * turns the key pressed into a dialog result, while one without keys is an ordinary message box
 * whose last position is kept in a variable shared by the placing functions. EXECUTE shows the
 * command line first, and after a Yes either opens a document, starts a program and leaves it, or
 * waits for it in a local event loop.
 */
#include "app/form/data_form_commands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPoint>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

#include "app/common/qt_interaction.h"
#include "app/common/qt_text.h"
#include "core/values/values.h"

namespace quendra::app {

// The keys are stored in upper case because keyPressEvent upper-cases what is typed before
// searching them. A kind outside 0 to 3 falls back to 2, so kind 7 gets the information title and
// icon instead of reading past the tables.
HelpKeyBox::HelpKeyBox(const QString& text, int kind, const std::string& keys, QWidget* parent)
    : QDialog(parent), keys_(core::UpperCase(keys)) {
  setObjectName("helpKeyBox");
  // Titled by its kind, as the message boxes are.
  static const int titles[] = {4900, 3200, 50010, 50000};
  setWindowTitle(Tr(titles[kind >= 0 && kind <= 3 ? kind : 2]));
  auto* row = new QHBoxLayout(this);
  QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                    QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(icons[kind >= 0 && kind <= 3 ? kind : 2]).pixmap(32, 32));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* label = new QLabel(text, this);
  label->setObjectName("helpText");
  row->addWidget(label, 1);
}

// The dialog result is the key's place in keys_ plus one, which leaves 0 free for Esc. With keys
// "YNA", typing n becomes "N", is found at index 1 and closes the box with 2.
void HelpKeyBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    done(0);
    return;
  }
  const QString typed = event->text().toUpper();
  if (typed.size() == 1) {
    const std::string ch = FromQt(typed);
    // One character may become several bytes in a std::string; such a character cannot match,
    // since keys_ is searched byte by byte.
    std::size_t at = ch.size() == 1 ? keys_.find(ch[0]) : std::string::npos;
    if (at != std::string::npos) {
      done(static_cast<int>(at) + 1);
      return;
    }
  }
  event->accept();  // other keys do nothing
}

namespace {

QPoint g_helpBoxPlace(-1, -1);  // not placed yet

}  // namespace

void PlaceHelpBox(QWidget& box) {
  // Both coordinates must be zero or more; the initial (-1, -1) therefore leaves the box where the
  // platform puts it.
  if (g_helpBoxPlace.x() >= 0 && g_helpBoxPlace.y() >= 0) box.move(g_helpBoxPlace);
}

void RememberHelpBox(const QWidget& box) { g_helpBoxPlace = box.pos(); }

void ForgetHelpBoxPlace() { g_helpBoxPlace = QPoint(-1, -1); }

void ShowHelpMessage(const std::string& text, int kind, QWidget* parent) {
  static const core::MsgKind kinds[] = {core::MsgKind::Warning, core::MsgKind::Error, core::MsgKind::Information,
                                        core::MsgKind::Confirmation};
  core::MessageRequest request;
  request.text = text;
  request.kind = kinds[kind >= 0 && kind <= 3 ? kind : 2];
  request.buttons = core::mbOK;
  std::unique_ptr<QMessageBox> box = BuildMessageBox(request, parent);
  box->setObjectName("helpBox");
  box->adjustSize();
  PlaceHelpBox(*box);
  if (EntryFormOpen()) QApplication::beep();
  box->exec();
  RememberHelpBox(*box);
}

// An empty argument is shown as "" so that the user can see it. Program calc with the arguments "a
// b" and an empty one reads: calc "a b" "". The text is for display; ConfirmAndExecute starts the
// program from the separate arguments.
std::string CommandLineText(const entry::ExecuteRequest& request) {
  auto quoted = [](const std::string& s) {
    return s.empty() || s.find_first_of(" \t\"") != std::string::npos ? "\"" + s + "\"" : s;
  };
  std::string line = quoted(request.program);
  for (const std::string& a : request.args) line += " " + quoted(a);
  return line;
}

entry::ExecuteOutcome ConfirmAndExecute(core::Interaction& ui, const entry::ExecuteRequest& request,
                                        QWidget* busy) {
  entry::ExecuteOutcome outcome;
  core::MessageRequest question;
  question.text = "The check file asks to run this program:\r\r" + CommandLineText(request) + "\r\rRun it?";
  question.kind = core::MsgKind::Confirmation;
  question.buttons = core::mbYes | core::mbNo;
  question.focus = core::mbNo;
  if (ui.showMessage(question) != core::mbYes) {
    outcome.status = entry::ExecuteOutcome::Status::Declined;
    return outcome;
  }
  const QString program = PathToQt(request.program);
  QStringList args;
  for (const std::string& a : request.args) args << ToQt(a);

  const QFileInfo file(program);
  // A document is an existing regular file without execute permission, or anything containing
  // "://". It is opened through a URL, so the arguments play no part.
  const bool document = (file.exists() && file.isFile() && !file.isExecutable()) ||
                        program.contains(QStringLiteral("://"));
  if (document) {
    const QUrl url = program.contains(QStringLiteral("://")) ? QUrl(program) : QUrl::fromLocalFile(file.absoluteFilePath());
    outcome.status = QDesktopServices::openUrl(url) ? entry::ExecuteOutcome::Status::Started
                                                    : entry::ExecuteOutcome::Status::Failed;
    return outcome;
  }
  // A bare name is looked for along PATH only, never in the current folder.
  QString path = program;
  if (!program.contains('/')) path = QStandardPaths::findExecutable(program);
  if (path.isEmpty()) return outcome;
  if (!request.wait) {
    outcome.status = QProcess::startDetached(path, args) ? entry::ExecuteOutcome::Status::Started
                                                         : entry::ExecuteOutcome::Status::Failed;
    return outcome;
  }
  QProcess process;
  process.setProgram(path);
  process.setArguments(args);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  // A program that fails to start never emits finished, so the loop must also end here. An error
  // while the program still runs, such as a failed read, does not end the wait.
  QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart || process.state() == QProcess::NotRunning) loop.quit();
  });
  process.start();
  if (!process.waitForStarted()) return outcome;
  outcome.status = entry::ExecuteOutcome::Status::Started;
  // The earlier state is remembered so that a widget already disabled before the call stays
  // disabled afterwards.
  const bool wasEnabled = busy && busy->isEnabled();
  if (busy) busy->setEnabled(false);
  // The form repaints while the program runs; the user cannot key meanwhile.
  if (process.state() != QProcess::NotRunning) loop.exec();
  if (busy && wasEnabled) busy->setEnabled(true);
  // After a crash the exit code means nothing, so the outcome keeps its initial value.
  if (process.exitStatus() == QProcess::NormalExit) outcome.exitCode = process.exitCode();
  return outcome;
}

}  // namespace quendra::app

/*
 * Shows a modal dialog with an HTML text read from the program folder, or a message from the text
 * table when no file is found. The constructor picks the file through WelcomeFile and fills the
 * window; ShowWelcomeAtStart decides whether to open it at all and stores the box's state
 * afterwards.
 */
#include "app/shell/welcome_window.h"

#include "app/common/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/translate.h"
#include "core/text/texts.h"

namespace quendra::app {

QString WelcomeWindow::WelcomeFile(const QString& programDir) {
  const QDir dir(programDir);
  const QString suffix = ToQt(core::GetText(105));
  // A suffix that starts with two asterisks is not used as part of a file name, and neither is one
  // from the built-in texts; both fall through to ReadMe.html.
  if (!core::UsingBuiltinTexts() && !suffix.startsWith(QLatin1String("**"))) {
    const QString local = dir.filePath(QStringLiteral("ReadMe_%1.html").arg(suffix));
    if (QFileInfo::exists(local)) return local;
  }
  const QString plain = dir.filePath(QStringLiteral("ReadMe.html"));
  return QFileInfo::exists(plain) ? plain : QString();
}

WelcomeWindow::WelcomeWindow(const QString& programDir, QWidget* parent)
    : QDialog(parent), text_(new QTextBrowser(this)), dontShow_(new QCheckBox(this)) {
  setObjectName("WelcomeForm");
  setProperty(kTextNumberProperty, 5000);
  setSizeGripEnabled(true);
  auto* heading = new QLabel(Tr(5000) + QStringLiteral(" 3.02"), this);
  heading->setObjectName("welcomeHeading");
  QFont big = heading->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  heading->setFont(big);
  text_->setObjectName("welcomeText");
  text_->setReadOnly(true);
  text_->setOpenExternalLinks(true);
  const QString file = WelcomeFile(programDir);
  if (file.isEmpty())
    text_->setPlainText(Tr(20214));
  else
    text_->setSource(QUrl::fromLocalFile(file));
  dontShow_->setObjectName("dontShowCheckBox");
  dontShow_->setProperty(kTextNumberProperty, 5010);
  auto* close = new QPushButton(this);
  close->setObjectName("closeButton");
  close->setProperty(kTextNumberProperty, 3005);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(dontShow_);
  bottom->addStretch();
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(text_, 1);
  layout->addLayout(bottom);
  resize(620, 460);
  // Runs last because the box and the button have been given only text numbers so far, and their
  // captions depend on those properties being set.
  TranslateForm(this);
}

bool WelcomeWindow::dontShowAgain() const { return dontShow_->isChecked(); }

void ShowWelcomeAtStart(Settings& settings, bool forced, const QString& programDir, QWidget* parent) {
  if (!settings.welcomeWin && !forced) return;
  WelcomeWindow welcome(programDir, parent);
  welcome.exec();
  // Stored however the dialog was closed, and after a forced showing too: leaving the box unticked
  // then sets welcomeWin to true, even if it was false.
  settings.welcomeWin = !welcome.dontShowAgain();
}

}  // namespace quendra::app

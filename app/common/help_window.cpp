/*
 * Shows help pages in one window per owner, which is found again among the owner's direct children
 * by object name, so no pointer to it has to be kept.
 */
#include "app/common/help_window.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/common/data_folder.h"
#include "app/common/qt_text.h"

namespace quendra::app {

HelpWindow* HelpWindow::instance(QWidget* owner) {
  if (auto* existing = owner->findChild<HelpWindow*>(QStringLiteral("HelpWindow"),
                                                     Qt::FindDirectChildrenOnly))
    return existing;
  return new HelpWindow(owner);
}

// Qt::Window gives it a frame of its own although it is a child, and the owner still deletes it.
HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  // instance() searches for this name; under another one, each call would make a new window.
  setObjectName("HelpWindow");
  browser_->setObjectName("helpBrowser");
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 560);
}

void HelpWindow::showPage(const QString& wanted) {
  setWindowTitle(Tr(1700).remove(QLatin1Char('&')));
  // Pages asked for beside the program are in ../share/quendra once installed.
  const QString file = InstalledFile(wanted, QCoreApplication::applicationDirPath());
  if (QFileInfo::exists(file))
    browser_->setSource(QUrl::fromLocalFile(file));
  else
    browser_->setPlainText(QStringLiteral("The help page %1 was not found.").arg(file));
  // A window that is already open may lie behind others, where show() alone would leave it.
  show();
  raise();
  activateWindow();
}

}  // namespace quendra::app

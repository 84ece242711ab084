/*
 * Keeps a tab bar in the main window in step with the open viewers. The first viewer attached
 * builds a toolbar holding the bar and connects both directions, from tab to MDI window and back;
 * later viewers find the two again by object name. Each tab stores its viewer's pointer, which
 * TabOf searches for, because positions shift as tabs go.
 */
#include "app/viewer/data_viewer_tabs.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>

#include "app/common/qt_text.h"

namespace quendra::app {

namespace {

QMainWindow* MainOf(QWidget* child) {
  // The walk starts at the child itself, and a null child falls through to the null result.
  for (QWidget* w = child; w != nullptr; w = w->parentWidget())
    if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
  return nullptr;
}

QMdiSubWindow* SubWindowOf(QWidget* child) {
  for (QWidget* w = child; w != nullptr; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
  return nullptr;
}

int TabOf(QTabBar* bar, QWidget* viewer) {
  for (int i = 0; i < bar->count(); ++i)
    if (bar->tabData(i).value<QObject*>() == viewer) return i;
  return -1;
}

}  // namespace

QTabBar* ViewerTabBar(QWidget* anyChild) {
  QMainWindow* main = MainOf(anyChild);
  return main != nullptr ? main->findChild<QTabBar*>("viewerTabBar") : nullptr;
}

void AttachViewerTab(QWidget* viewer) {
  QMainWindow* main = MainOf(viewer);
  if (main == nullptr) return;
  QTabBar* bar = main->findChild<QTabBar*>("viewerTabBar");
  QToolBar* holder = main->findChild<QToolBar*>("viewerTabToolBar");
  if (bar == nullptr || holder == nullptr) {
    main->addToolBarBreak();
    holder = main->addToolBar(Tr(5550));
    holder->setObjectName("viewerTabToolBar");
    holder->setMovable(false);
    bar = new QTabBar(holder);
    bar->setObjectName("viewerTabBar");
    bar->setExpanding(false);
    bar->setDocumentMode(true);
    holder->addWidget(bar);
    // addTab on an empty bar emits this before setTabData has run; chosen is then null,
    // SubWindowOf returns null and nothing is activated. The test against the active window keeps
    // this handler and the one below from setting each other off.
    QObject::connect(bar, &QTabBar::currentChanged, bar, [bar](int index) {
      auto* chosen = qobject_cast<QWidget*>(bar->tabData(index).value<QObject*>());
      QMdiSubWindow* sub = SubWindowOf(chosen);
      if (sub != nullptr && sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() != sub)
        sub->mdiArea()->setActiveSubWindow(sub);
    });
    if (auto* mdi = main->findChild<QMdiArea*>()) {
      QObject::connect(mdi, &QMdiArea::subWindowActivated, bar, [bar](QMdiSubWindow* sub) {
        // A null sub, or one without a tab, gives -1 and leaves the current tab as it is.
        const int i = sub != nullptr ? TabOf(bar, sub->widget()) : -1;
        if (i >= 0) bar->setCurrentIndex(i);
      });
    }
  }
  const int index = bar->addTab(viewer->windowTitle());
  // Stored as QObject* because TabOf and the handler above read that very type back.
  bar->setTabData(index, QVariant::fromValue(static_cast<QObject*>(viewer)));
  bar->setTabToolTip(index, Tr(5550));
  bar->setCurrentIndex(index);
  holder->show();
  QPointer<QTabBar> guardBar = bar;
  QPointer<QToolBar> guardHolder = holder;
  // At destroyed() the viewer is no longer a whole QWidget, so its pointer is merely compared, not
  // used.
  QObject::connect(viewer, &QObject::destroyed, bar, [guardBar, guardHolder, viewer] {
    if (!guardBar) return;
    const int i = TabOf(guardBar, viewer);
    if (i >= 0) guardBar->removeTab(i);
    if (guardBar->count() == 0 && guardHolder) guardHolder->hide();
  });
}

}  // namespace quendra::app

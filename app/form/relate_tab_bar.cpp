/*
 * Shows one tab per related file and reports the tab the user chooses. QTabBar raises the same
 * signal when the class itself changes the current tab, so selecting_ is set around those changes
 * to keep them from being reported. Tab index and node number are the same thing here.
 */
#include "app/form/relate_tab_bar.h"

#include <QTabBar>

namespace quendra::app {

RelateTabBar::RelateTabBar(QWidget* parent) : QToolBar(parent), tabs_(new QTabBar(this)) {
  setObjectName("relateTabBar");
  setMovable(false);
  setFloatable(false);
  // A bar of its own, not a toolbar the user may switch off.
  toggleViewAction()->setVisible(false);
  tabs_->setObjectName("relateTabs");
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  addWidget(tabs_);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (!selecting_ && index >= 0) emit nodeChosen(index);
  });
}

// The first tab added becomes current by itself, which would otherwise be reported as a choice of
// node 0.
void RelateTabBar::addFileTab(const QString& caption) {
  selecting_ = true;
  tabs_->addTab(caption);
  selecting_ = false;
}

void RelateTabBar::selectNode(int node) {
  if (node < 0 || node >= tabs_->count() || tabs_->currentIndex() == node) return;
  selecting_ = true;
  tabs_->setCurrentIndex(node);
  selecting_ = false;
}

int RelateTabBar::count() const { return tabs_->count(); }

QString RelateTabBar::caption(int node) const { return tabs_->tabText(node); }

}  // namespace quendra::app

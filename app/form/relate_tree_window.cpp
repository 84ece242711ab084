/*
 * Draws a set of related data files as a tree in a dock window, with a floating hint that lists a
 * file's links. A node's number is its index in items_ and is also kept in the item's user data,
 * which is how clicks and mouse moves lead back to the node. The selection and the active mark are
 * separate: selectNode() moves the one, markActive() the other. place() puts the window where the
 * settings say, and closing writes its place back.
 */
#include "app/form/relate_tree_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {

constexpr int kDockWidth = 150;

// Both kinds of slash count as separators, so "data/house.rec" gives "house.rec"; a path without
// one is returned whole.
QString NameOnly(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return PathToQt(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

RelateTreeWindow::RelateTreeWindow(const entry::RelateHierarchy& set, Settings& settings, QMainWindow* main)
    : QDockWidget(main), set_(set), settings_(settings), main_(main), tree_(new QTreeWidget(this)) {
  setObjectName("relateTreeWindow");
  setWindowTitle(Tr(7000));
  setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
  tree_->setObjectName("relateTree");
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setRootIsDecorated(true);
  // The user cannot fold a branch, so the files stay in view after expandAll().
  tree_->setItemsExpandable(false);
  setWidget(tree_);
  // A parent must have a lower number than its children, because its item is looked up in items_
  // while the child is being made. A negative parent makes a top item.
  for (std::size_t i = 0; i < set.size(); ++i) {
    const entry::RelateNode& n = set.node(static_cast<int>(i));
    QTreeWidgetItem* item = n.parent < 0 ? new QTreeWidgetItem(tree_)
                                         : new QTreeWidgetItem(items_[static_cast<std::size_t>(n.parent)]);
    item->setText(0, NameOnly(n.path));
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    items_.push_back(item);
  }
  tree_->expandAll();
  markActive(0);
  // selecting_ silences changes made by selectNode(), so that following the active form is not
  // taken for a choice by the user.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (selecting_ || item == nullptr) return;
    emit nodeChosen(item->data(0, Qt::UserRole).toInt());
  });
  // Clicking the item that is already current raises no change signal, so the click is reported as
  // well. Clicking another item reports it through both signals, so a receiver must accept the
  // same node twice.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) emit nodeChosen(item->data(0, Qt::UserRole).toInt());
  });
  // Mouse events arrive at the viewport, not at the tree, and without tracking moves would come
  // only while a button is held.
  tree_->viewport()->installEventFilter(this);
  tree_->viewport()->setMouseTracking(true);
}

// The hint label has no parent to delete it, so that is done here; it may still be null.
RelateTreeWindow::~RelateTreeWindow() { delete hint_; }

// An rtDock of 1 docks left, 2 docks right, and anything above 2 counts as 1. Other values, such
// as the 0 that storePlace() writes, let the window float.
void RelateTreeWindow::place() {
  const int dock = settings_.rtDock > 2 ? 1 : settings_.rtDock;
  if (dock == 1 || dock == 2) {
    const Qt::DockWidgetArea area = dock == 1 ? Qt::LeftDockWidgetArea : Qt::RightDockWidgetArea;
    main_->addDockWidget(area, this);
    setFloating(false);
    show();
    main_->resizeDocks({this}, {kDockWidth}, Qt::Horizontal);
    return;
  }
  main_->addDockWidget(Qt::LeftDockWidgetArea, this);
  setFloating(true);
  // The stored rectangle is used if its right edge lies beyond its left and top plus bottom exceed
  // 10. One of all zeros fails this, and the window opens at 200 by 200.
  if (settings_.rtTop + settings_.rtBot > 10 && settings_.rtRight > settings_.rtLeft)
    setGeometry(QRect(QPoint(settings_.rtLeft, settings_.rtTop), QPoint(settings_.rtRight, settings_.rtBot)));
  else
    resize(kDockWidth + 50, 200);
  show();
}

// QRect's bottom and right are inclusive: top 100 and height 200 store 299, and place() gets 200
// back from the two corners. When docked, the side alone is written, so the last floating
// rectangle is kept.
void RelateTreeWindow::storePlace() {
  if (isFloating()) {
    settings_.rtDock = 0;
    const QRect r = geometry();
    settings_.rtTop = r.top();
    settings_.rtLeft = r.left();
    settings_.rtBot = r.bottom();
    settings_.rtRight = r.right();
  } else {
    settings_.rtDock = main_->dockWidgetArea(this) == Qt::RightDockWidgetArea ? 2 : 1;
  }
}

void RelateTreeWindow::closeEvent(QCloseEvent* event) {
  storePlace();
  // The hint is a top-level window of its own and would stay on screen after the dock closes.
  if (hint_) hint_->hide();
  QDockWidget::closeEvent(event);
}

void RelateTreeWindow::selectNode(int node) {
  if (node < 0 || node >= static_cast<int>(items_.size())) return;
  selecting_ = true;
  tree_->setCurrentItem(items_[static_cast<std::size_t>(node)]);
  selecting_ = false;
}

int RelateTreeWindow::selectedNode() const {
  QTreeWidgetItem* item = tree_->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Goes through all items so that the former active one loses its bold font and arrow.
void RelateTreeWindow::markActive(int node) {
  active_ = node;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const bool on = static_cast<int>(i) == node;
    QFont font = items_[i]->font(0);
    font.setBold(on);
    items_[i]->setFont(0, font);
    items_[i]->setIcon(0, style()->standardIcon(on ? QStyle::SP_MediaPlay : QStyle::SP_FileIcon));
  }
}

QString RelateTreeWindow::hintText() const { return hint_ && hint_->isVisible() ? hint_->text() : QString(); }

void RelateTreeWindow::showHint(int node, const QPoint& at) {
  if (node < 0 || node >= static_cast<int>(set_.size())) return;
  if (!hint_) {
    hint_ = new QLabel(nullptr, Qt::ToolTip);
    hint_->setObjectName("relateHint");
    hint_->setTextFormat(Qt::RichText);
    hint_->setMargin(5);
    hint_->setStyleSheet("QLabel { background: #ffffe1; color: black; border: 1px solid #808080; }");
  }
  hintNode_ = node;
  QString html = "<b>" + NameOnly(set_.node(node).path).toHtmlEscaped() + "</b>";
  // Escaping comes before the spaces are replaced, or the ampersand of each "&nbsp;" would itself
  // be escaped. Rich text folds runs of plain spaces into one, which would break lines aligned
  // with spaces.
  for (const std::string& line : entry::RelateHintLines(set_.links(node)))
    html += "<br>" + ToQt(line).toHtmlEscaped().replace(' ', "&nbsp;");
  hint_->setText(html);
  hint_->adjustSize();
  hint_->move(at + QPoint(4, 32));
  hint_->show();
  hint_->raise();
}

bool RelateTreeWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != tree_->viewport()) return QDockWidget::eventFilter(watched, event);
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      if (QTreeWidgetItem* item = tree_->itemAt(mouse->position().toPoint()))
        showHint(item->data(0, Qt::UserRole).toInt(), mouse->globalPosition().toPoint());
      // The right button's release is swallowed even over empty space; moves and leaving go on to
      // the base class.
      return true;
    }
  } else if (event->type() == QEvent::MouseMove && hint_ && hint_->isVisible()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint p = mouse->position().toPoint();
    const QRect area = tree_->viewport()->rect();
    // Near the window's edges the hint goes away; elsewhere it follows.
    if (p.x() > area.right() - 10 || p.y() > area.bottom() - 10 || p.x() < 2 || p.y() < 2) {
      // In a viewport 150 wide, right() is 149, so the hint disappears from x = 140 on.
      hint_->hide();
    } else if (QTreeWidgetItem* item = tree_->itemAt(p)) {
      const int node = item->data(0, Qt::UserRole).toInt();
      // The text is rebuilt when the mouse reaches another node; over the same one the label just
      // moves, with the offset showHint() uses.
      if (node != hintNode_) showHint(node, mouse->globalPosition().toPoint());
      else hint_->move(mouse->globalPosition().toPoint() + QPoint(4, 32));
    }
  } else if (event->type() == QEvent::Leave && hint_) {
    hint_->hide();
  }
  return QDockWidget::eventFilter(watched, event);
}

}  // namespace quendra::app

#pragma once
// The tab bar along the bottom of the main window while a set of related data
// files is open: one tab per data form, the top file's first. Choosing a tab
// shows that form; the set selects the tab of the form that becomes active.

#include <QToolBar>

class QTabBar;

namespace quendra::app {

class RelateTabBar : public QToolBar {
  Q_OBJECT
 public:
  explicit RelateTabBar(QWidget* parent = nullptr);

  // Adds a tab for node `node` (tabs are added in node order).
  void addFileTab(const QString& caption);
  void selectNode(int node);
  int count() const;
  QString caption(int node) const;
  QTabBar* tabBar() const { return tabs_; }

 signals:
  void nodeChosen(int node);

 private:
  QTabBar* tabs_;
  bool selecting_ = false;
};

}  // namespace quendra::app

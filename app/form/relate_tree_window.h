#pragma once
// "Relate files": the tree of an open set of related data files. The top
// file is the root, every related file a child node of its parent's node.
// Choosing a node shows that file's form; the active relate file carries a
// mark. Releasing the right mouse button on a node shows a hint with the
// file's RELATE links. The window docks left or right or floats, as the
// settings say, and gives its place back to them when it closes.

#include <QDockWidget>
#include <vector>

#include "entry/relate_hierarchy.h"

class QLabel;
class QMainWindow;
class QTreeWidget;
class QTreeWidgetItem;

namespace quendra::app {

struct Settings;

class RelateTreeWindow : public QDockWidget {
  Q_OBJECT
 public:
  RelateTreeWindow(const entry::RelateHierarchy& set, Settings& settings, QMainWindow* main);
  ~RelateTreeWindow() override;

  // Shows the window where the settings place it.
  void place();
  void selectNode(int node);
  // The state mark of the active relate file.
  void markActive(int node);
  int selectedNode() const;
  bool docked() const { return !isFloating(); }
  QTreeWidget* tree() const { return tree_; }
  // The hint of a node: the file name and its lines (empty when hidden).
  QString hintText() const;
  // Shows the hint of `node` next to the global position `at`.
  void showHint(int node, const QPoint& at);
  // Stores the floating rectangle and the dock side in the settings.
  void storePlace();

 signals:
  void nodeChosen(int node);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  const entry::RelateHierarchy& set_;
  Settings& settings_;
  QMainWindow* main_;
  QTreeWidget* tree_;
  std::vector<QTreeWidgetItem*> items_;  // per node
  QLabel* hint_ = nullptr;
  int hintNode_ = -1;
  int active_ = -1;
  bool selecting_ = false;
};

}  // namespace quendra::app

#pragma once
// A set of related data files in the main window: the forms of the files the
// top file's RELATE commands lead to, the tab bar, the relate tree and the
// keys of the related forms (Ctrl+R back to the parent, Shift+F4 "Find
// relate field", F11 the tree). The entry rules live in
// entry::RelateHierarchy; this only places and shows.
//
//   RelatedFiles* related = RelatedFiles::open(context, *topForm);   // before the top is shown
//   ... adopt and start the top form ...
//   related->start();

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form/relate_tab_bar.h"
#include "app/form/relate_tree_window.h"
#include "core/interaction.h"
#include "core/qes/qes_parser.h"
#include "entry/relate_hierarchy.h"

class QAction;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;

namespace quendra::app {

class DataFormWindow;
struct Settings;

struct RelateContext {
  core::Interaction* ui = nullptr;
  Settings* settings = nullptr;
  core::QesSettings layout;
  QMainWindow* mainWindow = nullptr;
  QMdiArea* mdi = nullptr;
  QAction* treeAction = nullptr;  // "Show relate tree" (1620, F11)
  bool autoSave = false, confirm = false;
  int firstId = 1;
  // Adds a data form as a child window of the main window.
  std::function<void(DataFormWindow*, const QString&)> adopt;
  // The check-error box of a related file's check file.
  std::function<void(const std::string& checkFile, const std::string& errors)> showCheckErrors;
};

class RelatedFiles : public QObject {
  Q_OBJECT
 public:
  // Opens the files related to `top` (built, not shown yet) and shows their
  // forms, read-only. Null when the set cannot be opened: the messages were
  // shown, nothing of the set stays open, and the caller frees `top`.
  static RelatedFiles* open(const RelateContext& context, DataFormWindow& top);
  ~RelatedFiles() override;

  // After the top form is shown and started: the tab bar, the tree, the keys.
  void start();

  entry::RelateHierarchy& hierarchy() { return *set_; }
  DataFormWindow* form(int node) const;
  RelateTabBar* tabBar() const { return tabs_; }
  RelateTreeWindow* treeWindow() const;
  // The name of the active relate file ("" once the set has closed).
  std::string activeFileName() const;
  // Shows the form of a node (tab or tree choice, RELATE, return).
  void showNode(int node);
  // F11: shows the tree, brings it to the front, or closes it when docked.
  void toggleTree();

 private:
  RelatedFiles(const RelateContext& context, DataFormWindow& top);
  void formActivated(QMdiSubWindow* sub);
  void wireForm(int node);
  void updateTreeAction();
  void topClosed();

  RelateContext context_;
  std::unique_ptr<entry::RelateHierarchy> set_;
  std::vector<QPointer<DataFormWindow>> forms_;  // per node
  QPointer<RelateTabBar> tabs_;
  QPointer<RelateTreeWindow> tree_;
  QMetaObject::Connection treeActionConnection_;
  bool closed_ = false;
};

// The set that `form` belongs to, or null.
RelatedFiles* RelatedFilesOf(DataFormWindow* form);

}  // namespace quendra::app

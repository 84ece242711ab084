#pragma once
// The data viewer: a read-only grid of a whole data file in a child window,
// with labels or values, record or key order, selection and copying. The
// rows are drawn on demand from the file (DataViewerModel).

#include <QWidget>
#include <memory>

#include "app/common/main_window_hooks.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"

class QAction;
class QMenuBar;
class QTableView;

namespace quendra::app {

class DataViewerModel;
struct Settings;

class DataViewerWindow : public QWidget {
  Q_OBJECT
 public:
  // Takes over the open data file; `settings` (may be null) supplies and
  // keeps ViewerSort; `main` reaches the main window's menus and editors.
  DataViewerWindow(core::Interaction& ui, std::unique_ptr<core::TDatafileInfo> df, Settings* settings,
                   MainWindowHooks main = {}, QWidget* parent = nullptr);
  ~DataViewerWindow() override;

  QTableView* table() const { return table_; }
  DataViewerModel* model() const { return model_; }
  void showLabels(bool on);
  void sortByIndex(bool on);
  // Puts the selected block on the clipboard.
  void copy();
  // F8: one column further to the right.
  void scrollOneColumn();
  // Makes this the active window and child with the grid focused, so the keys
  // work at once.
  void takeKeyboardFocus();

 private:
  void updateChecks();
  void buildFileMenu(QMenuBar* menus);
  void buildMainWindowMenus(QMenuBar* menus);

  core::Interaction& ui_;
  std::unique_ptr<core::TDatafileInfo> df_;
  Settings* settings_;
  MainWindowHooks main_;
  DataViewerModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QAction *values_ = nullptr, *labels_ = nullptr, *byIndex_ = nullptr, *byRecord_ = nullptr;
};

}  // namespace quendra::app

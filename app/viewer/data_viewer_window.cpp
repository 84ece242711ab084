/*
 * Shows one open data file in a grid without editing, under a menu bar of its own, with copying,
 * labels or values, and index or record order. The window owns the data file, and the model reads
 * through a reference to it. Display changes go to the model, after which updateChecks carries the
 * state of the rows back to the menu marks. What belongs to the main window, such as its actions,
 * the editor and the recent files, is reached through the hooks in main_, which are tested before
 * use because they may be unset.
 */
#include "app/viewer/data_viewer_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/viewer/data_viewer_model.h"
#include "core/rec/field.h"
#include "core/text/texts.h"

namespace quendra::app {

DataViewerWindow::DataViewerWindow(core::Interaction& ui, std::unique_ptr<core::TDatafileInfo> df,
                                   Settings* settings, MainWindowHooks main, QWidget* parent)
    : QWidget(parent), ui_(ui), df_(std::move(df)), settings_(settings), main_(std::move(main)) {
  setObjectName("dataViewerWindow");
  setProperty(kChildKindProperty, QStringLiteral("viewer"));
  setWindowTitle(QFileInfo(PathToQt(df_->RecFileName)).fileName());

  // The model refers to *df_, so df_ must not be replaced or reset while the model exists.
  model_ = new DataViewerModel(ui, *df_, {}, this);
  table_ = new QTableView(this);
  table_->setObjectName("viewerGrid");
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setWordWrap(false);
  // Fixed row and column sizes: sizing to contents would read every record.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(20);
  // Wide enough for the heading and for the largest record number with the
  // deletion mark, wherever such a record lies.
  QFont bold = table_->font();
  // Measured in bold because headerData() returns a bold font for the records marked for deletion.
  bold.setBold(true);
  // As many nines as the record count has digits: 1250 records give "9999 DEL". The lower bound of
  // 1 keeps one digit for an empty file.
  const QString widestMarked = QString(QString::number(std::max<std::int32_t>(df_->NumRecords, 1)).size(),
                                       QLatin1Char('9')) + QLatin1Char(' ') + QLatin1String(DataViewerModel::kDeletedMark);
  table_->verticalHeader()->setMinimumWidth(
      std::max(table_->fontMetrics().horizontalAdvance(QLatin1Char(' ') + Tr(5552) + QLatin1Char(' ')),
               QFontMetrics(bold).horizontalAdvance(QLatin1Char(' ') + widestMarked + QLatin1Char(' '))));
  const QFontMetrics metrics = table_->fontMetrics();
  for (int c = 0; c < model_->columnCount(); ++c) {
    const core::TeField& f = model_->rows().field(c);
    int width = 100;
    // Text fields start from the fixed 100. Others take the wider of the name with two spaces and
    // FLength + 1 nines, plus 6: a length of 3 is measured as "9999". Value labels can then widen
    // either kind, never narrow it.
    if (!core::IsTextType(f.Felttype))
      width = std::max(metrics.horizontalAdvance(ToQt(f.FName) + QStringLiteral("  ")),
                       metrics.horizontalAdvance(QString(f.FLength + 1, QLatin1Char('9')))) + 6;
    // Labels are what the grid shows first: give them room to be read.
    if (f.FValueLabelRec)
      for (const core::ValueLabelItem& item : f.FValueLabelRec->items)
        width = std::max(width, metrics.horizontalAdvance(ToQt(item.label)) + 10);
    table_->setColumnWidth(c, width);
  }

  auto* menus = new QMenuBar(this);
  buildFileMenu(menus);
  QMenu* edit = menus->addMenu(Tr(3540));
  edit->setObjectName("viewerEditMenu");
  values_ = edit->addAction(QStringLiteral("Show values"), QKeySequence(Qt::CTRL | Qt::Key_U), this,
                            [this] { showLabels(false); });
  labels_ = edit->addAction(QStringLiteral("Show labels"), QKeySequence(Qt::CTRL | Qt::Key_L), this,
                            [this] { showLabels(true); });
  edit->addSeparator();
  byIndex_ = edit->addAction(Tr(1114), this, [this] { sortByIndex(true); });
  byRecord_ = edit->addAction(Tr(1116), this, [this] { sortByIndex(false); });
  edit->addSeparator();
  QAction* copyAction = edit->addAction(QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), this,
                                        [this] { copy(); });
  QAction* all = edit->addAction(QStringLiteral("Se&lect All"), QKeySequence(Qt::CTRL | Qt::Key_A), table_,
                                 &QTableView::selectAll);
  // Adding the actions to the window as well lets the shortcuts work while the menu is closed. The
  // context limits them to focus inside this window, so several open viewers do not compete for
  // the same keys.
  for (QAction* a : {values_, labels_, byIndex_, byRecord_, copyAction, all}) {
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  }
  values_->setObjectName("showValuesAction");
  labels_->setObjectName("showLabelsAction");
  byIndex_->setObjectName("sortByIndexAction");
  byRecord_->setObjectName("sortByRecordAction");
  copyAction->setObjectName("copyAction");
  for (QAction* a : {values_, labels_, byIndex_, byRecord_}) a->setCheckable(true);
  buildMainWindowMenus(menus);

  // F8 moves one column on; Alt+1, Alt+2 and Alt+5 open the drop-down menus
  // of the work-process toolbar's first, second and fifth buttons.
  auto* f8 = new QAction(this);
  f8->setObjectName("scrollColumnAction");
  f8->setShortcut(QKeySequence(Qt::Key_F8));
  f8->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(f8, &QAction::triggered, this, &DataViewerWindow::scrollOneColumn);
  addAction(f8);
  for (auto [key, button] : {std::pair{Qt::Key_1, 1010}, std::pair{Qt::Key_2, 1011}, std::pair{Qt::Key_5, 1014}}) {
    auto* alt = new QAction(this);
    alt->setObjectName(QStringLiteral("processMenuAction%1").arg(button));
    alt->setShortcut(QKeySequence(Qt::ALT | key));
    alt->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The init capture copies the number: before C++20 a lambda cannot capture a structured
    // binding directly.
    connect(alt, &QAction::triggered, this, [this, number = button] {
      if (main_.clickProcessButton) main_.clickProcessButton(number);
    });
    addAction(alt);
  }
  const bool keys = model_->rows().hasKeyOrder();
  byIndex_->setEnabled(keys);
  byRecord_->setEnabled(keys);
  // viewerSort holds the opposite of key order: false, or no settings at all, starts in index
  // order. sortByIndex(true) then writes false back, so opening a viewer leaves the setting
  // unchanged. It also calls updateChecks, so the four checkable actions must exist by now.
  if (keys) sortByIndex(!(settings_ != nullptr && settings_->viewerSort));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menus);
  layout->addWidget(table_);
  // Focus given to the window goes on to the grid, where the keys are needed.
  setFocusProxy(table_);
  updateChecks();
}

// The order matters: activating a window can move the focus, so the grid asks for it last.
void DataViewerWindow::takeKeyboardFocus() {
  QWidget* top = window();
  top->activateWindow();
  top->raise();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub != nullptr && sub->mdiArea() != nullptr)
    sub->mdiArea()->setActiveSubWindow(sub);
  table_->setFocus(Qt::OtherFocusReason);
  // Gives the arrow keys a place to start from. NoUpdate makes the cell current without selecting
  // it, and an empty table has no such cell.
  if (!table_->currentIndex().isValid() && model_->rowCount() > 0 && model_->columnCount() > 0)
    table_->selectionModel()->setCurrentIndex(model_->index(0, 0), QItemSelectionModel::NoUpdate);
}

// Members are destroyed before the QWidget base deletes its children, so without these deletes the
// model would outlive df_. The table goes first because it uses the model.
DataViewerWindow::~DataViewerWindow() {
  // The model reads from the data file: let it go first.
  delete table_;
  delete model_;
}

void DataViewerWindow::showLabels(bool on) {
  model_->setShowLabels(on);
  updateChecks();
}

void DataViewerWindow::sortByIndex(bool on) {
  model_->setKeyOrder(on);
  // A file without key order leaves the saved choice alone, so viewing one does not change how the
  // next indexed file opens.
  if (settings_ != nullptr && model_->rows().hasKeyOrder()) settings_->viewerSort = !on;
  updateChecks();
}

void DataViewerWindow::copy() {
  const QString text = model_->copyText(table_->selectionModel()->selection());
  // An empty selection or a failed read gives no text, and the clipboard then keeps what it had.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void DataViewerWindow::scrollOneColumn() {
  QScrollBar* bar = table_->horizontalScrollBar();
  // In this mode the bar counts columns, so one step is one column; otherwise it counts pixels and
  // the distance has to be worked out below.
  if (table_->horizontalScrollMode() == QAbstractItemView::ScrollPerItem) {
    bar->setValue(bar->value() + 1);
    return;
  }
  const int left = table_->columnAt(0);
  // The next column's position is relative to the visible area: at 70 with the bar at 400, the new
  // value 470 brings it to the left edge. columnAt gives -1 without columns, and at the last
  // column nothing moves.
  if (left >= 0 && left + 1 < model_->columnCount()) bar->setValue(table_->columnViewportPosition(left + 1) + bar->value());
}

void DataViewerWindow::buildFileMenu(QMenuBar* menus) {
  QMenu* file = menus->addMenu(Tr(1100));
  file->setObjectName("viewerFileMenu");
  // Triggers the main window's own action by number. An unset hook or an unknown action makes the
  // entry do nothing. The entries below capture a copy of this lambda, as it is gone when the
  // function returns.
  auto mainAction = [this](int number) {
    if (QAction* action = main_.action ? main_.action(number) : nullptr) action->trigger();
  };
  file->addAction(Tr(1102), this, [mainAction] { mainAction(1102); });
  file->addAction(Tr(1104), this, [mainAction] { mainAction(1104); });
  QAction* checkFile = file->addAction(QStringLiteral("Open chec&kfile"), this, [this] {
    const QString path = PathToQt(df_->ChkFileName);
    // Tested again on the click, since the check file can vanish after the menu was opened and the
    // entry enabled.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
      core::ErrorMsg(ui_, core::Format(core::GetText(22126), {FromQt(path)}));
      return;
    }
    if (main_.openInEditor) main_.openInEditor(path);
  });
  checkFile->setObjectName("openCheckFileAction");
  file->addSeparator();
  QAction* closeAction = file->addAction(Tr(4512), QKeySequence(Qt::Key_F10), this, [this] {
    // Inside the MDI area the parent is the frame around the viewer, and closing that takes both
    // away; a free-standing viewer closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });
  closeAction->setObjectName("closeViewerAction");
  closeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(closeAction);
  file->addAction(QStringLiteral("C&lose All"), this, [this] {
    if (main_.closeAll) main_.closeAll();
  });
  file->addSeparator();
  file->addAction(Tr(1106), this, [mainAction] { mainAction(1106); });
  // These two separators fence the recent files: what lies between them is replaced at each
  // opening of the menu, so no fixed entry may be put there.
  QAction* recentStart = file->addSeparator();
  QAction* recentEnd = file->addSeparator();
  file->addAction(Tr(1108), this, [mainAction] { mainAction(1108); });
  // The recent files that are not data files, opened in an editor.
  connect(file, &QMenu::aboutToShow, this, [this, file, checkFile, recentStart, recentEnd] {
    const QString chk = PathToQt(df_->ChkFileName);
    checkFile->setEnabled(!chk.isEmpty() && QFileInfo::exists(chk));
    // actions() returns a list of its own, so removing entries from the menu does not disturb the
    // loop.
    const QList<QAction*> all = file->actions();
    bool inside = false;
    for (QAction* a : all) {
      if (a == recentEnd) break;
      if (inside) {
        file->removeAction(a);
        a->deleteLater();
      }
      // Set after the removal test, so the opening separator stays; the break above spares the
      // closing one. With start, A, B, end, just A and B go.
      if (a == recentStart) inside = true;
    }
    if (!main_.recentFiles) return;
    int shown = 0;
    for (const std::string& entry : main_.recentFiles()) {
      const QString path = PathToQt(entry);
      // Skipped files do not use up a number: a.rec, b.qes, c.rec, d.chk give "&1 b.qes" and "&2
      // d.chk", the digits serving as access keys.
      if (path.isEmpty() || QFileInfo(path).suffix().compare(QStringLiteral("rec"), Qt::CaseInsensitive) == 0) continue;
      auto* recent = new QAction(QStringLiteral("&%1 %2").arg(++shown).arg(path), file);
      connect(recent, &QAction::triggered, this, [this, path] {
        if (!QFileInfo::exists(path)) {
          core::ErrorMsg(ui_, core::Format(core::GetText(22126), {FromQt(path)}));
          return;
        }
        if (main_.openInEditor) main_.openInEditor(path);
      });
      // Inserting before the closing separator keeps the order of the list.
      file->insertAction(recentEnd, recent);
    }
  });
}

// Document and Tools: the main window's own entries.
void DataViewerWindow::buildMainWindowMenus(QMenuBar* menus) {
  for (int number : {1400, 1500}) {
    QMenu* menu = menus->addMenu(Tr(number));
    menu->setObjectName(QStringLiteral("viewerMenu%1").arg(number));
    // Filled on opening, so the menu follows the main window's current entries. The actions are
    // shared, not copied: clear() deletes only actions the menu itself owns, and these belong
    // elsewhere. Without a main action or its menu this one stays empty.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, number] {
      menu->clear();
      QAction* entry = main_.action ? main_.action(number) : nullptr;
      if (entry == nullptr || entry->menu() == nullptr) return;
      menu->addActions(entry->menu()->actions());
    });
  }
}

// Clicking a checkable action flips its own mark, so choosing "Show labels" twice would clear it.
// Setting all four from the rows puts that right, and setChecked does not emit triggered, so no
// command runs again.
void DataViewerWindow::updateChecks() {
  values_->setChecked(!model_->rows().showLabels());
  labels_->setChecked(model_->rows().showLabels());
  byIndex_->setChecked(model_->rows().keyOrder());
  byRecord_->setChecked(!model_->rows().keyOrder());
}

}  // namespace quendra::app

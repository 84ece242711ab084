/*
 * Shows the records of one opened data file in a grid that can't be edited, with a menu to switch
 * between values and labels, change the record order and copy the selection. The window owns the
 * data file and the model reads from it, so the order of teardown matters. The menu handlers
 * change the model first and then call updateChecks, which reads the model back to set the check
 * marks. The record order is also kept in the settings, when there are any, and the next window
 * starts from it.
 */
#include "app/data_viewer_window.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/data_viewer_model.h"
#include "app/qt_text.h"
#include "app/settings.h"
#include "app/window_rules.h"
#include "core/field.h"

namespace quendra::app {

DataViewerWindow::DataViewerWindow(core::Interaction& ui, std::unique_ptr<core::TDatafileInfo> df,
                                   Settings* settings, QWidget* parent)
    : QWidget(parent), df_(std::move(df)), settings_(settings) {
  setObjectName("dataViewerWindow");
  setProperty(kChildKindProperty, QStringLiteral("viewer"));
  setWindowTitle(QFileInfo(PathToQt(df_->RecFileName)).fileName());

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
  table_->verticalHeader()->setMinimumWidth(
      table_->fontMetrics().horizontalAdvance(QLatin1Char(' ') + Tr(5552) + QLatin1Char(' ')));
  const QFontMetrics metrics = table_->fontMetrics();
  for (int c = 0; c < model_->columnCount(); ++c) {
    const core::TeField& f = model_->rows().field(c);
    // Text columns start at 100 pixels. Others fit the field name or FLength + 1 nines, whichever
    // is wider, plus 6: an FLength of 4 is measured as 99999. Value labels can widen either kind
    // but never narrow it.
    int width = 100;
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
  // The shortcuts act only while the focus is in this window or a widget inside it. For that
  // context to work, the actions are added to the window itself as well as to the menu.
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
  const bool keys = model_->rows().hasKeyOrder();
  byIndex_->setEnabled(keys);
  byRecord_->setEnabled(keys);
  // viewerSort is true for record order, hence the negation: without settings, or with viewerSort
  // false, the window opens in index order. The actions must exist by now, because sortByIndex
  // ends in updateChecks, which uses all four.
  if (keys) sortByIndex(!(settings_ != nullptr && settings_->viewerSort));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menus);
  layout->addWidget(table_);
  updateChecks();
}

// Without these deletes, the table and the model would go as children in the QWidget destructor,
// which runs after the members, df_ among them, are destroyed.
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
  // A file without a key order leaves the saved choice alone.
  if (settings_ != nullptr && model_->rows().hasKeyOrder()) settings_->viewerSort = !on;
  updateChecks();
}

void DataViewerWindow::copy() {
  const QString text = model_->copyText(table_->selectionModel()->selection());
  // An empty copy leaves the clipboard as it was.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

// The actions form no exclusive group, so this keeps each pair opposed. Choosing an action that is
// already checked makes Qt uncheck it, and this puts the mark back.
void DataViewerWindow::updateChecks() {
  values_->setChecked(!model_->rows().showLabels());
  labels_->setChecked(model_->rows().showLabels());
  byIndex_->setChecked(model_->rows().keyOrder());
  byRecord_->setChecked(!model_->rows().keyOrder());
}

}  // namespace quendra::app

/*
 * Turns the cells, headings and order of entry::DataViewerRows into what a Qt table view asks for.
 * Cells are read on demand, so a record may prove unreadable in the middle of painting; data(),
 * isDeleted() and copyText() therefore catch what the rows throw. setShowLabels() and
 * setKeyOrder() emit the signals a view needs, while changes made through rows() do not.
 */
#include "app/viewer/data_viewer_model.h"

#include <QBrush>
#include <QFont>
#include <set>

#include "app/common/qt_text.h"
#include "core/error.h"
#include "core/text/texts.h"

namespace quendra::app {

DataViewerModel::DataViewerModel(core::Interaction& ui, core::TDatafileInfo& df,
                                 const std::vector<std::string>& firstFields, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::make_unique<entry::DataViewerRows>(ui, df, firstFields)), ui_(ui) {}

int DataViewerModel::rowCount(const QModelIndex& parent) const {
  // Cells of a table have no children, so Qt expects 0 for a valid parent.
  return parent.isValid() ? 0 : rows_->rowCount();
}

int DataViewerModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_->columnCount();
}

QVariant DataViewerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue((rows_->leftAligned(index.column()) ? Qt::AlignLeft : Qt::AlignRight) |
                               Qt::AlignVCenter);
  if (role == Qt::ForegroundRole) return isDeleted(index.row()) ? QVariant(QBrush(kDeletedColour)) : QVariant();
  if (role != Qt::DisplayRole) return {};
  try {
    return ToQt(rows_->cell(index.row(), index.column()));
  } catch (const std::exception& e) {
    // A damaged record: say so once, then leave its cells empty.
    if (!readFailed_) {
      // Set before the message, because a message box can let the grid repaint and call data()
      // again, which would report the damage a second time.
      readFailed_ = true;
      core::ErrorMsg(ui_, e.what());
    }
    return {};
  }
}

QVariant DataViewerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
  if (orientation == Qt::Vertical && isDeleted(section)) {
    // The data form's mark for a record marked for deletion, in its colour.
    if (role == Qt::ForegroundRole) return QBrush(kDeletedColour);
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
  }
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < rows_->columnCount() ? ToQt(rows_->headerText(section)) : QVariant();
  const std::int32_t record = rows_->recordAt(section);
  // The picker's "New" row has record number 0, so it gets a text in place of a number.
  if (record <= 0) return Tr(11020);
  return isDeleted(section) ? QString::number(record) + QLatin1Char(' ') + QLatin1String(kDeletedMark) : QString::number(record);
}

bool DataViewerModel::isDeleted(int row) const {
  if (row < 0 || row >= rows_->rowCount()) return false;
  try {
    return rows_->deleted(row);
  } catch (const std::exception&) {
    return false;  // the cells of a damaged record report it
  }
}

void DataViewerModel::setShowLabels(bool on) {
  if (on == rows_->showLabels()) return;
  rows_->setShowLabels(on);
  // With no rows or columns the corner indexes would be invalid, so nothing is emitted.
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataViewerModel::setKeyOrder(bool on) {
  // A reset and not dataChanged: rows change places, so the view must drop its old indexes and
  // selection.
  beginResetModel();
  rows_->setKeyOrder(on);
  endResetModel();
}

QString DataViewerModel::copyText(const QItemSelection& selection) const {
  if (selection.isEmpty()) return {};
  // Starting values that the first range replaces. Rows 2 to 3 of column 0 with row 7 of column 2
  // give rows 2 to 7 and columns 0 and 2; the set sorts the columns and counts an overlap once.
  int top = rowCount(), bottom = -1;
  std::set<int> columns;
  for (const QItemSelectionRange& range : selection) {
    top = std::min(top, range.top());
    bottom = std::max(bottom, range.bottom());
    for (int c = range.left(); c <= range.right(); ++c) columns.insert(c);
  }
  const bool wholeRows = static_cast<int>(columns.size()) == columnCount();
  try {
    return ToQt(rows_->copyText(top, bottom, std::vector<int>(columns.begin(), columns.end()), wholeRows));
  } catch (const std::exception& e) {
    core::ErrorMsg(ui_, e.what());
    return {};
  }
}

}  // namespace quendra::app

#pragma once
// The table model of the data viewer and the record picker: a thin Qt face
// on entry::DataViewerRows, which reads records only when a cell is drawn.

#include <QAbstractTableModel>
#include <QItemSelection>
#include <memory>

#include "core/rec/datafile.h"
#include "entry/data_viewer_rows.h"

namespace quendra::app {

class DataViewerModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // A record marked for deletion: its number in the row header is followed
  // by the data form's mark, and the row is drawn in the mark's colour.
  static constexpr const char* kDeletedMark = "DEL";
  static constexpr Qt::GlobalColor kDeletedColour = Qt::red;

  DataViewerModel(core::Interaction& ui, core::TDatafileInfo& df,
                  const std::vector<std::string>& firstFields = {}, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  entry::DataViewerRows& rows() { return *rows_; }
  void setShowLabels(bool on);
  void setKeyOrder(bool on);
  // The clipboard text of the selection's bounding block (rows and the
  // selected columns); the record number column leads when whole rows are selected.
  QString copyText(const QItemSelection& selection) const;
  bool isDeleted(int row) const;

 private:
  std::unique_ptr<entry::DataViewerRows> rows_;
  mutable bool readFailed_ = false;  // a broken record was reported once
  core::Interaction& ui_;
};

}  // namespace quendra::app

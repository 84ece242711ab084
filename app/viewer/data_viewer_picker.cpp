/*
 * Lets the user pick one of a list of records, or a new one, from a modal grid. Pick sizes the
 * dialog and runs it; the constructor hands the record numbers to the model's rows, and
 * pickedRecord reads the number back from the current row. Zero stands for the "New" row, no row
 * and a cancel alike, so callers cannot tell these apart.
 */
#include "app/viewer/data_viewer_picker.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/viewer/data_viewer_model.h"
#include "core/text/texts.h"

namespace quendra::app {

namespace {
// While the stored function is empty, Pick runs exec().
RecordPickerDialog::Runner& TestRunner() {
  static RecordPickerDialog::Runner runner;
  return runner;
}
}  // namespace

RecordPickerDialog::RecordPickerDialog(core::Interaction& ui, core::TDatafileInfo& df,
                                       const std::vector<std::int32_t>& records,
                                       const std::vector<std::string>& firstFields, QWidget* parent)
    : QDialog(parent) {
  setObjectName("recordPicker");
  setWindowTitle(ToQt(core::Format(core::GetText(21704),
                                   {FromQt(QFileInfo(PathToQt(df.RecFileName)).fileName())})));
  model_ = new DataViewerModel(ui, df, firstFields, this);
  std::vector<std::int32_t> rows = records;
  rows.push_back(0);  // "New"
  // Goes past the model and so sends no reset signal, which works here because no view is attached
  // yet. Records 12 and 40 become the rows 12, 40, 0.
  model_->rows().setRecords(std::move(rows));
  model_->setKeyOrder(false);
  table_ = new QTableView(this);
  table_->setObjectName("pickerGrid");
  table_->setModel(model_);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(20);
  // Makes the first row current, so that Enter picks it straight away.
  table_->selectRow(0);
  connect(table_, &QTableView::doubleClicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_);
}

std::int32_t RecordPickerDialog::pickedRecord() const {
  const QModelIndex current = table_->currentIndex();
  return current.isValid() ? model_->rows().recordAt(current.row()) : 0;
}

void RecordPickerDialog::keyPressEvent(QKeyEvent* event) {
  // The dialog has no button for QDialog to press on Enter, so it is accepted here. Other keys,
  // Esc among them, keep QDialog's handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::int32_t RecordPickerDialog::Pick(core::Interaction& ui, core::TDatafileInfo& df,
                                      const std::vector<std::int32_t>& records,
                                      const std::vector<std::string>& firstFields, QWidget* mainWindow) {
  RecordPickerDialog dialog(ui, df, records, firstFields, mainWindow);
  if (mainWindow != nullptr) {
    // 80 % of the main window, 20 pixels from its top, centred.
    const QRect frame = mainWindow->geometry();
    // A main window 1000 wide at x 50 gives w = 800 and a left edge of 50 + 200 / 2 = 150.
    const int w = frame.width() * 8 / 10, h = frame.height() * 8 / 10;
    dialog.setGeometry(frame.x() + (frame.width() - w) / 2, frame.y() + 20, w, h);
  }
  const int result = TestRunner() ? TestRunner()(dialog) : dialog.exec();
  return result == QDialog::Accepted ? dialog.pickedRecord() : 0;
}

void RecordPickerDialog::SetRunnerForTests(Runner runner) { TestRunner() = std::move(runner); }

}  // namespace quendra::app

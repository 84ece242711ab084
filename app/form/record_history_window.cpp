/*
 * Shows the logged changes of a form's current record in a read-only table. ShowRecordHistory
 * reads the trail first and answers the cases with nothing to show by a message, so a window is
 * made when there are rows. The window copies the texts into table cells and does not need the
 * history after construction. On closing it deletes itself and hands the focus back.
 */
#include "app/form/record_history_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/form/form_access.h"
#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::app {

RecordHistoryWindow::RecordHistoryWindow(const entry::RecordHistory& history, const QString& title,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("recordHistory"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  // These captions and the cells array below must keep the same order and the same count of 7,
  // since they are matched by column position alone.
  const int headers[] = {24026, 24028, 24030, 24032, 24034, 24036, 24038};
  table_ = new QTableWidget(static_cast<int>(history.rows.size()), 7, this);
  table_->setObjectName(QStringLiteral("recordHistoryTable"));
  QStringList labels;
  for (int n : headers) labels << Tr(n);
  table_->setHorizontalHeaderLabels(labels);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setTabKeyNavigation(false);  // Tab goes on to the Close button
  table_->verticalHeader()->setVisible(false);
  for (int r = 0; r < static_cast<int>(history.rows.size()); ++r) {
    const entry::HistoryRow& row = history.rows[static_cast<std::size_t>(r)];
    const std::string cells[] = {row.time,     row.user,     row.action, row.field,
                                 row.oldValue, row.newValue, row.reason};
    // The table takes ownership of the items.
    for (int c = 0; c < 7; ++c) table_->setItem(r, c, new QTableWidgetItem(ToQt(cells[c])));
  }
  table_->resizeColumnsToContents();
  table_->horizontalHeader()->setStretchLastSection(true);
  // Without rows the index would be -1, so the current cell is left unset.
  if (table_->rowCount() > 0)
    table_->setCurrentCell(table_->rowCount() - 1, 0);  // the latest change
  layout->addWidget(table_);
  auto* buttons = new QDialogButtonBox(this);
  // RejectRole makes this button raise rejected(), which closes the dialog through reject() and so
  // also raises finished().
  QPushButton* close = buttons->addButton(Tr(24056), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("recordHistoryClose"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(760, 320);
}

RecordHistoryWindow* ShowRecordHistory(FormAccess& form) {
  core::TDatafileInfo& df = form.datafile();
  core::Interaction& ui = form.interaction();
  // The trail is read even for a new record, so a file without a trail is reported as such before
  // the record is looked at.
  entry::RecordHistory history = entry::ReadRecordHistory(df.RecFileName, df.CurRecord);
  if (!history.hasTrail) {
    core::InfoMsg(ui, core::Format(core::GetText(24040), {df.RecFileName}));
    return nullptr;
  }
  // Tested before the empty rows, so an unreadable trail is not reported as a record without
  // changes.
  if (!history.error.empty()) {
    core::ErrorMsg(ui, core::Format(core::GetText(24012), {history.trailPath, history.error}));
    return nullptr;
  }
  if (df.CurRecord == core::NewRecord || history.rows.empty()) {
    core::InfoMsg(ui, core::GetText(24024));
    return nullptr;
  }
  const QString title =
      ToQt(core::Format(core::GetText(24022), {std::to_string(df.CurRecord), df.RecFileName}));
  auto* window = new RecordHistoryWindow(history, title, &form.formWidget());
  // The returned pointer is good until the user closes the window.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::WindowModal);
  // Closed, the focus goes back to the field it came from.
  QObject::connect(window, &QDialog::finished, &form.formWidget(),
                   [back = QPointer<QWidget>(QApplication::focusWidget())] {
                     // The widget was noted while connecting, before the new window took the
                     // focus. The QPointer turns null if that widget is destroyed meanwhile. Its
                     // window is activated first because keyboard focus takes effect in the active
                     // window.
                     if (!back) return;
                     back->activateWindow();
                     back->setFocus();
                   });
  window->show();
  window->activateWindow();
  window->table()->setFocus();
  return window;
}

}  // namespace quendra::app

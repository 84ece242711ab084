/*
 * Lets the user pick one of a form's RELATE links and brings up the field the link starts from.
 * The links are turned into text lines, the lines go to the chooser or to a modal list, and the
 * row that comes back is used as an index into the links. This relies on the lines standing in the
 * order of the links.
 */
#include "app/form/find_relate_field.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QListWidget>
#include <QVBoxLayout>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/form/data_form_window.h"

namespace quendra::app {

namespace {

int ShowList(QWidget* parent, const std::vector<std::string>& lines, Settings* settings) {
  QDialog dialog(parent);
  dialog.setObjectName("findRelateFieldDialog");
  dialog.setWindowTitle(Tr(21700));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("relateFieldList");
  // The names are padded to one width: a fixed-pitch font keeps them in line.
  list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  for (const std::string& line : lines) list->addItem(ToQt(line));
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
  // Without settings the width is 170. The first line can stand for all because they are padded to
  // one width, and item(0) exists because FindRelateField returns early on empty links. A text 300
  // wide asks for 340, which wins over a stored 170.
  const int width = settings ? settings->pickFormWidth : 170;
  const int textWidth = list->fontMetrics().horizontalAdvance(list->item(0)->text()) + 40;
  dialog.resize(std::max(width, textWidth), 200);
  if (settings && settings->pickPosX >= 0 && settings->pickPosY >= 0)
    dialog.move(settings->pickPosX, settings->pickPosY);
  if (dialog.exec() != QDialog::Accepted) return -1;
  return list->currentRow();
}

}  // namespace

void FindRelateField(DataFormWindow& form, const std::vector<entry::RelateLinkInfo>& links, Settings* settings,
                     const RelateFieldChooser& choose) {
  if (links.empty()) return;
  const std::vector<std::string> lines = entry::FindRelateFieldLines(links);
  const int row = choose ? choose(lines) : ShowList(&form, lines, settings);
  // Cancel gives -1 and ends here, as does a chooser's row past the last link, so the index below
  // is in range.
  if (row < 0 || row >= static_cast<int>(links.size())) return;
  const int field = links[static_cast<std::size_t>(row)].fromField;
  form.showField(field);
}

}  // namespace quendra::app

/*
 * Ties a form's search menu entries and its automatic field search to one object, which the form's
 * widget owns. Find Record lets a dialog fill in the options and searches when it is accepted, and
 * Find Again searches with those same options. After either search the focus goes to the data
 * file's current field.
 */
#include "app/form/data_form_search.h"

#include <QAction>
#include <memory>

#include "app/form/find_record_dialog.h"
#include "app/form/form_access.h"
#include "app/viewer/data_viewer_picker.h"
#include "core/rec/field.h"

namespace quendra::app {

DataFormSearch* DataFormSearch::Install(FormAccess& form, Settings* settings) {
  auto* search = new DataFormSearch(form, settings);
  auto route = [&form, search](int number, void (DataFormSearch::*command)()) {
    if (QAction* action = form.menuAction(number)) {
      // Slots already connected to the entry are dropped first, so that one trigger does not run
      // two commands.
      QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
      QObject::connect(action, &QAction::triggered, search, command);
    }
  };
  route(3466, &DataFormSearch::findField);
  if (form.mode() == entry::FormMode::Entry) {
    route(3438, &DataFormSearch::findRecord);
    route(3439, &DataFormSearch::findAgain);
    form.session().setAutoSearchHook([search](entry::EntrySession& session, int field) {
      FormAccess& f = search->form_;
      entry::AutoSearch(session, f.interaction(), field,
                        [&f](const std::vector<std::int32_t>& hits, const std::vector<std::string>& columns) {
                          return RecordPickerDialog::Pick(f.interaction(), f.datafile(), hits, columns, f.formWidget().window());
                        });
    });
  }
  return search;
}

DataFormSearch::DataFormSearch(FormAccess& form, Settings* settings)
    : QObject(&form.formWidget()), form_(form), settings_(settings) {
  setObjectName("dataFormSearch");
}

void DataFormSearch::findRecord() {
  entry::EntrySession& session = form_.session();
  core::TDatafileInfo& df = form_.datafile();
  // When the session cannot begin a search, the method ends here and the options of the last one
  // stay untouched.
  if (!entry::BeginFind(session, form_.interaction())) return;
  // The copy is shared with the finished handler because open() does not wait: this method has
  // returned long before the user answers. It must be taken before the criteria are cleared, or
  // Cancel would bring back an empty search.
  auto before = std::make_shared<entry::TFindByExOptions>(options_);
  options_.criteria.clear();
  options_.direction = entry::SearchDirection::All;
  std::string current;
  if (df.CurField >= 0 && df.CurField < static_cast<int>(df.FieldList.size()))
    current = df.FieldList[static_cast<std::size_t>(df.CurField)]->FName;
  auto* dialog = new FindRecordDialog(df, form_.interaction(), options_, current, settings_, &form_.formWidget());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [this, before](int result) {
    if (result != QDialog::Accepted) {
      options_ = *before;  // Cancel keeps the last search for Find again
      return;
    }
    entry::RunFind(form_.session(), form_.interaction(), options_);
    form_.focusField(form_.datafile().CurField);
  });
  dialog->open();
}

void DataFormSearch::findAgain() {
  entry::FindAgainCommand(form_.session(), form_.interaction(), options_);
  form_.focusField(form_.datafile().CurField);
}

void DataFormSearch::findField() {
  auto* list = new FieldSelectDialog(form_.datafile(), settings_, &form_.formWidget());
  list->setAttribute(Qt::WA_DeleteOnClose);
  connect(list, &FieldSelectDialog::chosen, this, [this](int field) { form_.showField(field); });
  list->open();
}

}  // namespace quendra::app

#pragma once
// Record search on a data form: "Find Record" (Ctrl+F), "Find Again" (F3),
// "Find field" (F4) and AUTOSEARCH. The form's menu entries are connected
// here; the rules are entry/record_search's.

#include <QObject>

#include "entry/record_search.h"

namespace quendra::app {

class FormAccess;
struct Settings;

class DataFormSearch : public QObject {
  Q_OBJECT
 public:
  // Connects the form's search commands and its AUTOSEARCH fields; the
  // object lives as long as the form.
  static DataFormSearch* Install(FormAccess& form, Settings* settings);

  // The options kept for Find again.
  entry::TFindByExOptions& options() { return options_; }
  void findRecord();
  void findAgain();
  void findField();

 private:
  DataFormSearch(FormAccess& form, Settings* settings);

  FormAccess& form_;
  Settings* settings_;
  entry::TFindByExOptions options_;
};

}  // namespace quendra::app

/*
 * Opens a data file for entry and brings up its form together with the forms of its related files.
 * The steps run from the file limit and the offer to revise, through the opening and the making of
 * the form, to the related files, and each can end the command. The form is held by a unique_ptr
 * until these steps are through, and is then handed over and started. Errors in the check file
 * lead instead to a question, and on Yes to editor windows with the error list and the check file.
 */
#include "app/form/open_data_form_flow.h"

#include <QFileInfo>
#include <QWidget>

#include "app/common/qt_text.h"
#include "app/common/settings.h"
#include "app/common/translate.h"
#include "app/common/wait_cursor.h"
#include "app/editor/editor_window.h"
#include "app/editor/make_datafile_flow.h"
#include "app/form/data_form_window.h"
#include "app/form/related_files.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "entry/open_for_entry.h"
#include "entry/relate_open.h"

namespace quendra::app {

bool OpenDataFormCommand(DataFormOpenContext& context, const QString& path) {
  core::Interaction& ui = *context.ui;
  if (core::DataFileLimitReached(ui)) return false;
  const QString full = QFileInfo(path).absoluteFilePath();
  if (!OfferReviseBeforeOpening(context.revise, PathFromQt(full))) return false;
  if (context.revise.addRecentFile) context.revise.addRecentFile(PathFromQt(full));
  entry::OpenForEntryResult opened;
  {
    // The block ends the wait cursor before the box about check file errors can open.
    WaitCursor busy;
    opened = entry::OpenForEntry(ui, PathFromQt(full));
  }
  // Check file errors are handled before the test for a missing df, so they get their report
  // first.
  if (opened.checkErrors) {
    ShowCheckErrors(context, opened.checkFileName, opened.checkErrorText);
    return false;
  }
  if (!opened.df) return false;
  opened.df->AutoSave = context.autoSave;
  opened.df->Confirm = context.confirm;
  // This is a copy, so switching datesTo10 off here leaves the caller's settings as they are.
  core::QesSettings layout = context.revise.qes;
  layout.datesTo10 = false;
  std::unique_ptr<DataFormWindow> form = DataFormWindow::create(std::move(opened.df), ui, layout,
                                                                entry::FormMode::Entry, nullptr, context.settings);
  if (!form) return false;
  RelatedFiles* related = nullptr;
  if (entry::HasRelatedFiles(form->datafile())) {
    const int firstId = context.settings != nullptr ? context.settings->firstId : 1;
    RelateContext rc{&ui, context.settings, layout, context.mainWindow, context.mdi, context.relateTreeAction,
                     context.autoSave, context.confirm, firstId, context.adopt,
                     [&context](const std::string& chk, const std::string& errors) {
                       ShowCheckErrors(context, chk, errors);
                     }};
    related = RelatedFiles::open(rc, *form);
    // The form is still owned by the unique_ptr here, so giving up on the related files also
    // destroys it.
    if (related == nullptr) return false;
  }
  // From here on this function no longer owns the form. The form is adopted and started before the
  // related files are started.
  DataFormWindow* shown = form.release();
  if (context.adopt) context.adopt(shown, QFileInfo(full).fileName());
  shown->start(layout.firstId);
  if (related) related->start();
  return true;
}

void ShowCheckErrors(DataFormOpenContext& context, const std::string& checkFile, const std::string& errors) {
  ShowCheckErrors(*context.ui, context.showCheckFile, Tr(20106) + QLatin1Char(' ') + ToQt(checkFile), checkFile,
                  errors, context.newEditor, context.tileVertically);
}

void ShowCheckErrors(core::Interaction& ui, bool* showCheckFile, const QString& listCaption,
                     const std::string& checkFile, const std::string& errors,
                     const std::function<EditorWindow*()>& newEditor, const std::function<void()>& tileVertically) {
  core::MessageRequest r;
  r.kind = core::MsgKind::Error;
  r.buttons = core::mbYes | core::mbNo;
  r.text = core::GetText(3210) + "\r" + core::GetText(3212) + "\r" + core::GetText(3214) + "\r\r" +
           core::GetText(3216);
  r.checkBoxText = core::GetText(3222);
  // With no remembered choice to read, the box starts out ticked.
  bool showFile = showCheckFile == nullptr || *showCheckFile;
  r.checkBox = &showFile;
  const core::Button answer = ui.showMessage(r);
  // The tick is stored before the answer is looked at, so a change made before pressing No is
  // remembered too.
  if (showCheckFile != nullptr) *showCheckFile = showFile;
  if (answer != core::mbYes || !newEditor) return;
  if (EditorWindow* list = newEditor()) list->showReport(listCaption, errors);
  if (!showFile || !QFileInfo::exists(PathToQt(checkFile))) return;
  if (EditorWindow* chk = newEditor()) {
    // A check file that cannot be opened must not leave an empty editor behind; the error list
    // stays open. Tiling is done when both windows are there to lay out.
    if (!chk->openFile(PathToQt(checkFile))) {
      // Its child window goes with it; a window of its own (tests) closes itself.
      if (QWidget* sub = chk->parentWidget()) sub->close();
      else chk->close();
    } else if (tileVertically) {
      tileVertically();
    }
  }
}

}  // namespace quendra::app

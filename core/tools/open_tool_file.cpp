/*
 * Opens a data file read-only for the tools and looks up its index file; a refusal at any step
 * ends in a null pointer.
 */
#include "core/tools/open_tool_file.h"

#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/tools/work_file.h"

namespace quendra::core {

std::unique_ptr<TDatafileInfo> OpenToolDataFile(Interaction& ui, const std::string& recFileName,
                                                bool askPassword) {
  if (!CheckFileCanOpen(ui, recFileName)) return nullptr;
  auto df = NewDataFileInfo();
  if (!df) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return nullptr;
  }
  // The name and both flags are set first because OpenDataFile is handed nothing else to go by.
  df->RecFileName = recFileName;
  df->IsReadOnly = true;
  df->SkipPassword = !askPassword;
  if (!OpenDataFile(ui, *df)) return nullptr;
  return df;
}

std::string IndexFileOf(const std::string& recFileName) { return CompanionFile(recFileName, ".eix"); }

}  // namespace quendra::core

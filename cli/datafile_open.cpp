/*
 * Opens a data file for a command: it tests the path, obtains a data file description, fills in
 * the open options and only then calls core::OpenDataFile. Each failed step returns null.
 */
#include "cli/datafile_open.h"

#include "cli/options.h"
#include "core/interaction.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::cli {

std::unique_ptr<core::TDatafileInfo> OpenDataFileForCli(TerminalInteraction& ui, const std::string& path,
                                                        const OpenOptions& options) {
  if (!core::CheckFileCanOpen(ui, path)) return nullptr;
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return nullptr;
  }
  df->RecFileName = path;
  df->IsReadOnly = options.readOnly;
  // The password is skipped unless the command wants it and one can be given.
  df->SkipPassword = !(options.wantPassword && PasswordCanBeGiven());
  if (!core::OpenDataFile(ui, *df)) return nullptr;
  return df;
}

}  // namespace quendra::cli

/*
 * Passes the import arguments to exchange::ImportNativeFile. ImportSav and ImportDta118 differ
 * only in the format they hand to the shared ImportNative.
 */
#include "cli/import_native.h"

#include "cli/command.h"
#include "exchange/readstat/readstat_reader.h"

namespace quendra::cli {
namespace {

int ImportNative(const ParsedArgs& p, TerminalInteraction& ui, int nameCase, exchange::NativeFormat format) {
  exchange::NativeImportRequest request;
  request.format = format;
  // The files start at index 1, after the format word. The count is not checked here, so the
  // caller must have made sure that three positionals are present.
  request.sourceFile = p.positional[1];
  request.dataFile = p.positional[2];
  request.nameCase = nameCase;
  return exchange::ImportNativeFile(ui, request).status == exchange::NativeImportStatus::Imported ? kExitDone
                                                                                                  : kExitFailure;
}

}  // namespace

int ImportSav(const ParsedArgs& p, TerminalInteraction& ui, int nameCase) {
  return ImportNative(p, ui, nameCase, exchange::NativeFormat::Sav);
}
int ImportDta118(const ParsedArgs& p, TerminalInteraction& ui, int nameCase) {
  return ImportNative(p, ui, nameCase, exchange::NativeFormat::Dta118);
}

}  // namespace quendra::cli

/*
 * Finds a data file whose sole damage is an incomplete last record, and on the user's consent
 * moves those bytes to a side file and shortens the data file. FindCutShortEnd only reads and
 * gives the byte range; OfferToSetAsideCutShortEnd asks, copies that range and truncates. The
 * range must come from the same file, unchanged since the search, because the cut is made at its
 * offset without another check.
 */
#include "core/tools/cut_short_end.h"

#include <filesystem>

#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_damage.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/work_file.h"

namespace quendra::core {

namespace fs = std::filesystem;

std::optional<CutShortEnd> FindCutShortEnd(const std::string& recFileName) {
  auto df = NewDataFileInfo();
  if (!df) return std::nullopt;
  df->RecFileName = recFileName;
  QuietInteraction quiet;
  // A record length of 0 is turned away here, as it would divide by zero below.
  if (!OpenDataFileLayout(quiet, *df) || df->RecLength == 0) return std::nullopt;
  const RecStream& in = *df->DataStream;
  DamageScanner scan(in, LayoutOf(*df));
  // Whole records: nothing is cut (told without reading them).
  const std::int64_t bytes = scan.DataEnd() - df->Offset;
  // With records from byte 200, a record length of 50 and data up to byte 330, 130 % 50 leaves 30
  // stray bytes. A remainder alone does not say where the damage is, so the scan below must still
  // find it.
  const std::int64_t rest = bytes % df->RecLength;
  if (bytes < 0 || rest == 0) return std::nullopt;
  if (FindHeaderDamage(in, df->Offset)) return std::nullopt;
  std::optional<CutShortEnd> cut;
  RecPiece piece;
  while (scan.Next(piece)) {
    if (piece.intact) {
      if (cut) return std::nullopt;  // the cut-short bytes are not the last
      continue;
    }
    // A second damaged piece, or damage of another kind, means that cutting the end would not mend
    // the file.
    if (cut || piece.damage.kind != DamageKind::CutShort) return std::nullopt;
    cut = CutShortEnd{piece.firstRecord, piece.begin, piece.end};
  }
  // The loop may also have ended on a failed read, and then the part not seen could hold more
  // damage.
  if (scan.ReadFailed()) return std::nullopt;
  return cut;
}

std::string CutShortSideFileName(const std::string& recFileName) {
  const fs::path rec(recFileName);
  const fs::path stem = rec.parent_path() / rec.stem();
  std::string name = stem.string() + ".damaged";
  // For "study.rec" the names tried are "study.damaged", "study.2.damaged", "study.3.damaged" and
  // so on, up to the first that is free.
  for (int n = 2; fs::exists(name); ++n) name = stem.string() + "." + std::to_string(n) + ".damaged";
  return name;
}

bool OfferToSetAsideCutShortEnd(Interaction& ui, const std::string& recFileName, const CutShortEnd& end) {
  const std::string side = CutShortSideFileName(recFileName);
  MessageRequest ask;
  ask.text = Format(GetText(20194), {recFileName, std::to_string(end.record), std::to_string(end.end - end.begin),
                                     std::to_string(end.begin), side});
  ask.kind = MsgKind::Confirmation;
  ask.buttons = mbYes | mbNo;
  ask.focus = mbNo;
  if (ui.showMessage(ask) != mbYes) return false;

  // Opened for writing before the side file is made, so a data file that cannot be changed leaves
  // no side file behind.
  auto file = RecStream::Open(recFileName, RecStream::Mode::ReadWrite);
  if (!file) {
    ErrorMsg(ui, Format(GetText(20120), {recFileName}));
    return false;
  }
  // The bytes are safe in the side file before the data file loses them.
  DurableReplace sideSwap(side);
  try {
    std::string bytes(static_cast<std::size_t>(end.end - end.begin), '\0');
    if (!file->ReadAt(end.begin, bytes.data(), bytes.size())) throw CoreError(20120, Format(GetText(20120), {recFileName}));
    WorkFileWriter out(sideSwap.WorkPath());
    out.Write(bytes);
    out.Finish();
    if (!sideSwap.Commit()) throw CoreError(20756, Format(GetText(20756), {side}) + "\r" + sideSwap.Error());
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return false;
  }
  if (!file->Truncate(end.begin) || !SyncFile(recFileName)) {
    // The side file already exists at this point, so the message names it along with the data
    // file.
    ErrorMsg(ui, Format(GetText(20196), {recFileName, side}));
    return false;
  }
  return true;
}

}  // namespace quendra::core

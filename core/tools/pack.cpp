/*
 * Packs a data file in one pass: the header and the unmarked records go to a work file, which
 * replaces the original only after a second confirmation. The result starts as Failed, so returns
 * after an error need not set a status. At the end the order matters: close the data file, swap,
 * release the guard, then remove the index.
 */
#include "core/tools/pack.h"

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/revise.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

std::string NoChanges(const std::string& rec) { return "\r\r" + Format(GetText(23212), {rec}); }

}  // namespace

PackResult PackDataFile(Interaction& ui, const std::string& rec) {
  PackResult result;
  if (WarningDlg(ui, Format(GetText(23200), {rec}) + "\r\r" + GetText(20452)) != mbOK) {
    result.status = ToolStatus::Cancelled;
    return result;
  }
  auto df = OpenToolDataFile(ui, rec, false);
  if (!df) return result;
  audit::AuditToolRun audit(ui, rec, "pack", "");
  if (!audit.ready()) return result;

  const std::string work = ReviseWorkFileName(rec);
  WorkFileGuard guard(work);
  try {
    std::unique_ptr<RecReader> in = RecReader::Open(*df);
    auto header = RecStream::Open(rec, RecStream::Mode::Read);
    if (!in || !header) throw CoreError(20108, Format(GetText(20108), {rec}));
    std::string head(static_cast<std::size_t>(df->Offset), '\0');
    if (!header->ReadAt(0, head.data(), head.size())) throw CoreError(20112, Format(GetText(20112), {rec}));
    header.reset();

    WorkFileWriter out(work);
    out.Write(head);
    const long long total = df->NumRecords;
    // The deletion mark is the third byte from the end of a record: with RecLength 80 it is at
    // index 77.
    const std::size_t deletedMark = df->RecLength - 3;
    ui.progressBegin(rec, total);
    // A local object ends the progress display on each way out of the block: normal end, cancel or
    // thrown error.
    struct ProgressEnd {
      Interaction& ui;
      ~ProgressEnd() { ui.progressEnd(); }
    } progressEnd{ui};
    long long n = 0;
    while (const char* record = in->Next()) {
      ++n;
      if (IsProgressStep(total, n)) {
        ui.progressStep(n, "");
        if (ui.cancelRequested()) {
          InfoMsg(ui, GetText(23210) + NoChanges(rec));
          result.status = ToolStatus::Cancelled;
          return result;
        }
      }
      if (record[deletedMark] == '?') {
        ++result.deleted;
        continue;
      }
      out.Write(std::string_view(record, df->RecLength));
    }
    out.Finish();
    result.records = n;
  } catch (const CoreError& e) {
    ErrorMsg(ui, std::string(e.what()) + "\r\r" + GetText(23214) + NoChanges(rec));
    return result;
  }

  // Asked after the copy because the counts come from it: 10 records read with 3 marked show 10
  // and 3 here, and 7 in the closing message.
  std::string question = Format(GetText(23202), {rec, std::to_string(result.records)}) + "\r\r" +
                         Format(GetText(23204), {std::to_string(result.deleted)});
  if (WarningDlg(ui, question) != mbOK) {
    InfoMsg(ui, GetText(23210) + NoChanges(rec));
    result.status = ToolStatus::Cancelled;
    return result;
  }
  df.reset();  // closed before its file is renamed
  const std::string old = OldDataFileName(rec);
  if (!SwapInKeepingBackup(rec, work, old)) {
    ErrorMsg(ui, GetText(23214) + NoChanges(rec));
    return result;
  }
  guard.release();
  // Records after a removed one move up, so the old index no longer fits. It goes only after the
  // swap, since a failed swap keeps the file it describes.
  if (std::string index = IndexFileOf(rec); !index.empty()) RemoveFileQuietly(index);
  result.status = ToolStatus::Done;
  result.oldFileName = old;
  audit.finish(ui, result.deleted);
  InfoMsg(ui, Format(GetText(23206), {rec, std::to_string(result.records - result.deleted)}) + "\r\r" +
                  Format(GetText(23208), {old}));
  return result;
}

}  // namespace quendra::core

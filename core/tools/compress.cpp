/*
 * Rewrites a data file with each field cut down to the widest value found in it. The first pass
 * over the records measures the trimmed values, a new structure is built from the measured widths,
 * and the second pass writes the records into a work file, which is then swapped in for the
 * original. Until that swap the original is only read, so a cancel or an error on the way leaves
 * it in place. The new field list has the same order and count as the old one, and both passes
 * rely on that to pair fields by index.
 */
#include "core/tools/compress.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/audit/audit_tool_run.h"
#include "core/crypto/crypto.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/revise.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// Thrown to leave the passes from any depth. An empty message means that the user cancelled; a
// filled one is shown as an error.
struct CompressStop {
  std::string message;
};

class ProgressScope {
 public:
  ProgressScope(Interaction& ui, const std::string& caption, long long maximum) : ui_(ui) {
    ui_.progressBegin(caption, maximum);
  }
  // Being a destructor, this also runs when an exception leaves the try block, so the progress
  // display has ended before a catch handler shows its message.
  ~ProgressScope() { ui_.progressEnd(); }

 private:
  Interaction& ui_;
};

}  // namespace

CompressResult CompressDataFile(Interaction& ui, const std::string& rec, const NamedWidthsFn& namedWidths) {
  CompressResult result;
  if (WarningDlg(ui, GetText(23608) + "\r\r" + GetText(23610)) != mbOK) {
    result.status = ToolStatus::Cancelled;
    return result;
  }
  auto df = OpenToolDataFile(ui, rec, true);
  if (!df) return result;
  audit::AuditToolRun audit(ui, rec, "compress",
                            namedWidths ? "keep widths named in the check file" : "");
  if (!audit.ready()) return result;
  if (df->NumRecords == 0) {
    ErrorMsg(ui, Format(GetText(22334), {rec}));
    return result;
  }
  if (df->HasCrypt && df->Key.empty()) {
    // Without the password the encrypted values cannot be measured.
    ErrorMsg(ui, Format(GetText(20108), {rec}) + "\r" + GetText(23604));
    return result;
  }
  std::vector<NamedWidth> named;
  if (namedWidths) {
    std::optional<std::vector<NamedWidth>> widths = namedWidths(ui, *df);
    if (!widths) {
      result.status = ToolStatus::Cancelled;
      return result;
    }
    named = std::move(*widths);
  }
  auto newDf = NewDataFileInfo();
  if (!newDf) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return result;
  }

  const std::string work = ReviseWorkFileName(rec);
  WorkFileGuard guard(work);
  const long long total = df->NumRecords;
  const std::size_t count = df->FieldList.size();
  try {
    ProgressScope progress(ui, GetText(23600) + " " + rec, 2 * total);
    long long steps = 0;
    // Shared by both passes: `steps` runs from 1 to twice the record count, so with 500 records
    // the second pass starts at 501 of 1000. Cancelling is looked at only on the steps that
    // IsProgressStep picks, and the user must confirm it.
    auto step = [&] {
      ++steps;
      if (!IsProgressStep(2 * total, steps)) return;
      ui.progressStep(steps, "");
      if (ui.cancelRequested() && ConfirmDlg(ui, GetText(23602), mbYes | mbNo) == mbYes)
        throw CompressStop{};
    };

    // First pass: the widest value of every field.
    std::vector<std::size_t> widest(count, 0);
    {
      std::unique_ptr<RecReader> in = RecReader::Open(*df);
      if (!in) throw CoreError(20108, Format(GetText(20108), {rec}));
      while (ReadNextRecord(*df, *in)) {
        step();
        for (std::size_t i = 0; i < count; ++i) {
          const TeField& f = *df->FieldList[i];
          if (f.Felttype == ftQuestion) continue;
          // Measured after trimming, because the second pass writes the trimmed value.
          widest[i] = std::max(widest[i], Trim(f.FFieldText).size());
        }
      }
    }

    // The new structure: the same fields with checks reset and narrowed widths.
    for (std::size_t i = 0; i < count; ++i) {
      auto f = std::make_unique<TeField>(*df->FieldList[i]);
      f->ResetCheckProperties();
      f->FFieldText.clear();
      f->FOriginalQuest = f->FQuestion;
      // A field with no value in any record skips the narrowing and keeps its old width, whatever
      // width is named for it.
      if (f->Felttype != ftQuestion && widest[i] > 0) {
        // The list of named widths may be shorter than the field list; the fields beyond its end
        // count as having none.
        const NamedWidth kept = i < named.size() ? named[i] : NamedWidth{};
        // Turns a width in characters into the stored field width and the entry length. For an
        // encrypted field the entry length follows the plain text, while the stored width must
        // hold its Base64 form.
        auto narrowed = [&f](std::size_t w) {
          std::uint8_t entry = f->FCryptEntryLength;
          if (f->Felttype == ftCrypt) {
            entry = static_cast<std::uint8_t>(std::min<std::size_t>(w, kMaxCryptEntryLength));
            w = static_cast<std::size_t>(Base64Length(static_cast<int>(w)));
          }
          // A float keeps room for its decimals and point.
          if (f->Felttype == ftFloat && f->FNumDecimals > 0)
            w = std::max<std::size_t>(w, f->FNumDecimals + 2u);
          // Capped at the old width, so a field never grows, whatever the float minimum or a named
          // value asks for.
          return std::pair{std::min<std::size_t>(w, f->FLength), entry};
        };
        const auto [w, entry] = narrowed(std::max(widest[i], kept.width));
        // Compared after the same conversion, so a field is listed only when the named value
        // really changes the outcome. With data 1 wide, a named value 3 wide and an old width of
        // 4, the field becomes 3 wide and is listed.
        if (w > narrowed(widest[i]).first)
          result.keptWider.push_back(Trim(f->FName) + ", " + std::to_string(w) + " characters for " + kept.value);
        if (w != f->FLength) ++result.narrowedFields;
        f->FLength = static_cast<std::uint8_t>(w);
        f->FCryptEntryLength = entry;
      }
      newDf->FieldList.push_back(std::move(f));
    }
    newDf->AutoFieldNames = df->AutoFieldNames;
    newDf->FileLabel = df->FileLabel;
    newDf->Key = df->Key;
    // The structure is created under the work name; the original keeps its own name until the
    // swap.
    newDf->RecFileName = work;
    CreateResult created = CreateDataFile(ui, *newDf);
    if (created != CreateResult::Created)
      throw CompressStop{Format(GetText(20756), {work}) + "\r\r" + GetText(23604)};

    // Second pass: every record with its trimmed values and deletion mark.
    {
      std::unique_ptr<RecReader> in = RecReader::Open(*df);
      std::unique_ptr<RecWriter> out = RecWriter::Append(*newDf);
      if (!in) throw CoreError(20108, Format(GetText(20108), {rec}));
      if (!out) throw CompressStop{Format(GetText(20756), {work}) + "\r\r" + GetText(23604)};
      while (ReadNextRecord(*df, *in)) {
        step();
        for (std::size_t i = 0; i < count; ++i)
          newDf->FieldList[i]->FFieldText = Trim(df->FieldList[i]->FFieldText);
        newDf->CurRecDeleted = df->CurRecDeleted;
        WriteNextRecord(*newDf, *out);
      }
      // Closed before SyncFile, so that what the writer still holds is in the file when it is
      // flushed to disk.
      out->Close();
    }
    if (!SyncFile(work)) throw CompressStop{Format(GetText(20756), {work}) + "\r\r" + GetText(23604)};
    result.records = total;
  } catch (const CompressStop& stop) {
    if (stop.message.empty()) {
      result.status = ToolStatus::Cancelled;
    } else {
      ErrorMsg(ui, stop.message);
    }
    return result;
  } catch (const CoreError& e) {
    ErrorMsg(ui, std::string(e.what()) + "\r\r" + GetText(23604));
    return result;
  }

  // Both descriptions are let go before the files are renamed, since a file still held open can
  // block the swap on Windows.
  df.reset();
  newDf.reset();
  const std::string old = OldDataFileName(rec);
  if (!SwapInKeepingBackup(rec, work, old)) {
    ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + GetText(20206) + "\r\r" + GetText(23604));
    return result;
  }
  guard.release();
  // Removed only after the swap succeeded: a failed swap leaves the old data file together with
  // its index.
  if (std::string index = IndexFileOf(rec); !index.empty()) RemoveFileQuietly(index);
  result.status = ToolStatus::Done;
  result.oldFileName = old;
  audit.finish(ui, result.records);
  std::string message = Format(GetText(23606), {rec, old});
  if (!result.keptWider.empty()) {
    std::string list;
    for (const auto& item : result.keptWider) list += (list.empty() ? "" : "; ") + item;
    message += "\r\r" + Format(GetText(23612), {list});
  }
  InfoMsg(ui, message);
  return result;
}

}  // namespace quendra::core

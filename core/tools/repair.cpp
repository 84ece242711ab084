/*
 * Recovers a damaged data file by sending its intact records to a new file and the bytes of its
 * damaged stretches to a side file. RepairDataFile drives this: it refuses to overwrite its input,
 * picks the file's own header or a donor's, scans and copies, commits the outputs, then rebuilds
 * the index if usable keys were found. The donor helpers return header bytes together with the
 * field layout used to find the records. Outputs are written under work names and committed only
 * after the whole scan has succeeded. The stretches gathered during the scan feed the audit count
 * and RepairReportText.
 */
#include "core/tools/repair.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/files/file_lock.h"
#include "core/crypto/crypto.h"
#include "core/index/key_index.h"
#include "core/qes/qes_parser.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Equivalence compares the files themselves, so a link or another spelling of the path counts as
  // the same file. It needs both to exist; an output usually does not yet, and then the normalised
  // paths are compared instead.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Copies [begin, end) of `in` to `out` through a fixed buffer.
void CopyRange(const RecStream& in, std::int64_t begin, std::int64_t end, WorkFileWriter& out,
               const std::string& name) {
  char chunk[64 * 1024];
  for (std::int64_t pos = begin; pos < end;) {
    // The last chunk is cut to what remains: a range of 150000 bytes is copied as 65536, 65536 and
    // 18928. An empty range copies nothing.
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, end - pos));
    // A short read throws rather than writing a partial chunk; the catch in RepairDataFile turns
    // it into a message and neither output is committed.
    if (!in.ReadAt(pos, chunk, n)) throw CoreError(20120, Format(GetText(20120), {name}));
    out.Write(std::string_view(chunk, n));
    pos += static_cast<std::int64_t>(n);
  }
}

// The keys of the damaged file's index ("count@field@field..." in its first
// slot), so the new file gets the same index; empty when there is none or it
// cannot be read.
std::vector<std::int32_t> IndexKeysOf(const std::string& rec, const TDatafileInfo& df) {
  std::vector<std::int32_t> keys;
  const std::string index = IndexFileOf(rec);
  if (index.empty()) return keys;
  auto file = RecStream::Open(index, RecStream::Mode::Read);
  char slot[kSlotSize];
  if (!file || !file->ReadAt(0, slot, sizeof slot)) return keys;
  // The first byte holds the text's length. It is read as unsigned because a plain char may be
  // signed, and a length above 127 would then turn into a huge size.
  const std::size_t length = static_cast<unsigned char>(slot[0]);
  if (length == 0 || length > kKeyTextLength) return keys;
  const std::string header(slot + 1, length);
  std::size_t at = header.find('@');
  const std::string count = header.substr(0, at);
  if (!IsValidInteger(count)) return {};
  const long n = std::strtol(count.c_str(), nullptr, 10);
  // This range check also rejects a count too large for a long, because strtol then returns the
  // largest long.
  if (n < 1 || n > kMaxKeys) return {};
  // For "2@0@3" the count is 2 and the loop starts at the first "@": it reads "0", moves to the
  // second "@", reads "3" and ends as no "@" follows, giving keys 0 and 3. A text without "@"
  // skips the loop and is rejected by the count check below.
  while (at != std::string::npos) {
    const std::size_t next = header.find('@', at + 1);
    const std::string field =
        header.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (!IsValidInteger(field)) return {};
    const long i = std::strtol(field.c_str(), nullptr, 10);
    // The number is used to index FieldList, so it must lie inside the list of the header that the
    // new file will get, which may be the donor's.
    if (i < 0 || static_cast<std::size_t>(i) >= df.FieldList.size()) return {};
    const std::uint8_t type = df.FieldList[static_cast<std::size_t>(i)]->Felttype;
    // An encrypted key needs the password to be built right: it is left to
    // be built when the file is opened with it.
    if (type == ftQuestion || type == ftCrypt) return {};
    keys.push_back(static_cast<std::int32_t>(i));
    at = next;
  }
  // The stated count must match the fields listed. A partly readable key list gives no index at
  // all rather than one on fewer keys.
  if (static_cast<long>(keys.size()) != n) return {};
  return keys;
}

// Builds the index of the new data file on `keys`; false after a message.
bool BuildIndexOf(Interaction& ui, const std::string& out, const std::vector<std::int32_t>& keys) {
  auto df = OpenToolDataFile(ui, out, false);
  if (!df) return false;
  df->IndexCount = static_cast<std::uint8_t>(keys.size());
  // Index slots count from 1 while the key vector counts from 0. Keys 0 and 3 give IndexFields[1]
  // = 0 and IndexFields[2] = 3, and those two fields get FIndex 1 and 2.
  for (std::size_t k = 1; k <= keys.size(); ++k) {
    df->IndexFields[k] = keys[k - 1];
    df->IndexIsUnique[k] = false;
    df->FieldList[static_cast<std::size_t>(keys[k - 1])]->FIndex = static_cast<std::uint8_t>(k);
  }
  return BuildIndex(ui, *df);
}

// A header to put in front of the records, and the fields it describes.
struct DonorHeader {
  // The first df->Offset bytes of the donor file, written unchanged at the start of the new file.
  // They must belong to the same structure as df, since records are located by df's layout.
  std::string bytes;
  std::unique_ptr<TDatafileInfo> df;
};

// Only the name is lowered before comparing, so ext must be given in lower case.
bool EndsWithNoCase(const std::string& name, const std::string& ext) {
  if (name.size() < ext.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) != ext[i])
      return false;
  return true;
}

// Gives nullopt when the file cannot supply all size bytes, so a caller never gets a shortened
// header. The size must not be negative, as it is cast to an unsigned type.
std::optional<std::string> ReadHead(const RecStream& file, std::int64_t size) {
  std::string head(static_cast<std::size_t>(size), '\0');
  if (!file.ReadAt(0, head.data(), head.size())) return std::nullopt;
  return head;
}

// The header and field lines of an intact data file.
std::optional<DonorHeader> DonorFromDataFile(Interaction& ui, const std::string& name) {
  DonorHeader donor{{}, NewDataFileInfo()};
  if (!donor.df) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return std::nullopt;
  }
  donor.df->RecFileName = name;
  if (!OpenDataFileLayout(ui, *donor.df)) return std::nullopt;
  // Opening the layout is not enough: these bytes are copied as they are, so damage in the donor's
  // header would be carried into the new file.
  if (DamagePlace bad = FindHeaderDamage(*donor.df->DataStream, donor.df->Offset)) {
    ErrorMsg(ui, DamagePlaceText(bad) + "\r\r" + Format(GetText(20195), {name}));
    return std::nullopt;
  }
  std::optional<std::string> head = ReadHead(*donor.df->DataStream, donor.df->Offset);
  if (!head) {
    ErrorMsg(ui, Format(GetText(20120), {name}));
    return std::nullopt;
  }
  donor.bytes = std::move(*head);
  return donor;
}

// The header and field lines made from a questionnaire, as a new data file
// would get them (written to a work file beside `out` and read back). Encrypted
// fields ask for the password, under the damaged file's name.
std::optional<DonorHeader> DonorFromQuestionnaire(Interaction& ui, const std::string& qes,
                                                  const TextMeasure& measure,
                                                  const std::string& rec, const std::string& out) {
  std::optional<std::string> text = ReadQuestionnaireFile(qes);
  if (!text) {
    ErrorMsg(ui, Format(GetText(20406), {qes}));
    return std::nullopt;
  }
  DonorHeader donor{{}, NewDataFileInfo()};
  if (!donor.df) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return std::nullopt;
  }
  TDatafileInfo& df = *donor.df;
  QesSettings settings;
  settings.datesTo10 = true;
  // The order matters: line lengths are checked on the raw text, and FirstUnstorableLine looks at
  // the fields that parsing has just put in df. The three failures share one message.
  if (FirstNonBlankLineAfter(*text, kMaxStoredPosition) != 0 ||
      !ParseQuestionnaire(df, *text, settings, measure) || FirstUnstorableLine(df) != 0) {
    ErrorMsg(ui, Format(GetText(20203), {qes}));
    return std::nullopt;
  }
  if (df.NumFields == 0) {
    ErrorMsg(ui, Format(GetText(20414), {qes}));
    return std::nullopt;
  }
  bool needsKey = false;
  for (const auto& f : df.FieldList) needsKey = needsKey || f->Felttype == ftCrypt;
  df.RecFileName = rec;
  if (needsKey && !AskNewPassword(ui, df)) return std::nullopt;
  DurableReplace work(out + ".header");  // never committed: the work file goes with it
  // CreateDataFile writes to the name held in df, so the name is switched to the work file only
  // after the password question, which must show the damaged file's name.
  df.RecFileName = work.WorkPath();
  try {
    if (CreateDataFile(ui, df) != CreateResult::Created) return std::nullopt;
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return std::nullopt;
  }
  // Declared after the work file's owner, so it is destroyed first and the stream is closed before
  // the work file is removed.
  auto file = RecStream::Open(work.WorkPath(), RecStream::Mode::Read);
  std::optional<std::string> head;
  if (file) head = ReadHead(*file, df.Offset);
  if (!head) {
    ErrorMsg(ui, Format(GetText(20120), {work.WorkPath()}));
    return std::nullopt;
  }
  donor.bytes = std::move(*head);
  df.RecFileName = qes;
  return donor;
}

// The extension alone decides: a name ending in .qes in any case is parsed as a questionnaire, and
// any other name is opened as a data file. Without a caller's measure the fixed-pitch one is used.
// A nullopt result ends the repair.
std::optional<DonorHeader> LoadDonor(Interaction& ui, const HeaderDonor& donor,
                                     const std::string& rec, const std::string& out) {
  if (!CheckFileCanOpen(ui, donor.fileName)) return std::nullopt;
  if (EndsWithNoCase(donor.fileName, ".qes")) {
    const FixedPitchMeasure fixed;
    return DonorFromQuestionnaire(ui, donor.fileName, donor.measure ? *donor.measure : fixed, rec,
                                  out);
  }
  return DonorFromDataFile(ui, donor.fileName);
}

// Ends the progress display on every way out of the try block: completion, cancel or exception.
// Being local to that block, it has run before the catch handler or the closing message shows
// anything.
struct ProgressGuard {
  Interaction& ui;
  ~ProgressGuard() { ui.progressEnd(); }
};

}  // namespace

// For example, "new.rec" gives "new.damaged".
std::string RepairSideFileName(const std::string& outFileName) {
  return WithExtension(outFileName, ".damaged");
}

RepairResult RepairDataFile(Interaction& ui, const std::string& rec, const std::string& out,
                            const HeaderDonor& donor) {
  // The defaults are Nothing and not written, so each early return below reports a failure without
  // setting anything more.
  RepairResult result;
  result.outFileName = out;
  const std::string side = RepairSideFileName(out);
  // Both names are checked because a commit replaces whatever stands under its target, and the
  // side file's name is derived rather than chosen by the caller.
  for (const std::string& target : {out, side}) {
    if (SameFile(rec, target)) {
      ErrorMsg(ui, Format(GetText(20188), {rec}));
      return result;
    }
  }
  if (!CheckFileCanOpen(ui, rec)) return result;
  // The new file carries on the damaged file's audit trail, if it has one.
  auto audit = audit::AuditToolRun::ForNewFile(ui, rec, out, "repair",
                                               "into " + fs::path(out).filename().string());
  if (!audit.ready()) return result;
  auto df = NewDataFileInfo();
  if (!df) {
    ErrorMsg(ui, TooManyDataFilesMessage());
    return result;
  }
  df->RecFileName = rec;
  // With a donor at hand the file's own header is tried quietly: when it
  // fails, the donor's message tells what happened.
  QuietInteraction quiet;
  const bool withDonor = !donor.fileName.empty();
  std::int32_t badLine = 0;
  bool ownHeader = OpenDataFileLayout(withDonor ? quiet : ui, *df, &badLine);
  // A bad line of 0 means the open failed for a reason a donor cannot cure. It is repeated with
  // the real ui so that the user sees the cause. The repair goes on only if the retry succeeds or
  // now reports a bad line.
  if (!ownHeader && badLine == 0 && withDonor) {
    ownHeader = OpenDataFileLayout(ui, *df, &badLine);  // not a header fault: say what it is
    if (!ownHeader && badLine == 0) return result;
  }
  if (!ownHeader) {
    result.firstDamage = {DamageKind::HeaderLine, 0, badLine, 0};
    if (!withDonor) {
      if (badLine > 0) ErrorMsg(ui, Format(GetText(20180), {rec}));
      return result;
    }
  } else if (DamagePlace header = FindHeaderDamage(*df->DataStream, df->Offset)) {
    result.firstDamage = header;
    if (!withDonor) {
      ErrorMsg(ui, DamagePlaceText(header) + "\r\r" + Format(GetText(20180), {rec}));
      return result;
    }
    // From here a header that opened but is damaged is treated like one that could not be read:
    // the donor supplies the header and the layout.
    ownHeader = false;
  }

  // Where the records are read from, their layout, and the header written
  // in front of them.
  std::shared_ptr<RecStream> raw;
  std::optional<DonorHeader> replacement;
  const TDatafileInfo* fields = df.get();
  RecLayout layout;
  std::string head;
  if (ownHeader) {
    layout = LayoutOf(*df);
    std::optional<std::string> bytes = ReadHead(*df->DataStream, df->Offset);
    if (!bytes) {
      ErrorMsg(ui, Format(GetText(20120), {rec}));
      return result;
    }
    head = std::move(*bytes);
  } else {
    df->DataStream.reset();
    replacement = LoadDonor(ui, donor, rec, out);
    if (!replacement) return result;
    raw = RecStream::Open(rec, RecStream::Mode::Read);
    if (!raw) {
      ErrorMsg(ui, Format(GetText(20120), {rec}));
      return result;
    }
    fields = replacement->df.get();
    layout = LayoutOf(*fields);
    // The donor's offset says nothing about where this file's records begin, so the scanner
    // searches from byte 0 for the first place where the records fit.
    layout.offset = 0;
    head = replacement->bytes;
    result.headerReplaced = true;
    result.headerFrom = donor.fileName;
  }
  // A reference into a stream owned by df or raw. The scanner uses it too, so both owners must
  // live until the scan is over.
  const RecStream& in = ownHeader ? *df->DataStream : *raw;
  // Read now because fields points into df or replacement, which are released before the commit,
  // while the keys are needed after it.
  const std::vector<std::int32_t> indexKeys = IndexKeysOf(rec, *fields);

  DurableReplace outSwap(out);
  DurableReplace sideSwap(side);
  if (outSwap.Busy() || sideSwap.Busy()) {
    ErrorMsg(ui, DataFileInUseMessage(outSwap.Busy() ? out : side));
    return result;
  }
  try {
    WorkFileWriter outFile(outSwap.WorkPath());
    std::unique_ptr<WorkFileWriter> sideFile;  // made at the first damage
    outFile.Write(head);

    const std::int64_t size = in.Size();
    const std::uint32_t recLength = layout.recLength;
    // Only an estimate for the progress display. A size of 1050 with offset 200 and record length
    // 100 gives 8, dropping the partial record. A file shorter than its header gives 0, and a zero
    // record length avoids the division.
    const long long total =
        recLength ? std::max<std::int64_t>(0, size - layout.offset) / recLength : 0;
    ui.progressBegin(rec, total);
    ProgressGuard progressGuard{ui};
    DamageScanner scan(in, layout);
    if (!ownHeader) {
      // The old header is kept in the side file, left out of the new file.
      const std::int64_t first = scan.SeekFirstRecord();
      if (scan.ReadFailed()) throw CoreError(20120, Format(GetText(20120), {rec}));
      if (first > 0) {
        sideFile = std::make_unique<WorkFileWriter>(sideSwap.WorkPath());
        DamagePlace old = result.firstDamage;
        // Record number 0 marks the old header. The audit count and the report both rely on it to
        // tell this stretch from left-out records. Its bytes open the side file, hence side offset
        // 0.
        result.stretches.push_back({false, 0, 0, 0, first, old, 0});
        ++result.damagedPlaces;
        result.damagedBytes += first;
        CopyRange(in, 0, first, *sideFile, rec);
      }
    }
    RecPiece piece;
    long long seen = 0;
    while (scan.Next(piece)) {
      seen += piece.records;
      if (IsProgressStep(total, seen)) {
        ui.progressStep(seen, "");
        if (ui.cancelRequested()) return result;  // the work files go with the swaps
      }
      if (piece.intact) {
        outFile.Write(std::string_view(piece.bytes, recLength));
        ++result.keptRecords;
        // Neighbouring intact records are merged into one stretch. Each damaged piece adds its own
        // stretch, so a kept one at the back means that nothing was left out in between: records 1
        // to 4 become a single entry.
        if (!result.stretches.empty() && result.stretches.back().kept) {
          result.stretches.back().lastRecord = piece.firstRecord;
          result.stretches.back().end = piece.end;
        } else {
          result.stretches.push_back(
              {true, piece.firstRecord, piece.firstRecord, piece.begin, piece.end, {}, 0});
        }
        continue;
      }
      if (!sideFile) sideFile = std::make_unique<WorkFileWriter>(sideSwap.WorkPath());
      // The first damage found is the one shown to the user, so a header fault noted earlier is
      // not replaced.
      if (!result.firstDamage) result.firstDamage = piece.damage;
      // The side file holds the left-out bytes end to end, so the total before this piece is where
      // the piece begins. After an old header of 120 bytes, a damaged piece of 50 bytes gets side
      // offset 120 and the total becomes 170. The total must therefore be raised only after this
      // line.
      result.stretches.push_back({false, piece.firstRecord, piece.firstRecord + piece.records - 1,
                                  piece.begin, piece.end, piece.damage, result.damagedBytes});
      ++result.damagedPlaces;
      result.damagedBytes += piece.end - piece.begin;
      CopyRange(in, piece.begin, piece.end, *sideFile, rec);
    }
    // The loop also ends when a read fails. Without this check a file cut short by a read error
    // would be committed as a complete repair.
    if (scan.ReadFailed()) throw CoreError(20120, Format(GetText(20120), {rec}));
    outFile.Finish();
    if (sideFile) sideFile->Finish();
    // Closes the input streams before the renames. From here on in, scan and fields refer to
    // released objects and must not be used.
    df.reset();
    replacement.reset();
    raw.reset();

    if (!outSwap.Commit())
      throw CoreError(20756, Format(GetText(20756), {out}) + "\r" + outSwap.Error());
    if (sideFile) {
      if (!sideSwap.Commit()) {
        // Without the side file the new data file would hide that bytes were
        // left out: take it back.
        std::error_code ec;
        fs::remove(out, ec);
        throw CoreError(20756, Format(GetText(20756), {side}) + "\r" + sideSwap.Error());
      }
      result.sideFileName = side;
    } else if (FileExists(side)) {
      RemoveFileQuietly(
          side);  // a side file of an earlier repair would tell of damage this one did not find
    }
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    result.keptRecords = 0;
    return result;
  }
  result.written = true;
  std::int64_t leftOut = 0;
  // Counts the records lost, not the places: a stretch of records 5 to 7 adds 3. The old header,
  // with record number 0, is no record and is skipped.
  for (const RepairStretch& s : result.stretches)
    if (!s.kept && s.firstRecord > 0) leftOut += s.lastRecord - s.firstRecord + 1;
  audit.finish(ui, leftOut);
  // An index left from an earlier file of this name would not match the new records. It must go
  // before the build below, which makes the new one.
  if (std::string index = IndexFileOf(out); !index.empty()) RemoveFileQuietly(index);
  if (!indexKeys.empty() && result.keptRecords > 0)
    result.indexBuilt = BuildIndexOf(ui, out, indexKeys);

  const std::string kept = std::to_string(result.keptRecords);
  std::string replaced;
  // The message opens by saying that the donor's header was used or, when the file's own header
  // proved sound, that the donor given was not needed.
  if (result.headerReplaced) replaced = Format(GetText(20198), {rec, donor.fileName}) + "\r\r";
  else if (withDonor) replaced = Format(GetText(20202), {rec, donor.fileName}) + "\r\r";
  // When the records fit from byte 0 there is no old header stretch, and the count could still be
  // 0. Counting the replaced header keeps such a file from being reported as intact.
  if (result.headerReplaced && result.damagedPlaces == 0) ++result.damagedPlaces;  // the header itself
  if (result.damagedPlaces == 0) {
    result.code = RepairCode::Intact;
    InfoMsg(ui, replaced + Format(GetText(20182), {rec, kept, out}));
  } else if (result.keptRecords > 0) {
    result.code = RepairCode::Recovered;
    InfoMsg(ui,
            replaced +
                Format(GetText(20184), {kept, rec, out, std::to_string(result.damagedPlaces), side}) +
                "\r\r" + DamagePlaceText(result.firstDamage));
  } else {
    result.code = RepairCode::Nothing;
    InfoMsg(ui, replaced + Format(GetText(20186), {rec, out, side}) + "\r\r" +
                    DamagePlaceText(result.firstDamage));
  }
  return result;
}

// Picks one of three texts for each stretch: kept records, the old header (left out, record number
// 0) or left-out records. Only the file name of the side file is shown, without its folder. With
// no stretches the result is empty.
std::string RepairReportText(const RepairResult& result) {
  std::string text;
  for (const RepairStretch& s : result.stretches) {
    const std::string first = std::to_string(s.firstRecord), last = std::to_string(s.lastRecord);
    const std::string begin = std::to_string(s.begin), end = std::to_string(s.end);
    if (s.kept) {
      text += Format(GetText(20190), {first, last, begin, end});
    } else if (s.firstRecord == 0) {
      text += Format(GetText(20200), {begin, end, result.headerFrom,
                                      fs::path(result.sideFileName).filename().string(),
                                      std::to_string(s.sideOffset)});
    } else {
      text += Format(
          GetText(20192),
          {first, last, begin, end, std::to_string(s.damage.offset), DamageKindText(s.damage.kind),
           fs::path(result.sideFileName).filename().string(), std::to_string(s.sideOffset)});
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace quendra::core

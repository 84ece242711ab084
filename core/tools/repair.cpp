#include "core/tools/repair.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/files/file_lock.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Copies [begin, end) of `in` to `out` through a fixed buffer.
void CopyRange(const RecStream& in, std::int64_t begin, std::int64_t end, WorkFileWriter& out,
               const std::string& name) {
  char chunk[64 * 1024];
  for (std::int64_t pos = begin; pos < end;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, end - pos));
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
  const std::size_t length = static_cast<unsigned char>(slot[0]);
  if (length == 0 || length > kKeyTextLength) return keys;
  const std::string header(slot + 1, length);
  std::size_t at = header.find('@');
  const std::string count = header.substr(0, at);
  if (!IsValidInteger(count)) return {};
  const long n = std::strtol(count.c_str(), nullptr, 10);
  if (n < 1 || n > kMaxKeys) return {};
  while (at != std::string::npos) {
    const std::size_t next = header.find('@', at + 1);
    const std::string field =
        header.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (!IsValidInteger(field)) return {};
    const long i = std::strtol(field.c_str(), nullptr, 10);
    if (i < 0 || static_cast<std::size_t>(i) >= df.FieldList.size()) return {};
    const std::uint8_t type = df.FieldList[static_cast<std::size_t>(i)]->Felttype;
    // An encrypted key needs the password to be built right: it is left to
    // be built when the file is opened with it.
    if (type == ftQuestion || type == ftCrypt) return {};
    keys.push_back(static_cast<std::int32_t>(i));
    at = next;
  }
  if (static_cast<long>(keys.size()) != n) return {};
  return keys;
}

// Builds the index of the new data file on `keys`; false after a message.
bool BuildIndexOf(Interaction& ui, const std::string& out, const std::vector<std::int32_t>& keys) {
  auto df = OpenToolDataFile(ui, out, false);
  if (!df) return false;
  df->IndexCount = static_cast<std::uint8_t>(keys.size());
  for (std::size_t k = 1; k <= keys.size(); ++k) {
    df->IndexFields[k] = keys[k - 1];
    df->IndexIsUnique[k] = false;
    df->FieldList[static_cast<std::size_t>(keys[k - 1])]->FIndex = static_cast<std::uint8_t>(k);
  }
  return BuildIndex(ui, *df);
}

struct ProgressGuard {
  Interaction& ui;
  ~ProgressGuard() { ui.progressEnd(); }
};

}  // namespace

std::string RepairSideFileName(const std::string& outFileName) {
  return WithExtension(outFileName, ".damaged");
}

RepairResult RepairDataFile(Interaction& ui, const std::string& rec, const std::string& out) {
  RepairResult result;
  result.outFileName = out;
  const std::string side = RepairSideFileName(out);
  for (const std::string& target : {out, side}) {
    if (SameFile(rec, target)) {
      ErrorMsg(ui, Format(GetText(20188), {rec}));
      return result;
    }
  }
  if (!CheckFileCanOpen(ui, rec)) return result;
  auto df = NewDataFileInfo();
  if (!df) {
    ErrorMsg(ui, Format(GetText(20102), {std::to_string(kMaxOpenDataFiles)}));
    return result;
  }
  df->RecFileName = rec;
  std::int32_t badLine = 0;
  if (!OpenDataFileLayout(ui, *df, &badLine)) {
    if (badLine > 0) {
      result.firstDamage = {DamageKind::HeaderLine, 0, badLine, 0};
      ErrorMsg(ui, Format(GetText(20180), {rec}));
    }
    return result;
  }
  const RecStream& in = *df->DataStream;
  const std::vector<std::int32_t> indexKeys = IndexKeysOf(rec, *df);
  if (DamagePlace header = FindHeaderDamage(in, df->Offset)) {
    result.firstDamage = header;
    ErrorMsg(ui, DamagePlaceText(header) + "\r\r" + Format(GetText(20180), {rec}));
    return result;
  }

  DurableReplace outSwap(out);
  DurableReplace sideSwap(side);
  if (outSwap.Busy() || sideSwap.Busy()) {
    ErrorMsg(ui, DataFileInUseMessage(outSwap.Busy() ? out : side));
    return result;
  }
  try {
    WorkFileWriter outFile(outSwap.WorkPath());
    std::unique_ptr<WorkFileWriter> sideFile;  // made at the first damage
    std::string head(static_cast<std::size_t>(df->Offset), '\0');
    if (!in.ReadAt(0, head.data(), head.size()))
      throw CoreError(20120, Format(GetText(20120), {rec}));
    outFile.Write(head);

    const std::int64_t size = in.Size();
    const long long total =
        df->RecLength ? std::max<std::int64_t>(0, size - df->Offset) / df->RecLength : 0;
    ui.progressBegin(rec, total);
    ProgressGuard progressGuard{ui};
    DamageScanner scan(in, LayoutOf(*df));
    RecPiece piece;
    long long seen = 0;
    while (scan.Next(piece)) {
      seen += piece.records;
      if (IsProgressStep(total, seen)) {
        ui.progressStep(seen, "");
        if (ui.cancelRequested()) return result;  // the work files go with the swaps
      }
      if (piece.intact) {
        outFile.Write(std::string_view(piece.bytes, df->RecLength));
        ++result.keptRecords;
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
      if (!result.firstDamage) result.firstDamage = piece.damage;
      result.stretches.push_back({false, piece.firstRecord, piece.firstRecord + piece.records - 1,
                                  piece.begin, piece.end, piece.damage, result.damagedBytes});
      ++result.damagedPlaces;
      result.damagedBytes += piece.end - piece.begin;
      CopyRange(in, piece.begin, piece.end, *sideFile, rec);
    }
    if (scan.ReadFailed()) throw CoreError(20120, Format(GetText(20120), {rec}));
    outFile.Finish();
    if (sideFile) sideFile->Finish();
    df.reset();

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
  if (std::string index = IndexFileOf(out); !index.empty()) RemoveFileQuietly(index);
  if (!indexKeys.empty() && result.keptRecords > 0)
    result.indexBuilt = BuildIndexOf(ui, out, indexKeys);

  const std::string kept = std::to_string(result.keptRecords);
  if (result.damagedPlaces == 0) {
    result.code = RepairCode::Intact;
    InfoMsg(ui, Format(GetText(20182), {rec, kept, out}));
  } else if (result.keptRecords > 0) {
    result.code = RepairCode::Recovered;
    InfoMsg(ui,
            Format(GetText(20184), {kept, rec, out, std::to_string(result.damagedPlaces), side}) +
                "\r\r" + DamagePlaceText(result.firstDamage));
  } else {
    result.code = RepairCode::Nothing;
    InfoMsg(ui, Format(GetText(20186), {rec, out, side}) + "\r\r" +
                    DamagePlaceText(result.firstDamage));
  }
  return result;
}

std::string RepairReportText(const RepairResult& result) {
  std::string text;
  for (const RepairStretch& s : result.stretches) {
    const std::string first = std::to_string(s.firstRecord), last = std::to_string(s.lastRecord);
    const std::string begin = std::to_string(s.begin), end = std::to_string(s.end);
    if (s.kept) {
      text += Format(GetText(20190), {first, last, begin, end});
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

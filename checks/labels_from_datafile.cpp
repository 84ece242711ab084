/*
 * Opens another data file read-only, walks its records in index order and builds a label set from
 * two key fields. The keys come from the header of the .eix file beside it or, when there is none,
 * from ApplyCheckFile, and they must be known before OpenIndex and SortByIndex run. Every null
 * result comes with error set. Reading a check file can lead back here, so a counter shared by all
 * calls limits the nesting.
 */
#include "checks/labels_from_datafile.h"

#include <filesystem>
#include <fstream>

#include "checks/apply_checks.h"
#include "checks/reader_util.h"
#include "core/error.h"
#include "core/index/key_index.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::checks {

namespace fs = std::filesystem;

namespace {

// A label file's own check file may take labels from yet another file; a
// chain (or a loop) of such files ends here.
int& Depth() {
  static int depth = 0;
  return depth;
}

// Counts a call for as long as it runs. The destructor lowers the count on each return and on
// exceptions, so a failed read does not use up a level.
struct DepthGuard {
  DepthGuard() { ++Depth(); }
  ~DepthGuard() { --Depth(); }
};

// Key fields from the header slot of an index file ("count@field@field...").
// False when the file cannot be read or the header is malformed.
bool ReadIndexHeader(const std::string& path, core::TDatafileInfo& df) {
  std::ifstream in(path, std::ios::binary);
  char slot[core::kSlotSize] = {};
  if (!in.read(slot, core::kSlotSize)) return false;
  // The first byte holds the length of the text; the cast keeps a length above 127 from turning
  // negative.
  int length = static_cast<unsigned char>(slot[0]);
  if (length > core::kKeyTextLength) return false;
  std::string header(slot + 1, static_cast<std::size_t>(length));
  std::vector<long long> numbers;
  std::size_t start = 0;
  while (start <= header.size()) {
    std::size_t at = header.find('@', start);
    std::string part = header.substr(start, at == std::string::npos ? std::string::npos : at - start);
    long long n = 0;
    if (!detail::ParseInteger(part, n)) return false;
    numbers.push_back(n);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  // The count must match the fields listed: 2@0@3 gives three numbers for two keys.
  if (numbers.empty() || numbers[0] < 0 || numbers[0] > core::kMaxKeys ||
      numbers.size() != static_cast<std::size_t>(numbers[0]) + 1)
    return false;
  df.IndexCount = static_cast<std::uint8_t>(numbers[0]);
  // Keys count from 1 and fields from 0, so 2@0@3 makes field 0 key 1 and field 3 key 2. A bad
  // number can leave df partly filled, so the caller must drop df on false.
  for (std::size_t k = 1; k < numbers.size(); ++k) {
    if (numbers[k] < 0 || numbers[k] >= static_cast<long long>(df.FieldList.size())) return false;
    df.IndexFields[k] = static_cast<std::int32_t>(numbers[k]);
    df.FieldList[static_cast<std::size_t>(numbers[k])]->FIndex = static_cast<std::uint8_t>(k);
  }
  return true;
}

}  // namespace

std::shared_ptr<core::ValueLabelSet> ReadLabelsFromDataFile(core::Interaction* ui, const std::string& path,
                                                            std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = core::Format(core::GetText(20110), {path});
    return nullptr;
  }
  const std::string cannotRead = core::Format(core::GetText(22836), {path});
  // Two calls may be active at once, and a third is turned away before it opens anything. The test
  // comes before the guard, which would otherwise count this call as well.
  if (Depth() >= 2) {
    error = cannotRead;
    return nullptr;
  }
  DepthGuard guard;
  // Only OpenIndex gets the caller's ui; the other steps run with quiet, and their failures are
  // reported through error.
  core::QuietInteraction quiet;
  core::Interaction& io = ui ? *ui : quiet;

  auto df = core::NewDataFileInfo();
  if (!df) {
    error = cannotRead;
    return nullptr;
  }
  df->RecFileName = path;
  df->SkipPassword = true;
  df->IsReadOnly = true;
  try {
    if (!core::OpenDataFile(quiet, *df)) {
      error = core::Format(core::GetText(20108), {path});
      return nullptr;
    }
    if (df->NumRecords <= 0) {
      error = core::Format(core::GetText(22334), {path});
      return nullptr;
    }
    fs::path eix(path);
    eix.replace_extension(".eix");
    if (fs::exists(eix, ec)) {
      if (!ReadIndexHeader(eix.string(), *df)) {
        error = core::Format(core::GetText(20128), {eix.string()}) + "\r" + core::GetText(22834);
        return nullptr;
      }
    } else {
      CheckLoadResult keys = ApplyCheckFile(quiet, *df);
      (void)keys;  // errors in that file only matter when they leave too few keys
    }
    // Value and label need a key each: a header of 1@0 is well formed but is refused here.
    if (df->IndexCount < 2) {
      error = core::Format(core::GetText(22832), {path});
      return nullptr;
    }
    if (!core::OpenIndex(io, *df)) {
      error = core::Format(core::GetText(20122), {eix.string()});
      return nullptr;
    }
    core::SortByIndex(*df);
    auto set = std::make_shared<core::ValueLabelSet>();
    const auto& valueField = *df->FieldList[static_cast<std::size_t>(df->IndexFields[1])];
    const auto& labelField = *df->FieldList[static_cast<std::size_t>(df->IndexFields[2])];
    // ReadRecord puts each record's text into the same two fields, so the entry must be made
    // before the next read. Positions run from 1, and records with equal values each give their
    // own entry.
    for (std::int32_t i = 1; i <= df->NumRecords; ++i) {
      core::ReadRecord(quiet, *df, core::SortedRecordAt(*df, i));
      set->items.push_back({detail::Cut(valueField.FFieldText, 30), detail::Cut(labelField.FFieldText, 80)});
    }
    return set;
  } catch (const std::exception&) {
    error = cannotRead;
    return nullptr;
  }
}

}  // namespace quendra::checks

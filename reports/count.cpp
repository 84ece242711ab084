/*
 * Keeps a list of data files with the field names they share, and tabulates how many records of
 * each file hold each value of one field. CountFileList opens a file when it is added and stores
 * its field names; rebuild then works from those stored names. CountRecordsByField opens the files
 * again itself, one after another, gathers the counts in a single table keyed by value, and lays
 * out the text once the reading is over. It shares no state with the list: the caller hands over
 * the file names and the field.
 */
#include "reports/count.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <unordered_map>

#include "core/error.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "reports/report_line_format.h"

namespace quendra::reports {

namespace {

// Folds ASCII letters only, whatever the locale; bytes above 0x7F stay as they are, so accented
// letters still differ by case.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Opens a data file for reading without asking for a password unless `password` is set.
std::unique_ptr<core::TDatafileInfo> OpenQuietly(core::Interaction& ui, const std::string& path,
                                                 bool password) {
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return nullptr;
  }
  df->RecFileName = path;
  df->IsReadOnly = true;
  df->SkipPassword = !password;
  if (!core::OpenDataFile(ui, *df)) return nullptr;
  return df;
}

// Counts decimal digits for the column widths: 0 to 9 give 1, 1234 gives 4.
int Digits(long long n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Compares byte by byte with ASCII letters folded to upper case; where one text begins the other,
// the shorter comes first.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Texts that differ only in case are separate table keys, so the raw bytes settle their order:
  // "ABC" before "abc".
  return a < b;
}

}  // namespace

bool CountFileList::add(core::Interaction& ui, const std::string& names) {
  std::vector<std::string> typed;
  std::size_t from = 0;
  // A trailing comma leaves from equal to the size; substr then yields an empty name, which is
  // dropped, and the loop ends.
  while (from <= names.size()) {
    std::size_t comma = names.find(',', from);
    std::string name = core::Trim(names.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (!name.empty()) typed.push_back(name);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // Checked before a file is touched, so a refusal leaves the list as it was. The typed names
  // count as they stand, repeats included: 8 listed and 3 typed are refused.
  if (files_.size() + typed.size() > static_cast<std::size_t>(kMaxCountFiles)) {
    core::ErrorMsg(ui, core::Format("Max %d files at the same time", {std::to_string(kMaxCountFiles)}));
    return false;
  }
  for (std::string name : typed) {
    std::filesystem::path p(name);
    if (!p.has_extension()) {
      name += ".rec";
      p = name;
    }
    if (Lower(p.extension().string()) != ".rec") {
      core::ErrorMsg(ui, "Only .REC files can be evaluated");
      continue;
    }
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(p, ec);
    // The absolute, normalized name lets "x/../a.rec" and "a.rec" match in the test for duplicates
    // below. Symbolic links are not resolved.
    if (!ec) name = full.lexically_normal().string();
    if (!std::filesystem::exists(name, ec)) {
      core::ErrorMsg(ui, core::Format(core::GetText(20110), {name}));
      continue;
    }
    // Also finds names added earlier in this same entry; a duplicate is passed over without a
    // message.
    bool known = std::any_of(files_.begin(), files_.end(),
                             [&](const std::string& f) { return Lower(f) == Lower(name); });
    if (known) continue;
    auto df = OpenQuietly(ui, name, false);
    if (!df) continue;  // OpenDataFile said why
    std::vector<std::string> fields;
    for (const auto& f : df->FieldList)
      if (f->Felttype != core::ftQuestion) fields.push_back(core::UpperCase(core::Trim(f->FName)));
    // files_ and fields_ run in parallel: index i in both means the same file, so they must grow
    // and shrink together.
    files_.push_back(name);
    fields_.push_back(std::move(fields));
  }
  rebuild();
  return true;
}

void CountFileList::remove(const std::vector<int>& positions) {
  std::vector<int> sorted = positions;
  // Sorted from high to low, so an erase does not shift the positions still to come: for {1, 3},
  // entry 3 goes first and entry 1 is still in place. Positions outside the list are ignored.
  std::sort(sorted.rbegin(), sorted.rend());
  for (int p : sorted)
    if (p >= 0 && p < static_cast<int>(files_.size())) {
      files_.erase(files_.begin() + p);
      fields_.erase(fields_.begin() + p);
    }
  rebuild();
}

void CountFileList::rebuild() {
  common_.clear();
  // Needed before fields_[0] and begin() + 1 below, which require at least one file.
  if (fields_.empty()) return;
  for (const auto& name : fields_[0]) {
    // With a single file the range to test is empty and all_of is true, so all its stored names
    // are common.
    bool everywhere = std::all_of(fields_.begin() + 1, fields_.end(), [&](const auto& list) {
      return std::find(list.begin(), list.end(), name) != list.end();
    });
    if (everywhere) common_.push_back(name);
  }
}

CountResult CountRecordsByField(core::Interaction& ui, const std::vector<std::string>& files,
                                const std::string& field) {
  CountResult result;
  if (files.empty()) {
    core::ErrorMsg(ui, "No files selected for evaluation");
    return result;
  }
  // The counter arrays have kMaxCountFiles slots, so names beyond that number are not read.
  const std::size_t n = std::min<std::size_t>(files.size(), kMaxCountFiles);
  const std::string fieldName = core::UpperCase(core::Trim(field));
  enum class State { Counted, NotOpened, Empty };
  std::vector<State> state(n, State::Counted);
  // One row of counters per value, slot i belonging to files[i]; a value that a file lacks keeps 0
  // there.
  std::unordered_map<std::string, std::array<long long, kMaxCountFiles>> table;
  std::size_t valueWidth = 0;

  std::string value, key;
  for (std::size_t i = 0; i < n; ++i) {
    // The field's type decides whether the password is needed, so look first.
    auto probe = OpenQuietly(ui, files[i], false);
    const core::TeField* f = probe ? probe->GetField(fieldName) : nullptr;
    if (!probe || !f || f->Felttype == core::ftQuestion) {
      state[i] = State::NotOpened;
      continue;
    }
    std::unique_ptr<core::TDatafileInfo> df;
    if (f->Felttype == core::ftCrypt && probe->HasCrypt) {
      // Closed before the file is opened again with its password, so the two are never held
      // together. f came from the probe and must not be used after this; the field is looked up
      // again in df.
      probe.reset();
      df = OpenQuietly(ui, files[i], true);
      if (!df) {
        state[i] = State::NotOpened;
        continue;
      }
    } else {
      df = std::move(probe);
    }
    if (df->NumRecords == 0) {
      state[i] = State::Empty;
      continue;
    }
    int fieldIndex = df->GetFieldNumber(fieldName);
    const core::TeField& fd = *df->FieldList[static_cast<std::size_t>(fieldIndex)];
    FieldSlice slice = FieldSlices(*df)[static_cast<std::size_t>(fieldIndex)];
    bool rightAligned = core::IsNumericType(fd.Felttype);
    std::string password = fd.Felttype == core::ftCrypt ? df->Key.str() : std::string();
    auto reader = core::RecReader::Open(*df);
    if (!reader) {
      state[i] = State::NotOpened;
      continue;
    }
    try {
      for (std::int32_t r = 0; r < df->NumRecords; ++r) {
        const char* rec = reader->Next();
        if (!rec) break;
        SliceValue(rec, slice, value, password);
        // Measured before the padding below, which would otherwise make each numeric column 30
        // wide.
        valueWidth = std::max(valueWidth, value.size());
        // Padding with blanks to 30 characters makes the text order follow the numeric order for
        // whole numbers without a sign: "9" gets 29 blanks and "10" gets 28, so at the 29th
        // character a blank meets "1" and 9 comes first.
        if (rightAligned && value.size() < 30) {
          key.assign(30 - value.size(), ' ');
          key += value;
        } else {
          key = value;
        }
        auto it = table.find(key);
        // The empty braces set the counters to zero, so the increment below starts from 0 for a
        // new value.
        if (it == table.end()) it = table.emplace(key, std::array<long long, kMaxCountFiles>{}).first;
        ++it->second[i];
      }
    } catch (const core::CoreError& e) {
      core::ErrorMsg(ui, e.what());
      // The status is still Failed and no lines have been written, so the counts gathered so far
      // are dropped.
      return result;
    }
  }

  // Pointers into the table spare copying the counter arrays; they stay valid because the table
  // does not change from here on.
  std::vector<const std::pair<const std::string, std::array<long long, kMaxCountFiles>>*> rows;
  rows.reserve(table.size());
  for (const auto& entry : table) rows.push_back(&entry);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return LessIgnoringCase(a->first, b->first); });

  auto& L = result.lines;
  L.push_back("Count of records based on field " + fieldName);
  L.push_back("");
  L.push_back("Selected files:");
  for (std::size_t i = 0; i < n; ++i) {
    std::string line = Printf("File %d = %s", static_cast<int>(i + 1), files[i].c_str());
    if (state[i] == State::NotOpened) line += "  COULD NOT BE OPENED";
    if (state[i] == State::Empty) line += "  CONTAINS NO RECORDS";
    L.push_back(line);
  }
  L.push_back("");
  L.push_back(Printf("%d different values for %s found", static_cast<int>(rows.size()), fieldName.c_str()));
  L.push_back("");

  // The value column is 10 to 30 characters wide. Printf pads but does not cut, so a longer value
  // pushes its own row to the right.
  int V = static_cast<int>(std::clamp<std::size_t>(valueWidth, 10, 30));
  std::vector<int> width(n, 4);
  for (std::size_t i = 0; i < n; ++i) {
    long long largest = 0;
    for (auto* row : rows) largest = std::max(largest, row->second[i]);
    // Wide enough for the largest count in the column: 37 gives the minimum of 4, 12345 gives 5.
    width[i] = std::clamp(Digits(largest), 4, 12);
  }
  // Puts the "F" right above the number of the first file: with V = 10 and a width of 4, both
  // stand at offset 14.
  L.push_back(std::string(static_cast<std::size_t>(V + width[0]), ' ') + "Files");
  std::string header = Printf("%-*s ", V, fieldName.c_str());
  // The label column and its blank; the loop adds each count column with its blank. V = 10 and two
  // columns of 4 give 11 + 5 + 5 = 21 dashes.
  int dashes = V + 1;
  for (std::size_t i = 0; i < n; ++i) {
    header += Printf("%*d ", width[i], static_cast<int>(i + 1));
    dashes += width[i] + 1;
  }
  L.push_back(header);
  const std::string dashLine(static_cast<std::size_t>(dashes), '-');
  L.push_back(dashLine);
  for (auto* row : rows) {
    // Trim takes off the blanks that were added for sorting.
    std::string line = Printf("%-*s ", V, core::Trim(row->first).c_str());
    for (std::size_t i = 0; i < n; ++i) {
      long long c = row->second[i];
      line += c == 0 ? Printf("%*s ", width[i], ".") : Printf("%*lld ", width[i], c);
    }
    L.push_back(line);
  }
  L.push_back(dashLine);
  result.distinctValues = static_cast<int>(rows.size());
  // Reached even when some files were skipped; their state is told in the file lines above.
  result.status = CountResult::Status::Done;
  return result;
}

}  // namespace quendra::reports

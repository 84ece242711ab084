#include "reports/validate.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "checks/apply_checks.h"
#include "core/error.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "reports/report_line_format.h"
#include "reports/report_text.h"

namespace quendra::reports {

using core::TDatafileInfo;

namespace {

constexpr const char* kTerminates = "Validate duplicate data files terminates.";
constexpr int kKeyWidth = 30;
const std::string kDashLine(78, '-');

bool IsPlainText(int type) { return type == core::ftText || type == core::ftUpperText; }
bool RightAlignedKey(int type) {
  return type == core::ftInteger || type == core::ftFloat || type == core::ftIdNum;
}
void UpperInPlace(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string TwoColumns(const std::string& left, const std::string& right) {
  return Printf(" %-37s | %-37s", left.c_str(), right.c_str());
}

// Names joined by "," and broken into lines of at most 70 characters after a comma.
void AppendWrapped(std::vector<std::string>& lines, const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) {
    if (!text.empty()) text += ',';
    for (char c : n)
      if (c != '"') text += c;
  }
  if (names.empty()) text = "None";
  while (text.size() > 70) {
    std::size_t cut = 10;
    for (std::size_t p = 70; p >= 11; --p)
      if (text[p - 1] == ',') {
        cut = p;
        break;
      }
    lines.push_back("  " + text.substr(0, cut));
    text.erase(0, cut);
  }
  lines.push_back("  " + text);
}

// Records of one data file: in order through a buffered reader, or by number.
class RecordSource {
 public:
  explicit RecordSource(const TDatafileInfo& df) : df_(df), reader_(core::RecReader::Open(df)) {
    if (!reader_) throw core::CoreError(20108, core::Format(core::GetText(20108), {df.RecFileName}));
    buffer_.resize(df.RecLength);
  }
  // The next record and its number, or null after the last.
  const char* next() {
    if (reader_->Current() >= df_.NumRecords) return nullptr;
    return reader_->Next();
  }
  std::int32_t current() const { return reader_->Current(); }
  void rewind() { reader_->Seek(1); }
  const char* at(std::int32_t n) {
    std::int64_t pos = df_.Offset + static_cast<std::int64_t>(n - 1) * df_.RecLength;
    if (df_.DataStream->ReadAt(pos, buffer_.data(), df_.RecLength)) return buffer_.data();
    // The last record may lack its final CR LF.
    if (n == df_.NumRecords && df_.RecLength >= 3 &&
        df_.DataStream->ReadAt(pos, buffer_.data(), df_.RecLength - 2)) {
      buffer_[df_.RecLength - 2] = '\r';
      buffer_[df_.RecLength - 1] = '\n';
      return buffer_.data();
    }
    throw core::CoreError(20464, core::GetText(20464));
  }

 private:
  const TDatafileInfo& df_;
  std::unique_ptr<core::RecReader> reader_;
  std::string buffer_;
};

// The keys of all records of one file, kept in one block of text, with an
// open-addressing table from key to record number.
class KeyTable {
 public:
  explicit KeyTable(std::int32_t records) : start_(static_cast<std::size_t>(records) + 1, 0) {
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(records) * 2) size <<= 1;
    slots_.assign(size, 0);
  }
  // Stores the key of record r (records come in order; a record without a key
  // stores nothing) and returns the earlier record with the same key, or 0.
  std::int32_t add(std::int32_t r, std::string_view key, bool hasKey) {
    if (hasKey) arena_.append(key);
    start_[static_cast<std::size_t>(r)] = arena_.size();
    if (!hasKey) return 0;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      std::int32_t other = slots_[i];
      if (other == 0) {
        slots_[i] = r;
        return 0;
      }
      if (keyOf(other) == key) return other;
    }
  }
  std::int32_t find(std::string_view key) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      std::int32_t other = slots_[i];
      if (other == 0) return 0;
      if (keyOf(other) == key) return other;
    }
  }

 private:
  std::string_view keyOf(std::int32_t r) const {
    std::size_t b = start_[static_cast<std::size_t>(r - 1)], e = start_[static_cast<std::size_t>(r)];
    return std::string_view(arena_).substr(b, e - b);
  }
  std::string arena_;
  std::vector<std::size_t> start_;  // start_[r]: end of record r's key
  std::vector<std::int32_t> slots_;
};

struct CommonField {
  int index[2];  // field-list positions in file 1 and file 2
  std::string name;
};

class Validator {
 public:
  Validator(core::Interaction& ui, ValidateSession& s, const ValidateOptions& o)
      : ui_(ui), opt_(o), df_{&s.file(0), &s.file(1)} {}

  ValidateResult run();

 private:
  bool prepareFields();
  void writeHead();
  bool buildKeys(int which, KeyTable& table);
  void makeKey(int which, const char* record, std::string& key);
  void value(int which, const char* record, int field, std::string& out) {
    const TDatafileInfo& df = *df_[which];
    if (df.FieldList[field]->Felttype == core::ftCrypt && !df.Key.empty())
      SliceValue(record, slices_[which][field], out, df.Key.str());
    else
      SliceValue(record, slices_[which][field], out);
  }
  bool skip(int which, const char* record) const {
    return opt_.ignoreDeleted && RecordDeleted(*df_[which], record);
  }
  void comparePair(const char* r1, std::int32_t n1, const char* r2, std::int32_t n2);
  void keyHeading(int which, const char* record, std::int32_t n);
  void missingIn2(const char* r1, std::int32_t n1);
  void missingIn1(const char* r2, std::int32_t n2);
  bool progress(long long position);
  void summary();
  ValidateResult cancel() {
    ValidateResult r;
    r.status = ValidateResult::Status::Cancelled;
    return r;
  }

  core::Interaction& ui_;
  const ValidateOptions& opt_;
  TDatafileInfo* df_[2];
  std::vector<FieldSlice> slices_[2];
  std::vector<CommonField> common_;
  std::vector<int> keys_[2];  // field-list positions of the key fields
  std::vector<std::string> keyNames_;
  std::string v1_, v2_, key_;
  ValidateResult result_;
  std::size_t reserved_ = 0;
  bool reported_ = false;
  bool cancelled_ = false;
  long long maximum_ = 0, stepEvery_ = 1;
};

bool Validator::prepareFields() {
  for (int w = 0; w < 2; ++w) slices_[w] = FieldSlices(*df_[w]);
  const TDatafileInfo& a = *df_[0];
  const TDatafileInfo& b = *df_[1];
  for (std::size_t i = 0; i < a.FieldList.size(); ++i) {
    const auto& f = *a.FieldList[i];
    if (f.Felttype == core::ftQuestion) continue;
    int j = b.GetFieldNumber(f.FName);
    if (j < 0 || b.FieldList[j]->Felttype == core::ftQuestion) continue;
    if (opt_.ignoreText && IsPlainText(f.Felttype) && IsPlainText(b.FieldList[j]->Felttype))
      continue;
    common_.push_back({{static_cast<int>(i), j}, core::Trim(f.FName)});
  }
  if (opt_.keyFields.size() > static_cast<std::size_t>(kMaxValidateKeys)) {
    core::ErrorMsg(ui_, core::Format("A maximum of %d can be selected.",
                                     {std::to_string(kMaxValidateKeys)}));
    return false;
  }
  for (const auto& k : opt_.keyFields) {
    int i = a.GetFieldNumber(k), j = b.GetFieldNumber(k);
    if (i < 0 || j < 0 || a.FieldList[i]->Felttype == core::ftQuestion ||
        b.FieldList[j]->Felttype == core::ftQuestion) {
      core::ErrorMsg(ui_, "The key field " + core::Trim(k) + " is not a field of both data files." +
                              "\r\r" + kTerminates);
      return false;
    }
    keys_[0].push_back(i);
    keys_[1].push_back(j);
    keyNames_.push_back(core::Trim(a.FieldList[i]->FName));
  }
  if (common_.empty()) {
    core::ErrorMsg(ui_, std::string("The two data files have no fields in common.") + "\r\r" +
                            kTerminates);
    return false;
  }
  return true;
}

void Validator::writeHead() {
  auto& L = result_.lines;
  std::string title = "VALIDATE DUPLICATE DATA FILES REPORT";
  L.push_back(title);
  L.push_back(std::string(title.size(), '='));
  L.push_back("");
  L.push_back("Report generated " + ReportTime(core::Now()));
  L.push_back("");
  auto label = [](const std::string& t) { return core::FitText(t, 14); };
  for (int w = 0; w < 2; ++w) {
    const TDatafileInfo& df = *df_[w];
    L.push_back(kDashLine);
    L.push_back(w == 0 ? "Data file 1:" : "Data file 2");
    L.push_back(kDashLine);
    L.push_back(label("File name:") + df.RecFileName);
    L.push_back(label("File label:") + (df.FileLabel.empty() ? core::GetText(20604) : df.FileLabel));
    L.push_back(label("File date:") + FileTimeText(df.RecFileName));
    L.push_back(label("Records total:") + std::to_string(df.NumRecords));
    if (w == 0) L.push_back("");
  }
  L.push_back(kDashLine);
  L.push_back("");
  L.push_back("Options for validation:");
  auto yes = [](bool b) { return b ? "Yes" : "No"; };
  const std::pair<const char*, bool> options[] = {
      {"Ignore deleted records:", opt_.ignoreDeleted},
      {"Ignore text fields:", opt_.ignoreText},
      {"Ignore letter-case in text fields:", opt_.ignoreCase},
      {"Report differences in field types:", opt_.reportTypeDifferences},
      {"Ignore missing records in data file 2", opt_.ignoreMissingInFile2}};
  for (const auto& [text, on] : options) L.push_back(Printf("  %-40s  %-5s", text, yes(on)));
  L.push_back("");
  L.push_back("Fields in both data files that were used in the validation:");
  std::vector<std::string> names;
  for (const auto& c : common_) names.push_back(c.name);
  AppendWrapped(L, names);
  for (int w = 0; w < 2; ++w) {
    const TDatafileInfo& df = *df_[w];
    std::vector<std::string> excluded;
    for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
      if (df.FieldList[i]->Felttype == core::ftQuestion) continue;
      bool used = std::any_of(common_.begin(), common_.end(),
                              [&](const CommonField& c) { return c.index[w] == static_cast<int>(i); });
      if (!used) excluded.push_back(core::Trim(df.FieldList[i]->FName));
    }
    L.push_back("");
    L.push_back(w == 0 ? "Fields excluded from data file 1:" : "Fields excluded from data file 2:");
    AppendWrapped(L, excluded);
  }
  L.push_back("");
  L.push_back("Fields used as index keys:");
  if (keyNames_.empty()) L.push_back("  None");
  for (const auto& k : keyNames_) L.push_back("  " + k);
  L.push_back("");
  L.push_back(kDashLine);
  L.push_back("RESULTS OF VALIDATION:");
  L.push_back(kDashLine);
  reserved_ = L.size();
  for (int i = 0; i < 10; ++i) L.push_back("");
  L.push_back("");
  L.push_back(kDashLine);
  L.push_back(TwoColumns("DATA FILE 1", "DATA FILE 2"));
  L.push_back(kDashLine);

  if (opt_.reportTypeDifferences) {
    L.push_back(TwoColumns("Differences in data types:", ""));
    bool any = false;
    for (const auto& c : common_) {
      const auto& f1 = *df_[0]->FieldList[c.index[0]];
      const auto& f2 = *df_[1]->FieldList[c.index[1]];
      bool differ = f1.Felttype != f2.Felttype;
      bool numbers = (f1.Felttype == core::ftInteger || f1.Felttype == core::ftFloat) &&
                     (f2.Felttype == core::ftInteger || f2.Felttype == core::ftFloat);
      if (numbers) differ = f1.FNumDecimals > 0 || f2.FNumDecimals > 0;
      if (!differ) continue;
      any = true;
      auto describe = [&](const core::TeField& f) {
        return "  " + core::Format("%s is %s field", {core::Trim(f.FName), core::FieldTypeName(f.Felttype)});
      };
      L.push_back(TwoColumns(describe(f1), describe(f2)));
    }
    if (!any) L.push_back(TwoColumns("  None", "  None"));
    L.push_back(TwoColumns("", ""));
    L.push_back(kDashLine);
  }
}

void Validator::makeKey(int which, const char* record, std::string& key) {
  key.clear();
  for (std::size_t k = 0; k < keys_[which].size(); ++k) {
    int field = keys_[which][k];
    value(which, record, field, v1_);
    if (opt_.ignoreCase) UpperInPlace(v1_);
    std::size_t pad = v1_.size() < kKeyWidth ? kKeyWidth - v1_.size() : 0;
    if (RightAlignedKey(df_[which]->FieldList[field]->Felttype)) {
      key.append(pad, ' ');
      key += v1_;
    } else {
      key += v1_;
      key.append(pad, ' ');
    }
    key += '\0';  // keeps values longer than 30 characters from running into the next key
  }
}

bool Validator::buildKeys(int which, KeyTable& table) {
  RecordSource src(*df_[which]);
  while (const char* rec = src.next()) {
    std::int32_t n = src.current();
    bool hasKey = !skip(which, rec);
    if (hasKey) makeKey(which, rec, key_);
    if (std::int32_t earlier = table.add(n, key_, hasKey)) {
      core::ErrorMsg(ui_, core::Format("Duplicate key(s) found in %s\rKey(s) in record %d are the same as record %d",
                                       {df_[which]->RecFileName, std::to_string(n), std::to_string(earlier)}) +
                              "\r\r" + kTerminates);
      return false;
    }
  }
  return true;
}

bool Validator::progress(long long position) {
  if (position % stepEvery_ != 0) return true;
  ui_.progressStep(position, "Validating duplicate data files");
  if (!ui_.cancelRequested()) return true;
  return core::WarningYesNo(ui_, "Abort validation of duplicate data files?") != core::mbYes;
}

void Validator::keyHeading(int which, const char* record, std::int32_t n) {
  auto& L = result_.lines;
  std::string head = Printf("Record key field(s): (Rec. # %d)", n);
  if (which == 0)
    L.push_back(TwoColumns(head, ""));
  else
    L.push_back(TwoColumns("", head));
  for (std::size_t k = 0; k < keys_[which].size(); ++k) {
    value(which, record, keys_[which][k], v1_);
    std::string line = Printf("%-10s = %s", keyNames_[k].c_str(), v1_.c_str());
    if (line.size() > 37) line = line.substr(0, 34) + "...";
    L.push_back(which == 0 ? TwoColumns(line, "") : TwoColumns("", line));
  }
  L.push_back(TwoColumns("", ""));
}

void Validator::comparePair(const char* r1, std::int32_t n1, const char* r2, std::int32_t n2) {
  ++result_.commonRecords;
  bool first = true;
  for (const auto& c : common_) {
    value(0, r1, c.index[0], v1_);
    value(1, r2, c.index[1], v2_);
    if (opt_.ignoreCase) {
      UpperInPlace(v1_);
      UpperInPlace(v2_);
    }
    if (v1_ == v2_) continue;
    ++result_.fieldDifferences;
    if (first) {
      first = false;
      reported_ = true;
      ++result_.recordsWithDifferences;
      if (keys_[0].empty()) {
        result_.lines.push_back(TwoColumns(Printf("Record # %d", n1), Printf("Record # %d", n2)));
        result_.lines.push_back(TwoColumns("", ""));
      } else {
        auto& L = result_.lines;
        L.push_back(TwoColumns(Printf("Record key field(s): (Rec. # %d)", n1),
                               Printf("Record key field(s): (Rec. # %d)", n2)));
        for (std::size_t k = 0; k < keys_[0].size(); ++k) {
          value(0, r1, keys_[0][k], key_);
          std::string line = Printf("%-10s = %s", keyNames_[k].c_str(), key_.c_str());
          if (line.size() > 37) line = line.substr(0, 34) + "...";
          L.push_back(TwoColumns(line, ""));
        }
        L.push_back(TwoColumns("", ""));
      }
    }
    result_.lines.push_back(TwoColumns("  " + c.name + " = " + v1_, "  " + c.name + " = " + v2_));
  }
  if (!first) result_.lines.push_back(kDashLine);
}

void Validator::missingIn2(const char* r1, std::int32_t n1) {
  if (opt_.ignoreMissingInFile2) return;
  reported_ = true;
  ++result_.missingIn2;
  if (keys_[0].empty()) {
    result_.lines.push_back(TwoColumns(Printf("Record # %d", n1), ""));
    result_.lines.push_back(TwoColumns("", ""));
  } else {
    keyHeading(0, r1, n1);
  }
  result_.lines.push_back(TwoColumns("Record not found in data file 2", "Record not found"));
  result_.lines.push_back(kDashLine);
}

void Validator::missingIn1(const char* r2, std::int32_t n2) {
  reported_ = true;
  ++result_.missingIn1;
  if (keys_[1].empty()) {
    result_.lines.push_back(TwoColumns("", Printf("Record #%d", n2)));
    result_.lines.push_back(TwoColumns("", ""));
    result_.lines.push_back(TwoColumns("  Record not found", "  Record not found in data file 1"));
  } else {
    keyHeading(1, r2, n2);
    result_.lines.push_back(TwoColumns("Record not found", "Record not found in data file 1"));
  }
  result_.lines.push_back(kDashLine);
}

void Validator::summary() {
  auto& L = result_.lines;
  if (!reported_) {
    L.push_back("");
    L.push_back("The data in the two data files are the same, given the selected options");
    L.push_back("");
  }
  auto n = [](std::int64_t v) { return static_cast<long long>(v); };
  std::int64_t checked = static_cast<std::int64_t>(common_.size()) * result_.commonRecords;
  std::string* r = &L[reserved_];
  r[0] = Printf("Records missing in data file 1:      %6lld", n(result_.missingIn1));
  r[1] = Printf("Records missing in data file 2:      %6lld", n(result_.missingIn2));
  r[3] = Printf("Number of common records found:      %6lld", n(result_.commonRecords));
  r[4] = Printf("Number of fields checked per record: %6d", static_cast<int>(common_.size()));
  r[5] = Printf("Total number of fields checked:      %6lld", n(checked));
  if (result_.commonRecords > 0)
    r[7] = Printf("%lld out of %lld records had errors (%5.2f pct.)", n(result_.recordsWithDifferences),
                  n(result_.commonRecords),
                  100.0 * static_cast<double>(result_.recordsWithDifferences) /
                      static_cast<double>(result_.commonRecords));
  if (checked > 0)
    r[8] = Printf("%lld out of %lld fields had errors (%5.2f pct.)", n(result_.fieldDifferences), n(checked),
                  100.0 * static_cast<double>(result_.fieldDifferences) / static_cast<double>(checked));
}

ValidateResult Validator::run() {
  result_.status = ValidateResult::Status::Failed;
  if (!prepareFields()) return std::move(result_);
  result_.fieldsPerRecord = static_cast<int>(common_.size());
  maximum_ = static_cast<long long>(df_[0]->NumRecords) + df_[1]->NumRecords;
  stepEvery_ = std::clamp<long long>(maximum_ / 20, 1, 5000);

  bool byKey = !keys_[0].empty();
  std::unique_ptr<KeyTable> table2;
  if (byKey) {
    KeyTable table1(df_[0]->NumRecords);
    if (!buildKeys(0, table1)) return std::move(result_);
    table2 = std::make_unique<KeyTable>(df_[1]->NumRecords);
    if (!buildKeys(1, *table2)) return std::move(result_);
  }
  writeHead();

  struct ProgressGuard {
    core::Interaction& ui;
    ~ProgressGuard() { ui.progressEnd(); }
  };
  ui_.progressBegin("Validating duplicate data files", maximum_);
  ProgressGuard guard{ui_};

  RecordSource src1(*df_[0]), src2(*df_[1]);
  if (byKey) {
    std::vector<bool> matched(static_cast<std::size_t>(df_[1]->NumRecords) + 1, false);
    while (const char* r1 = src1.next()) {
      std::int32_t n1 = src1.current();
      if (!progress(n1)) return cancel();
      if (skip(0, r1)) continue;
      makeKey(0, r1, key_);
      std::int32_t n2 = table2->find(key_);
      if (n2 == 0) {
        missingIn2(r1, n1);
        continue;
      }
      matched[static_cast<std::size_t>(n2)] = true;
      comparePair(r1, n1, src2.at(n2), n2);
    }
    while (const char* r2 = src2.next()) {
      std::int32_t n2 = src2.current();
      if (!progress(df_[0]->NumRecords + n2))
        return cancel();
      if (matched[static_cast<std::size_t>(n2)] || skip(1, r2)) continue;
      missingIn1(r2, n2);
    }
  } else {
    auto nextUsed = [&](int which, RecordSource& src) -> const char* {
      while (const char* r = src.next()) {
        if (!progress(which == 0 ? src.current() : df_[0]->NumRecords + src.current())) {
          cancelled_ = true;
          return nullptr;
        }
        if (!skip(which, r)) return r;
      }
      return nullptr;
    };
    for (;;) {
      const char* r1 = nextUsed(0, src1);
      if (cancelled_) break;
      if (!r1) break;
      const char* r2 = nextUsed(1, src2);
      if (cancelled_) break;
      if (!r2) {
        missingIn2(r1, src1.current());
        continue;
      }
      comparePair(r1, src1.current(), r2, src2.current());
    }
    while (!cancelled_) {
      const char* r2 = nextUsed(1, src2);
      if (!r2) break;
      missingIn1(r2, src2.current());
    }
    if (cancelled_) return cancel();
  }
  summary();
  result_.status = ValidateResult::Status::Done;
  return std::move(result_);
}

}  // namespace

std::unique_ptr<ValidateSession> ValidateSession::Open(core::Interaction& ui, const std::string& file1,
                                                       const std::string& file2) {
  // Both files open at once, so two places must be free.
  if (core::OpenDataFileCount() + 2 > core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
    return nullptr;
  }
  std::unique_ptr<ValidateSession> s(new ValidateSession);
  const std::string* names[2] = {&file1, &file2};
  for (int w = 0; w < 2; ++w) {
    if (!core::CheckFileCanOpen(ui, *names[w])) return nullptr;
    auto df = core::NewDataFileInfo();
    if (!df) {
      core::ErrorMsg(ui, core::Format(core::GetText(20102), {std::to_string(core::kMaxOpenDataFiles)}));
      return nullptr;
    }
    df->RecFileName = *names[w];
    df->IsReadOnly = true;
    if (!core::OpenDataFile(ui, *df)) return nullptr;
    if (df->NumRecords == 0) {
      core::ErrorMsg(ui, core::Format(core::GetText(22334), {df->RecFileName}) + "\r\r" + kTerminates);
      return nullptr;
    }
    checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, *df);
    if (!checks.ok) {
      core::ErrorMsg(ui, core::Format(core::GetText(20800), {df->ChkFileName}));
      return nullptr;
    }
    s->files_[w] = std::move(df);
  }
  return s;
}

ValidateSession::~ValidateSession() = default;

std::vector<KeyCandidate> ValidateSession::keyCandidates() const {
  std::vector<KeyCandidate> out;
  const TDatafileInfo& a = *files_[0];
  const TDatafileInfo& b = *files_[1];
  auto isKey = [](const TDatafileInfo& df, int field) {
    for (int k = 1; k <= df.IndexCount; ++k)
      if (df.IndexFields[k] == field) return true;
    return false;
  };
  for (std::size_t i = 0; i < a.FieldList.size(); ++i) {
    const auto& f = *a.FieldList[i];
    if (f.Felttype == core::ftQuestion) continue;
    int j = b.GetFieldNumber(f.FName);
    if (j < 0 || b.FieldList[j]->Felttype == core::ftQuestion) continue;
    out.push_back({core::Trim(f.FName), core::Trim(f.FVariableLabel),
                   isKey(a, static_cast<int>(i)) && isKey(b, j)});
  }
  return out;
}

ValidateResult ValidateDuplicateFiles(core::Interaction& ui, ValidateSession& session,
                                      const ValidateOptions& options) {
  Validator v(ui, session, options);
  try {
    return v.run();
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
    ValidateResult failed;
    failed.status = ValidateResult::Status::Failed;
    return failed;
  }
}

}  // namespace quendra::reports

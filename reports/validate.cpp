/*
 * Compares two data files record by record, pairing them by key fields or, without keys, by order,
 * and writes a report of what differs or is missing. A session opens both files with their check
 * files; Validator then settles the common fields, builds a key table for each file when there are
 * keys, and makes its two passes. Both passes must skip the same records, or pairs by order would
 * shift. Text buffers are shared between methods, so a view into one lasts only until its next
 * use. A CoreError thrown on the way is caught in ValidateDuplicateFiles.
 */
#include "reports/validate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>

#include "checks/apply_checks.h"
#include "core/error.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/field.h"
#include "core/rec/rec_by_number.h"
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
// Values this long or longer get no alignment mark in makeKey.
constexpr int kKeyWidth = 30;
// 78 is the width of a two-column line: 1 + 37 + 3 + 37.
const std::string kDashLine(78, '-');

bool IsPlainText(int type) { return type == core::ftText || type == core::ftUpperText; }
// Chooses the mark in makeKey: integer, float and id number keys share one mark and can pair with
// each other, but a short one does not pair with a text key.
bool RightAlignedKey(int type) {
  return type == core::ftInteger || type == core::ftFloat || type == core::ftIdNum;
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
    // The last comma among characters 11 to 70 sets the cut just after itself; with none there,
    // the line takes 10 characters, so the text still shrinks at each turn.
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
  explicit RecordSource(const TDatafileInfo& df)
      : df_(df), reader_(core::RecReader::Open(df)), byNumber_(df) {
    // Leaves the validator as an exception, which ValidateDuplicateFiles turns into a message and
    // a failed result.
    if (!reader_) throw core::CoreError(20108, core::Format(core::GetText(20108), {df.RecFileName}));
  }
  // The next record and its number, or null after the last.
  const char* next() {
    // The record count ends the walk. Repeated calls at the end keep giving null, which pairing by
    // order relies on when file 2 is the shorter one.
    if (reader_->Current() >= df_.NumRecords) return nullptr;
    return reader_->Next();
  }
  std::int32_t current() const { return reader_->Current(); }
  // Record n; valid until the next call of at().
  const char* at(std::int32_t n) { return byNumber_.at(n); }

 private:
  const TDatafileInfo& df_;
  std::unique_ptr<core::RecReader> reader_;
  core::RecordsByNumber byNumber_;
};

// The keys of all records of one file, kept in one block of text. While the
// keys come in a strict order (bytes, or length then bytes: numbers in
// order), they are unique and are found by binary search; once not, an
// open-addressing table from key to record number takes over.
class KeyTable {
 public:
  // One entry more than there are records: start_[0] stays 0, so record 1's key begins there and
  // record numbers serve directly as subscripts.
  explicit KeyTable(std::int32_t records) : records_(records), start_(static_cast<std::size_t>(records) + 1, 0) {}
  // Stores the key of record r (records come in order; a record without a key
  // stores nothing) and returns the earlier record with the same key, or 0.
  std::int32_t add(std::int32_t r, std::string_view key, bool hasKey) {
    if (hasKey) arena_.append(key);
    // Written for a record without a key too, as the next key begins here. Keys of 2, 0 and 3
    // bytes give the ends 2, 2 and 5, so record 2 reads as empty.
    start_[static_cast<std::size_t>(r)] = arena_.size();
    if (!hasKey) return 0;
    // Positions are kept rather than views because arena_ may move its text when it grows; this
    // view is made after the append.
    key = keyOf(r);
    if (ordered_) {
      if (!keyed_.empty()) {
        std::string_view previous = keyOf(keyed_.back());
        // Under a strict order a new key above the previous one lies above every earlier one, so
        // only the previous can be equal.
        if (previous == key) return keyed_.back();
        // The flags go from true to false only. Keys "9" then "10" end the byte order but keep the
        // length order, so numbers without leading zeros stay searchable.
        byBytes_ = byBytes_ && previous < key;
        byLength_ = byLength_ && ShorterOrBefore(previous, key);
        if (!byBytes_ && !byLength_) {
          // r is not in keyed_ yet: makeSlots moves the earlier keys, and insert then tests this
          // one against them.
          makeSlots();
          return insert(r, key);
        }
      }
      keyed_.push_back(r);
      return 0;
    }
    return insert(r, key);
  }
  std::int32_t find(std::string_view key) const {
    if (ordered_) {
      // The search must use an order that held for every stored key; byte order is taken while it
      // holds.
      auto before = [&](std::int32_t r, std::string_view k) {
        return byBytes_ ? keyOf(r) < k : ShorterOrBefore(keyOf(r), k);
      };
      auto it = std::lower_bound(keyed_.begin(), keyed_.end(), key, before);
      return it != keyed_.end() && keyOf(*it) == key ? *it : 0;
    }
    // The table size is a power of two, so the mask does the work of a modulo. At least half of
    // the slots are free, so probing reaches an empty slot and ends.
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      std::int32_t other = slots_[i];
      if (other == 0) return 0;
      if (keyOf(other) == key) return other;
    }
  }
  // The key stored for record r; empty when it has none (a key is never empty).
  std::string_view keyOf(std::int32_t r) const {
    // Needs r from 1 up to the last record added; a later one has no end position yet.
    std::size_t b = start_[static_cast<std::size_t>(r - 1)], e = start_[static_cast<std::size_t>(r)];
    return std::string_view(arena_).substr(b, e - b);
  }

 private:
  static bool ShorterOrBefore(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }
  // Leaves the ordered form: every key so far into the table.
  void makeSlots() {
    ordered_ = false;
    // For 100 records the size doubles from 16 to 256, the first power of two not below 200.
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(records_) * 2) size <<= 1;
    slots_.assign(size, 0);
    // These keys are known to differ, so the results of insert can be dropped.
    for (std::int32_t r : keyed_) insert(r, keyOf(r));
    keyed_.clear();
    keyed_.shrink_to_fit();
  }
  std::int32_t insert(std::int32_t r, std::string_view key) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      std::int32_t other = slots_[i];
      // Zero marks a free slot, which works because record numbers start at 1. A key already
      // present leaves the table as it is and returns its record.
      if (other == 0) {
        slots_[i] = r;
        return 0;
      }
      if (keyOf(other) == key) return other;
    }
  }

  std::int32_t records_;
  std::string arena_;
  std::vector<std::size_t> start_;  // start_[r]: end of record r's key
  // Either order may fail on its own; ordered_ ends only when both have.
  bool ordered_ = true, byBytes_ = true, byLength_ = true;
  std::vector<std::int32_t> keyed_;  // while ordered: the records with a key, in order
  std::vector<std::int32_t> slots_;
};

struct CommonField {
  int index[2];  // field-list positions in file 1 and file 2
  std::string name;
};

// Where a field's characters lie in the record bytes. A value within one line
// of the record that needs no decrypting is read there without a copy.
struct Place {
  int field = 0;
  std::uint32_t offset = 0, length = 0;
  bool inPlace = false;
};

// The cast keeps characters above 127 from turning negative and passing as blanks. Control
// characters count as blank.
inline bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// Only a to z change, so letters above 127 still differ by case when case is ignored.
inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameValue(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  if (!ignoreCase) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Record numbers with something to report, one bit each.
class RecordSet {
 public:
  // The extra word leaves room for the number `records` itself: 64 records need bit 64, in the
  // second word.
  explicit RecordSet(std::int32_t records) : bits_((static_cast<std::size_t>(records) >> 6) + 1, 0) {}
  void add(std::int32_t r) { bits_[static_cast<std::size_t>(r) >> 6] |= std::uint64_t{1} << (r & 63); }
  bool has(std::int32_t r) const { return bits_[static_cast<std::size_t>(r) >> 6] >> (r & 63) & 1; }
  // The first member above r, or 0.
  std::int32_t after(std::int32_t r) const {
    std::size_t i = static_cast<std::size_t>(r + 1) >> 6;
    if (i >= bits_.size()) return 0;
    // Clears the bits up to r in the first word looked at. after(0) starts at bit 1, and after(63)
    // at bit 0 of the second word.
    std::uint64_t word = bits_[i] & (~std::uint64_t{0} << ((r + 1) & 63));
    while (word == 0) {
      if (++i >= bits_.size()) return 0;
      word = bits_[i];
    }
    // word is not zero here, as the builtin requires; its lowest set bit gives the smallest
    // member. Bit 3 of word 1 is record 67.
    return static_cast<std::int32_t>(i * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
  }

 private:
  std::vector<std::uint64_t> bits_;
};

// Two passes: the first compares every pair and counts, remembering which
// records have something to report; the second writes the report, whose
// summary comes before the differences, reading only those records again.
class Validator {
 public:
  // The files and options are held by pointer and reference, so the session and the options must
  // outlive the validator.
  Validator(core::Interaction& ui, ValidateSession& s, const ValidateOptions& o, ReportSink& out,
            ValidateObserver* observer)
      : ui_(ui), opt_(o), out_(out), observer_(observer), df_{&s.file(0), &s.file(1)}, report_{RecordSet(s.file(0).NumRecords), RecordSet(s.file(1).NumRecords)} {}

  ValidateResult run();

 private:
  bool prepareFields();
  Place placeOf(int which, int field) const;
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
  // The trimmed value at `p`, in the record itself or (copied) in `buffer`.
  std::string_view view(int which, const Place& p, const char* record, std::string& buffer) {
    // The result points into `buffer` or into `record`, so it ends with the next change of either;
    // two values compared with each other need two buffers.
    if (!p.inPlace) {
      value(which, record, p.field, buffer);
      return buffer;
    }
    const char* b = record + p.offset;
    const char* e = b + p.length;
    while (b < e && Blank(*b)) ++b;
    while (e > b && Blank(e[-1])) --e;
    return std::string_view(b, static_cast<std::size_t>(e - b));
  }
  // Key building and both passes ask this same test, which keeps ignored records out of the pairs
  // everywhere alike.
  bool skip(int which, const char* record) const {
    return opt_.ignoreDeleted && RecordDeleted(*df_[which], record);
  }
  bool comparePairs();
  void countPair(const char* r1, std::int32_t n1, const char* r2);
  void writeReport();
  void writePair(const char* r1, std::int32_t n1, const char* r2, std::int32_t n2);
  void keyHeading(int which, const char* record, std::int32_t n);
  void writeMissingIn2(const char* r1, std::int32_t n1);
  void writeMissingIn1(const char* r2, std::int32_t n2);
  bool progress(long long position);
  bool keepWriting();
  void emit(std::string_view text) { out_.line(text); }
  // " left | right", each column padded to 37 characters (never cut).
  void emitColumns(std::string_view left, std::string_view right);
  void emitKeyLine(std::size_t k, std::string_view value, bool leftColumn);
  void emitRecordHeads(const char* format1, std::int32_t n1, const char* format2, std::int32_t n2);
  // A fresh result, so counts from an unfinished run do not reach the caller.
  ValidateResult cancel() {
    ValidateResult r;
    r.status = ValidateResult::Status::Cancelled;
    return r;
  }

  core::Interaction& ui_;
  const ValidateOptions& opt_;
  ReportSink& out_;
  ValidateObserver* observer_;
  TDatafileInfo* df_[2];
  std::vector<FieldSlice> slices_[2];
  std::vector<CommonField> common_;
  std::vector<Place> places_[2];   // of the common fields
  // Entry k of both lists, of keyPlaces_ and of keyNames_ belongs to the same key.
  std::vector<int> keys_[2];  // field-list positions of the key fields
  std::vector<Place> keyPlaces_[2];
  std::vector<std::string> keyNames_;
  std::unique_ptr<KeyTable> tables_[2];
  RecordSet report_[2];  // records of each file with something to report
  // v1_ and v2_ hold the two values under comparison, key_ a record's key or one key value, left_
  // and right_ the column texts, and line_ the finished line. Mixing them up would overwrite text
  // that a view still points to.
  std::string v1_, v2_, key_, line_, left_, right_, keyText_;
  // The key fields' values of `record` joined by ", ", for the observer.
  std::string_view keyText(int which, const char* record) {
    keyText_.clear();
    for (std::size_t k = 0; k < keys_[which].size(); ++k) {
      if (k) keyText_ += ", ";
      keyText_ += view(which, keyPlaces_[which][k], record, key_);
    }
    return keyText_;
  }
  ValidateResult result_;
  bool reported_ = false;
  bool cancelled_ = false;
  bool sameLayout_ = false;  // every common field at the same place in both records, read there
  long long maximum_ = 0, stepEvery_ = 1, written_ = 0;
};

Place Validator::placeOf(int which, int field) const {
  const TDatafileInfo& df = *df_[which];
  const FieldSlice& s = slices_[which][static_cast<std::size_t>(field)];
  Place p;
  p.field = field;
  p.length = s.length;
  // Each full data line before the value adds 3 bytes in the record. With lines of L characters,
  // start L + 5 lies at offset L + 8.
  p.offset = s.start + 3 * (s.start / core::kRecLineLength);
  // The first and last character must share a line; length 0 is tested first because start +
  // length - 1 would then point before the field.
  bool oneLine = s.length == 0 || s.start / core::kRecLineLength == (s.start + s.length - 1) / core::kRecLineLength;
  bool decrypt = df.FieldList[static_cast<std::size_t>(field)]->Felttype == core::ftCrypt && !df.Key.empty();
  p.inPlace = oneLine && !decrypt;
  return p;
}

bool Validator::prepareFields() {
  // placeOf reads slices_, so they must be filled first.
  for (int w = 0; w < 2; ++w) slices_[w] = FieldSlices(*df_[w]);
  const TDatafileInfo& a = *df_[0];
  const TDatafileInfo& b = *df_[1];
  for (std::size_t i = 0; i < a.FieldList.size(); ++i) {
    const auto& f = *a.FieldList[i];
    if (f.Felttype == core::ftQuestion) continue;
    int j = b.GetFieldNumber(f.FName);
    if (j < 0 || b.FieldList[j]->Felttype == core::ftQuestion) continue;
    // A text field is left out only when it is plain text in both files.
    if (opt_.ignoreText && IsPlainText(f.Felttype) && IsPlainText(b.FieldList[j]->Felttype))
      continue;
    common_.push_back({{static_cast<int>(i), j}, core::Trim(f.FName)});
  }
  if (opt_.keyFields.size() > static_cast<std::size_t>(kMaxValidateKeys)) {
    core::ErrorMsg(ui_, core::Format("A maximum of %d can be selected.",
                                     {std::to_string(kMaxValidateKeys)}));
    return false;
  }
  // Key fields need not be among the compared fields: a text key stays usable while text fields
  // are ignored.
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
  for (int w = 0; w < 2; ++w) {
    for (const auto& c : common_) places_[w].push_back(placeOf(w, c.index[w]));
    for (int k : keys_[w]) keyPlaces_[w].push_back(placeOf(w, k));
  }
  // With the same length and layout, countPair can try one memcmp on the whole record first. The
  // test for 3 keeps the length it passes, RecLength - 3, from going below zero.
  sameLayout_ = a.RecLength == b.RecLength && a.RecLength >= 3;
  for (std::size_t c = 0; c < common_.size(); ++c) {
    const Place& p = places_[0][c];
    const Place& q = places_[1][c];
    sameLayout_ = sameLayout_ && p.inPlace && q.inPlace && p.offset == q.offset && p.length == q.length;
  }
  return true;
}

void Validator::writeHead() {
  std::vector<std::string> L;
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

  // The summary: ten lines, some of them empty.
  std::string r[10];
  auto n = [](std::int64_t v) { return static_cast<long long>(v); };
  // The product is taken in 64 bits: 2000 fields in 2 million records make 4000 million, past a
  // 32-bit int.
  std::int64_t checked = static_cast<std::int64_t>(common_.size()) * result_.commonRecords;
  r[0] = Printf("Records missing in data file 1:      %6lld", n(result_.missingIn1));
  r[1] = Printf("Records missing in data file 2:      %6lld", n(result_.missingIn2));
  r[3] = Printf("Number of common records found:      %6lld", n(result_.commonRecords));
  r[4] = Printf("Number of fields checked per record: %6d", static_cast<int>(common_.size()));
  r[5] = Printf("Total number of fields checked:      %6lld", n(checked));
  // This test and the next keep the percentages from dividing by zero; the line then stays empty.
  // 5 of 200 records end the line in "( 2.50 pct.)".
  if (result_.commonRecords > 0)
    r[7] = Printf("%lld out of %lld records had errors (%5.2f pct.)", n(result_.recordsWithDifferences),
                  n(result_.commonRecords),
                  100.0 * static_cast<double>(result_.recordsWithDifferences) /
                      static_cast<double>(result_.commonRecords));
  if (checked > 0)
    r[8] = Printf("%lld out of %lld fields had errors (%5.2f pct.)", n(result_.fieldDifferences), n(checked),
                  100.0 * static_cast<double>(result_.fieldDifferences) / static_cast<double>(checked));
  for (auto& line : r) L.push_back(std::move(line));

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
  for (const auto& line : L) emit(line);
}

// The key of a record for pairing: each key field's trimmed value (upper-cased
// when case is ignored), ended by a zero byte. A value shorter than 30
// characters starts with a mark of its field's alignment: such keys were once
// padded to 30 characters on the left or right, and a number key must still
// not pair with the same digits in a text key.
void Validator::makeKey(int which, const char* record, std::string& key) {
  key.clear();
  for (std::size_t k = 0; k < keys_[which].size(); ++k) {
    // v1_ is the buffer here because buildKeys passes key_ as `key`, which must not change while
    // the value is read.
    std::string_view v = view(which, keyPlaces_[which][k], record, v1_);
    // A blank value gets no mark, so blanks pair whatever the types of the two key fields.
    if (!v.empty() && v.size() < static_cast<std::size_t>(kKeyWidth))
      key += RightAlignedKey(df_[which]->FieldList[keys_[which][k]]->Felttype) ? '\x02' : '\x01';
    std::size_t from = key.size();
    key += v;
    if (opt_.ignoreCase)
      for (std::size_t i = from; i < key.size(); ++i) key[i] = Upper(key[i]);
    // The zero byte keeps "ab" and "c" apart from "a" and "bc". It also makes the key non-empty
    // when its values are blank, as comparePairs takes an empty key to mean an ignored record.
    key += '\0';
  }
}

bool Validator::buildKeys(int which, KeyTable& table) {
  RecordSource src(*df_[which]);
  while (const char* rec = src.next()) {
    std::int32_t n = src.current();
    bool hasKey = !skip(which, rec);
    if (hasKey) makeKey(which, rec, key_);
    // Ignored records are added too, since the table must see each number in turn; key_ then holds
    // an older key, which add does not read. A repeated key ends the validation because a record
    // could have two partners.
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
  // True means go on, so declining the question continues the work.
  return core::WarningYesNo(ui_, "Abort validation of duplicate data files?") != core::mbYes;
}

bool Validator::keepWriting() {
  // Counts reported records, not positions. The progress display has ended by now, so only the
  // cancel request is looked at.
  if (++written_ % stepEvery_ != 0 || !ui_.cancelRequested()) return true;
  return core::WarningYesNo(ui_, "Abort validation of duplicate data files?") != core::mbYes;
}

void Validator::countPair(const char* r1, std::int32_t n1, const char* r2) {
  ++result_.commonRecords;
  // Records alike up to their deletion mark have no differences.
  if (sameLayout_ && std::memcmp(r1, r2, df_[0]->RecLength - 3) == 0) return;
  std::int64_t differences = 0;
  // Unequal bytes alone prove nothing, as excluded fields or blanks around a value may differ, so
  // the trimmed values decide.
  for (std::size_t c = 0; c < common_.size(); ++c)
    if (!SameValue(view(0, places_[0][c], r1, v1_), view(1, places_[1][c], r2, v2_), opt_.ignoreCase)) {
      ++differences;
      if (observer_) observer_->differs(n1, c);
    }
  if (differences == 0) return;
  ++result_.recordsWithDifferences;
  result_.fieldDifferences += differences;
  reported_ = true;
  // Only file 1's number is marked; the second pass finds the partner again by key or by order.
  report_[0].add(n1);
}

// The first pass: pairs the records, counts, and marks what the report shows.
bool Validator::comparePairs() {
  RecordSource src1(*df_[0]), src2(*df_[1]);
  if (!keys_[0].empty()) {
    // One more than the records, so that numbers from 1 up serve as subscripts.
    std::vector<bool> matched(static_cast<std::size_t>(df_[1]->NumRecords) + 1, false);
    // The partner of the last record; 0 when there was none, and the next record then needs a
    // search.
    std::int32_t n2 = 0;
    while (const char* r1 = src1.next()) {
      std::int32_t n1 = src1.current();
      if (!progress(n1)) return false;
      if (skip(0, r1)) continue;
      // Files keyed in the same order pair each record with the one after the last partner.
      std::string_view key = tables_[0]->keyOf(n1);
      // After partner 7, record 8 is tried first, and only a mismatch costs a search. The bounds
      // tests come first because keyOf must not be asked past the last record.
      if (n2 == 0 || n2 >= df_[1]->NumRecords || tables_[1]->keyOf(n2 + 1) != key)
        n2 = tables_[1]->find(key);
      else
        ++n2;
      if (n2 == 0) {
        if (opt_.ignoreMissingInFile2) continue;
        ++result_.missingIn2;
        reported_ = true;
        report_[0].add(n1);
        continue;
      }
      matched[static_cast<std::size_t>(n2)] = true;
      countPair(r1, n1, src2.at(n2));
    }
    // A record of file 2 that is not ignored has a key.
    for (n2 = 1; n2 <= df_[1]->NumRecords; ++n2) {
      if (!progress(df_[0]->NumRecords + n2)) return false;
      if (matched[static_cast<std::size_t>(n2)] || tables_[1]->keyOf(n2).empty()) continue;
      ++result_.missingIn1;
      reported_ = true;
      report_[1].add(n2);
    }
    return true;
  }
  // Null means the end of the file or a cancel; cancelled_ tells the two apart, so it is tested
  // after the calls.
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
    // File 1 is read first: when it ends, no record of file 2 has been taken for this turn, and
    // the loop below counts the rest of file 2 in full.
    const char* r1 = nextUsed(0, src1);
    if (cancelled_ || !r1) break;
    const char* r2 = nextUsed(1, src2);
    if (cancelled_) break;
    if (!r2) {
      if (opt_.ignoreMissingInFile2) continue;
      ++result_.missingIn2;
      reported_ = true;
      report_[0].add(src1.current());
      continue;
    }
    countPair(r1, src1.current(), r2);
  }
  while (!cancelled_) {
    const char* r2 = nextUsed(1, src2);
    if (!r2) break;
    ++result_.missingIn1;
    reported_ = true;
    report_[1].add(src2.current());
  }
  return !cancelled_;
}

void Validator::emitColumns(std::string_view left, std::string_view right) {
  // line_ is overwritten here, so neither argument may point into it.
  line_.assign(1, ' ');
  line_ += left;
  if (left.size() < 37) line_.append(37 - left.size(), ' ');
  line_ += " | ";
  line_ += right;
  if (right.size() < 37) line_.append(37 - right.size(), ' ');
  emit(line_);
}

// "KEY        = value", cut to 37 characters, in one column.
void Validator::emitKeyLine(std::size_t k, std::string_view value, bool leftColumn) {
  left_ = keyNames_[k];
  if (left_.size() < 10) left_.append(10 - left_.size(), ' ');
  left_ += " = ";
  left_ += value;
  // 34 characters and three dots make 37, the column width, so the separator stays in place.
  if (left_.size() > 37) {
    left_.resize(34);
    left_ += "...";
  }
  if (leftColumn)
    emitColumns(left_, "");
  else
    emitColumns("", left_);
}

// A null format leaves its column blank; a given one must take a single int.
void Validator::emitRecordHeads(const char* format1, std::int32_t n1, const char* format2, std::int32_t n2) {
  char a[64] = "", b[64] = "";
  if (format1) std::snprintf(a, sizeof a, format1, n1);
  if (format2) std::snprintf(b, sizeof b, format2, n2);
  emitColumns(a, b);
}

void Validator::keyHeading(int which, const char* record, std::int32_t n) {
  if (which == 0)
    emitRecordHeads("Record key field(s): (Rec. # %d)", n, nullptr, 0);
  else
    emitRecordHeads(nullptr, 0, "Record key field(s): (Rec. # %d)", n);
  for (std::size_t k = 0; k < keys_[which].size(); ++k)
    emitKeyLine(k, view(which, keyPlaces_[which][k], record, key_), which == 0);
  emitColumns("", "");
}

void Validator::writePair(const char* r1, std::int32_t n1, const char* r2, std::int32_t n2) {
  bool first = true;
  for (std::size_t c = 0; c < common_.size(); ++c) {
    std::string_view a = view(0, places_[0][c], r1, v1_);
    std::string_view b = view(1, places_[1][c], r2, v2_);
    if (SameValue(a, b, opt_.ignoreCase)) continue;
    // The heading waits for the first difference, so a pair without one writes nothing.
    if (first) {
      first = false;
      if (keys_[0].empty()) {
        emitRecordHeads("Record # %d", n1, "Record # %d", n2);
        emitColumns("", "");
      } else {
        // The key lines fill left_ and key_, while a and b lie in the records or in v1_ and v2_,
        // so they survive the heading.
        emitRecordHeads("Record key field(s): (Rec. # %d)", n1, "Record key field(s): (Rec. # %d)", n2);
        for (std::size_t k = 0; k < keys_[0].size(); ++k)
          emitKeyLine(k, view(0, keyPlaces_[0][k], r1, key_), true);
        emitColumns("", "");
      }
    }
    const std::string& name = common_[c].name;
    for (auto [text, value] : {std::pair<std::string*, std::string_view>{&left_, a}, {&right_, b}}) {
      *text = "  ";
      *text += name;
      *text += " = ";
      // Upper-casing starts after the name, so the value is shown in the form in which it was
      // compared.
      std::size_t from = text->size();
      *text += value;
      if (opt_.ignoreCase)
        for (std::size_t i = from; i < text->size(); ++i) (*text)[i] = Upper((*text)[i]);
    }
    emitColumns(left_, right_);
    if (observer_) {
      // keyText works in key_ and keyText_, which leaves the column texts whole for the slices
      // below.
      const std::string_view key = keyText(0, r1);
      // Two blanks, the name and " = ": for "AGE" the value starts at 8.
      const std::size_t cut = 2 + name.size() + 3;
      observer_->difference(n1, n2, key, c, std::string_view(left_).substr(cut), std::string_view(right_).substr(cut));
    }
  }
  if (!first) emit(kDashLine);
}

void Validator::writeMissingIn2(const char* r1, std::int32_t n1) {
  if (keys_[0].empty()) {
    emitRecordHeads("Record # %d", n1, nullptr, 0);
    emitColumns("", "");
  } else {
    keyHeading(0, r1, n1);
  }
  emitColumns("Record not found in data file 2", "Record not found");
  emit(kDashLine);
  if (observer_) observer_->unpaired(1, n1, keyText(0, r1));
}

void Validator::writeMissingIn1(const char* r2, std::int32_t n2) {
  if (keys_[1].empty()) {
    emitRecordHeads(nullptr, 0, "Record #%d", n2);
    emitColumns("", "");
    emitColumns("  Record not found", "  Record not found in data file 1");
  } else {
    keyHeading(1, r2, n2);
    emitColumns("Record not found", "Record not found in data file 1");
  }
  emit(kDashLine);
  if (observer_) observer_->unpaired(2, n2, keyText(1, r2));
}

// The second pass: the records marked in the first, in the same order.
void Validator::writeReport() {
  writeHead();
  RecordSource src1(*df_[0]), src2(*df_[1]);
  if (!keys_[0].empty()) {
    for (std::int32_t n1 = report_[0].after(0); n1 != 0; n1 = report_[0].after(n1)) {
      if (!keepWriting()) {
        cancelled_ = true;
        return;
      }
      const char* r1 = src1.at(n1);
      // The tables of the first pass still stand, so the same key gives the same partner, and 0
      // again means a missing record.
      std::int32_t n2 = tables_[1]->find(tables_[0]->keyOf(n1));
      if (n2 == 0)
        writeMissingIn2(r1, n1);
      else
        writePair(r1, n1, src2.at(n2), n2);
    }
    for (std::int32_t n2 = report_[1].after(0); n2 != 0; n2 = report_[1].after(n2)) {
      if (!keepWriting()) {
        cancelled_ = true;
        return;
      }
      writeMissingIn1(src2.at(n2), n2);
    }
  } else {
    // Pairs by order: both files walked again, only marked records looked at.
    auto nextUsed = [&](int which, RecordSource& src) -> const char* {
      while (const char* r = src.next())
        if (!skip(which, r)) return r;
      return nullptr;
    };
    for (;;) {
      const char* r1 = nextUsed(0, src1);
      if (!r1) break;
      // Read before the mark is tested: leaving it out for unmarked records would put file 2 out
      // of step.
      const char* r2 = nextUsed(1, src2);
      std::int32_t n1 = src1.current();
      if (!report_[0].has(n1)) continue;
      if (!keepWriting()) {
        cancelled_ = true;
        return;
      }
      if (!r2)
        writeMissingIn2(r1, n1);
      else
        writePair(r1, n1, r2, src2.current());
    }
    // No mark needs testing here: the first pass marked each used record left over in file 2.
    while (const char* r2 = nextUsed(1, src2)) {
      if (!keepWriting()) {
        cancelled_ = true;
        return;
      }
      writeMissingIn1(r2, src2.current());
    }
  }
  // Records missing in file 2 do not set reported_ when they are ignored, so this text can follow
  // a summary with unequal record totals.
  if (!reported_) {
    emit("");
    emit("The data in the two data files are the same, given the selected options");
    emit("");
  }
}

ValidateResult Validator::run() {
  // Failed is the status until the end, so the early returns need not set it.
  result_.status = ValidateResult::Status::Failed;
  if (!prepareFields()) return std::move(result_);
  result_.fieldsPerRecord = static_cast<int>(common_.size());
  if (observer_) {
    std::vector<std::string> names;
    for (const auto& c : common_) names.push_back(c.name);
    observer_->fields(names, keyNames_);
  }
  // The cast makes the sum 64-bit, so two large record counts cannot overflow it.
  maximum_ = static_cast<long long>(df_[0]->NumRecords) + df_[1]->NumRecords;
  // 1000 records in all give a step every 50; 10 would give 0, which the lower limit lifts to 1,
  // since progress takes a remainder by it.
  stepEvery_ = std::clamp<long long>(maximum_ / 20, 1, 5000);

  // Both tables must be complete before pairing; a duplicate key in either file ends the run here,
  // before the progress display begins.
  if (!keys_[0].empty()) {
    for (int w = 0; w < 2; ++w) {
      tables_[w] = std::make_unique<KeyTable>(df_[w]->NumRecords);
      if (!buildKeys(w, *tables_[w])) return std::move(result_);
    }
  }

  // Ends the display on each way out of the block, cancel and exception included.
  struct ProgressGuard {
    core::Interaction& ui;
    ~ProgressGuard() { ui.progressEnd(); }
  };
  {
    ui_.progressBegin("Validating duplicate data files", maximum_);
    ProgressGuard guard{ui_};
    if (!comparePairs()) return cancel();
  }
  if (observer_) observer_->counted(result_);
  writeReport();
  if (cancelled_) return cancel();
  result_.status = ValidateResult::Status::Done;
  return std::move(result_);
}

}  // namespace

// Gives null at the first file that cannot be used. The session owns the files opened so far, so
// dropping it drops them too.
std::unique_ptr<ValidateSession> ValidateSession::Open(core::Interaction& ui, const std::string& file1,
                                                       const std::string& file2) {
  // Both files open at once, so two places must be free.
  if (core::OpenDataFileCount() + 2 > core::kMaxOpenDataFiles) {
    core::ErrorMsg(ui, core::TooManyDataFilesMessage());
    return nullptr;
  }
  std::unique_ptr<ValidateSession> s(new ValidateSession);
  const std::string* names[2] = {&file1, &file2};
  for (int w = 0; w < 2; ++w) {
    if (!core::CheckFileCanOpen(ui, *names[w])) return nullptr;
    auto df = core::NewDataFileInfo();
    if (!df) {
      core::ErrorMsg(ui, core::TooManyDataFilesMessage());
      return nullptr;
    }
    df->RecFileName = *names[w];
    df->IsReadOnly = true;
    if (!core::OpenDataFile(ui, *df)) return nullptr;
    // An empty file is refused, so a validation starts with records on both sides.
    if (df->NumRecords == 0) {
      core::ErrorMsg(ui, core::Format(core::GetText(22334), {df->RecFileName}) + "\r\r" + kTerminates);
      return nullptr;
    }
    checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, *df);
    // A check file with errors ends the session, unlike in the structure listing, which goes on
    // without the check columns.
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
    // The flag is true only when the field is an index key in both files.
    out.push_back({core::Trim(f.FName), core::Trim(f.FVariableLabel),
                   isKey(a, static_cast<int>(i)) && isKey(b, j)});
  }
  return out;
}

ValidateResult ValidateDuplicateFiles(core::Interaction& ui, ValidateSession& session,
                                      const ValidateOptions& options, ReportSink& report,
                                      ValidateObserver* observer) {
  Validator v(ui, session, options, report, observer);
  // Only CoreError becomes a failed result; other exceptions pass through. Lines already sent to
  // `report` stay there.
  try {
    return v.run();
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
    ValidateResult failed;
    failed.status = ValidateResult::Status::Failed;
    return failed;
  }
}

ValidateResult ValidateDuplicateFiles(core::Interaction& ui, ValidateSession& session,
                                      const ValidateOptions& options) {
  ReportLines report;
  ValidateResult r = ValidateDuplicateFiles(ui, session, options, report);
  // Lines of a cancelled or failed run are dropped with the local sink.
  if (r.status == ValidateResult::Status::Done) r.lines = std::move(report.lines);
  return r;
}

}  // namespace quendra::reports

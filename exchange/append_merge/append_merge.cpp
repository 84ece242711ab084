// Append and merge: see append_merge.h.

#include "exchange/append_merge/append_merge.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string_view>

#include "checks/apply_checks.h"
#include "checks/check_writer.h"
#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/rec/datafile.h"
#include "core/rec/field_places.h"
#include "core/rec/notes.h"
#include "core/rec/rec_by_number.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"

namespace quendra::exchange {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxKeyFields = 3;
// Each key field takes exactly 30 bytes of a key, so a merge on two fields compares blocks of 60
// bytes. A longer value counts with its first 30 bytes.
constexpr std::size_t kKeyWidth = 30;
// This limit covers the whole number as written, with its integer digits, the decimal point and
// the decimals.
constexpr int kMaxFloatLength = 14;
constexpr int kMaxLine = 999;

// Field names are compared without regard to case or outer blanks, so " age" and "AGE" name the
// same field.
std::string NameKey(const std::string& name) { return core::UpperCase(core::Trim(name)); }

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  return fs::path(path).replace_extension(ext).string();
}

// Three tests, from cheap to thorough: the names as typed, the names made canonical, and the file
// system's own answer. The last one catches two names that lead to one file through a link. Case
// is ignored in the first two, so names that differ only in case count as the same file.
bool SameFile(const std::string& x, const std::string& y) {
  if (core::UpperCase(x) == core::UpperCase(y)) return true;
  std::error_code ec;
  if (core::UpperCase(fs::weakly_canonical(x, ec).string()) == core::UpperCase(fs::weakly_canonical(y, ec).string()))
    return true;
  return fs::equivalent(x, y, ec);
}

// There are two ways to fail here. A data file that does not open gives null, and Run then returns
// its result unfinished; a check file with errors ends the run through Fail. The read-only mark
// must be set before OpenDataFile is called.
std::unique_ptr<core::TDatafileInfo> OpenInput(core::Interaction& ui, const std::string& path) {
  auto df = core::NewDataFileInfo();
  if (!df) Fail("Memory error: the datafiles can not be opened");
  df->RecFileName = path;
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return nullptr;
  const checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, *df);
  if (!checks.ok) Fail(core::Format("The check file %s contains errors and cannot be applied.", {df->ChkFileName}));
  return df;
}

// Where a field of C takes its values from (positions in A's or B's field list).
struct Source {
  // A value of -1 means that the file has no such field. A common field has both positions set,
  // while a question line of A has only `a`.
  int a = -1;
  int b = -1;
};

// Digits left of the decimal point. A field 8 wide with 2 decimals has 8 - 2 - 1 = 5 of them;
// without decimals there is no point to subtract and the full width counts.
int IntegerPart(const core::TeField& f) {
  return f.FNumDecimals > 0 ? f.FLength - f.FNumDecimals - 1 : f.FLength;
}

// Takes over the definition and the place on the form, but not the field's current value. The
// label set is still the one owned by the input file at this point; CarryLabels later replaces it
// with a set that belongs to C.
std::unique_ptr<core::TeField> CopyField(const core::TeField& from) {
  auto f = std::make_unique<core::TeField>();
  f->FName = from.FName;
  f->FVariableLabel = from.FVariableLabel;
  f->Felttype = from.Felttype;
  f->FLength = from.FLength;
  f->FCryptEntryLength = from.FCryptEntryLength;
  f->FNumDecimals = from.FNumDecimals;
  f->FQuestion = from.FQuestion;
  f->FOriginalQuest = from.FQuestion.substr(0, core::kMaxQuestionLength);
  f->FQuestX = from.FQuestX;
  f->FQuestY = from.FQuestY;
  f->FFieldX = from.FFieldX;
  f->FFieldY = from.FFieldY;
  f->FValueLabel = from.FValueLabel;
  f->FValueLabelRec = from.FValueLabelRec;
  f->FShowLegalPickList = from.FShowLegalPickList;
  return f;
}

// A number written with `length` and `decimals`, right-aligned; the text
// trimmed as it stands when it is no number.
std::string FormatFloat(const std::string& value, int length, int decimals) {
  // "3.5" with length 6 and 2 decimals becomes "  3.50". The length is a minimum: 12345.678 with
  // the same settings gives the 8 characters "12345.68", so a caller that needs a fixed width must
  // check the size itself. An empty value stays empty and does not turn into zero.
  std::string t = core::Trim(value);
  if (t.empty()) return t;
  double x = 0;
  try {
    x = core::TextToFloat(t);
  } catch (const core::CoreError&) {
    return t;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", length, decimals, x);
  return buf;
}

// A date of `fromType` written in the order of `toType`; the text as it
// stands when it is no date of `fromType`.
std::string ConvertDate(const std::string& value, int fromType, int toType) {
  std::string text = core::Trim(value);
  double day = 0;
  if (text.empty() || !core::ReadDateDay(text, fromType, day)) return text;
  return core::DateValueToText(toType, day);
}

using core::FieldPlace;
using core::FieldValue;

bool Digits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// A whole number as the record writer leaves it: no plus sign, no leading zeros.
bool PlainWholeNumber(std::string_view t) {
  // "12" and "-5" pass; "+5", "007", "-0" and a lone "-" do not. WriteFast copies a value that
  // passes as it stands and leaves the others to the general path.
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  if (!Digits(t) || (t[0] == '0' && t.size() > 1)) return false;
  return !(negative && t == "0");
}

// A number as "%*.*f" writes it with `decimals`, of at most 15 digits, so
// reading and writing it again changes nothing (negative zero excluded).
bool PlainDecimal(std::string_view t, int decimals) {
  // With 2 decimals "-0.50" passes, while "-0.00", ".50", "1.5" and "01.50" fail. The limit of 15
  // digits is what a double holds without loss, so a longer number could come out changed on the
  // general path and must not be copied here.
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  std::string_view whole = t, fraction;
  if (decimals > 0) {
    const std::size_t mark = t.find('.');
    if (mark == std::string_view::npos) return false;
    whole = t.substr(0, mark);
    fraction = t.substr(mark + 1);
    if (fraction.size() != static_cast<std::size_t>(decimals) || !Digits(fraction)) return false;
  }
  if (!Digits(whole) || (whole[0] == '0' && whole.size() > 1)) return false;
  if (whole.size() + fraction.size() > 15) return false;
  if (negative && whole == "0" && fraction.find_first_not_of('0') == std::string_view::npos) return false;
  return true;
}

// Keys of fixed width, one block per file (record r at (r - 1) * length). While
// the keys come in rising byte order they are unique and found by binary
// search; once not, an open-addressing table takes over.
class FixedKeyIndex {
 public:
  // The index keeps a reference to the key block and not a copy. BuildKeys can therefore fill the
  // vector after the index is made, but the vector must outlive the index and its keys must not
  // change once added.
  FixedKeyIndex(const std::vector<char>& keys, std::size_t length, std::int32_t records)
      : keys_(keys), length_(length), records_(records) {}
  // Adds record r (records in rising order); returns an earlier record with
  // the same key, or 0.
  std::int32_t add(std::int32_t r) {
    const std::string_view key = keyOf(r);
    if (ordered_) {
      // Strictly rising keys need no search for duplicates, because a key greater than the last
      // one is greater than all before it. An equal key is a duplicate of the last one, and a
      // smaller key ends the ordered phase for good.
      if (keyed_.empty() || keyOf(keyed_.back()) < key) {
        keyed_.push_back(r);
        return 0;
      }
      if (keyOf(keyed_.back()) == key) return keyed_.back();
      ordered_ = false;
      // The size is a power of two so that `size - 1` works as a mask, and at least twice the
      // number of records: 10 records give 32 slots. The table is thus never full, and each probe
      // loop is sure to meet an empty slot and end.
      std::size_t size = 16;
      while (size < static_cast<std::size_t>(records_) * 2) size <<= 1;
      slots_.assign(size, 0);
      for (std::int32_t k : keyed_) insert(k);
      // Swapping with an empty vector gives the memory back, which clear() would not do. The list
      // is not used again once the table exists.
      std::vector<std::int32_t>().swap(keyed_);
    }
    return insert(r);
  }
  std::int32_t find(std::string_view key) const {
    if (ordered_) {
      // The comparison looks up the key behind each record number, so the search works on the list
      // of numbers without a second copy of the keys. Records that were never added, such as
      // deleted ones, cannot be found.
      auto it = std::lower_bound(keyed_.begin(), keyed_.end(), key,
                                 [&](std::int32_t r, std::string_view k) { return keyOf(r) < k; });
      return it != keyed_.end() && keyOf(*it) == key ? *it : 0;
    }
    const std::size_t mask = slots_.size() - 1;
    // Probing starts at the slot of the hash and goes on to the next one, wrapping round at the
    // end. An empty slot proves that the key is absent, which holds because slots are never
    // emptied again.
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) return 0;
      if (keyOf(slots_[i]) == key) return slots_[i];
    }
  }
  // Record numbers start at 1. With keys of 60 bytes, record 3 begins at byte 120. Record 0 means
  // "none" in this class and must not be passed in.
  std::string_view keyOf(std::int32_t r) const {
    return {keys_.data() + static_cast<std::size_t>(r - 1) * length_, length_};
  }

 private:
  // Stores r in the first free slot of its probe path and returns 0, or leaves the table unchanged
  // and returns the record that holds the same key. It follows the same path as find(), and the
  // two must stay alike.
  std::int32_t insert(std::int32_t r) {
    const std::string_view key = keyOf(r);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == 0) {
        slots_[i] = r;
        return 0;
      }
      if (keyOf(slots_[i]) == key) return slots_[i];
    }
  }
  const std::vector<char>& keys_;
  std::size_t length_;
  std::int32_t records_;
  bool ordered_ = true;
  std::vector<std::int32_t> keyed_;
  std::vector<std::int32_t> slots_;
};

class AppendMergeRun {
 public:
  // The request is kept by reference and must live until Run has returned.
  AppendMergeRun(core::Interaction& ui, const AppendMergeRequest& request) : ui_(ui), r_(request) {}
  AppendMergeResult Run();

 private:
  void Validate();
  void CheckCompatible();
  void BuildFields();
  void CarryLabels();
  void BuildKeys(core::TDatafileInfo& df, const std::vector<int>& keyFields, std::vector<char>& keys,
                 std::vector<bool>& deleted, FixedKeyIndex& index);
  // Where a field of C takes its value in a merged record: nothing, A's or B's field.
  struct Take {
    int from = 0;       // 0 none (empty), 1 A, 2 B
    int field = -1;     // in that file's field list
    bool fast = false;  // the value goes in as read: same type, width and decimals, no encryption
  };
  std::vector<Take> PlanTakes(bool partner, bool onlyInB) const;
  // Writes the record of C that `takes` make from A's record `ra` and B's
  // `rb` straight from their bytes; false (nothing written) when a value
  // needs the general rules.
  bool WriteFast(const std::vector<Take>& takes, const char* ra, const char* rb, core::RecWriter& out);
  std::string_view KeyOf(const std::vector<char>& keys, std::int32_t record) const {
    return {keys.data() + static_cast<std::size_t>(record - 1) * keyLength_, keyLength_};
  }
  void DoAppend(core::RecWriter& out);
  void DoMerge(core::RecWriter& out);
  void Carry(const core::TeField& from, core::TeField& c);
  bool Cancelled(const char* question);
  const char* Terminates() const { return r_.merge ? "Merge terminates" : "Append terminates"; }

  core::Interaction& ui_;
  const AppendMergeRequest& r_;
  std::unique_ptr<core::TDatafileInfo> a_, b_, c_;
  std::vector<Source> sources_;  // parallel to C's field list
  std::vector<bool> treatAsB_;   // merge: C field filled from B
  std::vector<bool> isKey_;
  std::vector<int> keysA_, keysB_;
  // Set in DoMerge before the key blocks and indexes are made, as their sizes and offsets depend
  // on it.
  std::size_t keyLength_ = 0;
  std::int32_t written_ = 0;
  std::int32_t deletedCarried_ = 0;  // append: records written with their deletion mark
  std::int32_t deletedLeftOut_ = 0;  // merge: deleted records of A and B
  // merge: by field, the values that could not stand in C's field
  std::map<std::string, std::int32_t> unfit_;
  // True while a cancel request may still raise the question; see Cancelled.
  bool cancelArmed_ = true;
  std::vector<FieldPlace> placesA_, placesB_;
  // Work buffers kept between records so that their memory is reused. `data_` holds the joined
  // field values of a record and `record_` the same bytes split into lines.
  std::string scratch_, data_, record_;
};

// Runs before a file is opened. C is replaced at the end, so naming an input as C would overwrite
// data that is still being read.
void AppendMergeRun::Validate() {
  if (SameFile(r_.fileA, r_.fileB) || SameFile(r_.fileA, r_.fileC) || SameFile(r_.fileB, r_.fileC))
    Fail("The three data files must be DIFFERENT files");
  if (r_.merge) {
    if (r_.keyFields.empty()) Fail("Please select one or more key fields");
    if (r_.keyFields.size() > kMaxKeyFields) Fail("A maximum of three key fields can be selected");
  }
}

// Used for append alone, where C keeps A's definitions and B's values must fit them. A merge does
// without this check, since Carry empties and counts the values that do not fit.
void AppendMergeRun::CheckCompatible() {
  for (const auto& fa : a_->FieldList) {
    if (fa->Felttype == core::ftQuestion) continue;
    const core::TeField* fb = b_->GetField(fa->FName);
    if (!fb || fb->Felttype == core::ftQuestion) continue;
    const int ta = fa->Felttype, tb = fb->Felttype;
    // The rule is not symmetrical: a text field in A takes B's values of whatever type, but a text
    // field in B does not go into a number or date of A. Two date types match even when their
    // order differs, because DoAppend converts them.
    const bool ok = ta == tb || (core::IsDateType(ta) && core::IsDateType(tb)) ||
                    (core::IsNumericType(ta) && core::IsNumericType(tb)) || core::IsTextType(ta);
    const std::string name = core::Trim(fa->FName);
    // If A has 1 decimal and B has 2, the append stops here. This test comes before the one on
    // types, so a numeric field of A with fewer decimals gets this message first.
    if (core::IsNumericType(ta) && fa->FNumDecimals < fb->FNumDecimals)
      Fail(core::Format("Append could cause loss of data in the field %s", {name}) + "~" +
           "because the field in data file A is narrower than in data file B");
    if (!ok)
      Fail(core::Format("The fields with the name %s are not compatible", {name}) + "~~" + "Data file A: " +
           core::FieldTypeName(ta) + "~" + "Data file B: " + core::FieldTypeName(tb));
  }
}

// Builds C's field list and `sources_` in step: each field pushed to one list needs an entry in
// the other, because later code uses one index for both. A's fields come first in A's order, then
// the fields that B alone has.
void AppendMergeRun::BuildFields() {
  const bool fromB = r_.merge && r_.commonFromB;
  int lastLine = 0;
  // Growth of the fields so far on each line of A's form.
  std::map<int, int> growth;
  for (std::size_t i = 0; i < a_->FieldList.size(); ++i) {
    const core::TeField& fa = *a_->FieldList[i];
    const int line = fa.Felttype == core::ftQuestion ? fa.FQuestY : fa.FFieldY;
    // Both heights are looked at, so that B's own fields start below the lowest line used by A,
    // whether that holds a question or an entry field.
    lastLine = std::max({lastLine, fa.FQuestY, fa.FFieldY});
    Source s;
    s.a = static_cast<int>(i);
    const int bi = fa.Felttype == core::ftQuestion ? -1 : b_->GetFieldNumber(fa.FName);
    const core::TeField* fb = bi >= 0 ? b_->FieldList[static_cast<std::size_t>(bi)].get() : nullptr;
    if (fb && fb->Felttype == core::ftQuestion) fb = nullptr;
    if (fb) s.b = bi;
    auto c = CopyField(fa);
    // Type, size and labels follow B here, while name, question and place on the form stay A's.
    // This applies to common key fields too, although their values are later read from A.
    if (fb && fromB) {
      c->Felttype = fb->Felttype;
      c->FLength = fb->FLength;
      c->FCryptEntryLength = fb->FCryptEntryLength;
      c->FNumDecimals = fb->FNumDecimals;
      c->FValueLabel = fb->FValueLabel;
      c->FValueLabelRec = fb->FValueLabelRec;
      c->FShowLegalPickList = fb->FShowLegalPickList;
    }
    if (fb) {
      // Taking the greater of the two widths is not enough for decimals. A with width 6 and 1
      // decimal has 4 integer digits, B with width 7 and 3 decimals has 3; C needs 4 + 3 + 1 = 8,
      // since a width of 7 would leave no room for A's fourth digit.
      if (c->Felttype == core::ftFloat && (fa.FNumDecimals > 0 || fb->FNumDecimals > 0)) {
        const int decimals = std::max(fa.FNumDecimals, fb->FNumDecimals);
        const int integer = std::max(IntegerPart(fa), IntegerPart(*fb));
        const int length = integer + decimals + 1;
        if (length > kMaxFloatLength)
          Fail(core::Format("The numeric field %s too long (>14 characters)~Compress data files",
                            {core::Trim(fa.FName)}) +
               "~~" + Terminates());
        c->FLength = static_cast<std::uint8_t>(length);
        c->FNumDecimals = static_cast<std::uint8_t>(decimals);
      } else {
        c->FLength = std::max(fa.FLength, fb->FLength);
        c->FCryptEntryLength = std::max(fa.FCryptEntryLength, fb->FCryptEntryLength);
      }
    }
    // Fields later on the line move right by the growth of those before them.
    int& grown = growth[line];
    // If the first field on a line grows from 5 to 8, it stays where it is and those after it move
    // 3 columns right. The shift is therefore applied before the field's own growth is added.
    c->FQuestX += grown;
    c->FFieldX += grown;
    if (fa.Felttype != core::ftQuestion && c->FLength > fa.FLength) grown += c->FLength - fa.FLength;
    c_->FieldList.push_back(std::move(c));
    sources_.push_back(s);
  }
  // Fields that B alone has are part of each merge, but enter an append only on request. Each gets
  // a line of its own under A's form.
  if (r_.merge || r_.appendAllFields) {
    int line = lastLine;
    for (std::size_t i = 0; i < b_->FieldList.size(); ++i) {
      const core::TeField& fb = *b_->FieldList[i];
      if (fb.Felttype == core::ftQuestion || a_->GetFieldNumber(fb.FName) >= 0) continue;
      if (++line > kMaxLine)
        Fail(std::string(r_.merge ? "Merging" : "Appending") +
             " the two files would exceed the maximum of 999 lines to describe all fields.~~" + Terminates());
      auto c = CopyField(fb);
      // Keeps the distance between question and entry field as it was in B, but at least one
      // column. A question at 10 with its field at 25 moves to columns 1 and 16.
      const int indent = std::max(1, fb.FFieldX - fb.FQuestX);
      c->FQuestX = 1;
      c->FFieldX = 1 + indent;
      c->FQuestY = c->FFieldY = line;
      c_->FieldList.push_back(std::move(c));
      Source s;
      s.b = static_cast<int>(i);
      sources_.push_back(s);
    }
  }
  c_->NumFields = 0;
  for (const auto& f : c_->FieldList)
    if (f->Felttype != core::ftQuestion) ++c_->NumFields;
}

// C's label sets: A's then B's (B's first when common fields come from B).
// A set whose name is taken already is shared when it holds the same labels,
// else renamed so both survive.
void AppendMergeRun::CarryLabels() {
  // Maps each label set of an input file to the set that stands for it in C. The fields copied by
  // BuildFields still point to the input's sets and are redirected through this map, so
  // BuildFields must have run before.
  std::map<const core::ValueLabelSet*, std::shared_ptr<core::ValueLabelSet>> copies;
  auto carry = [&](const core::TDatafileInfo& df) {
    for (const auto& set : df.ValueLabels) {
      std::shared_ptr<core::ValueLabelSet> same;
      bool clash = false;
      for (const auto& have : c_->ValueLabels) {
        if (have->name != set->name) continue;
        const bool equal = have->items.size() == set->items.size() &&
                           std::equal(have->items.begin(), have->items.end(), set->items.begin(),
                                      [](const auto& x, const auto& y) { return x.value == y.value && x.label == y.label; });
        if (equal) same = have;
        else clash = true;
      }
      if (!same) {
        same = std::make_shared<core::ValueLabelSet>(*set);
        if (clash) {
          // Tries numbers from 2 upwards until the name is free in C: a second, different set
          // "sex" becomes "sex2", or "sex3" if "sex2" is taken.
          for (int n = 2;; ++n) {
            const std::string name = set->name + std::to_string(n);
            if (std::none_of(c_->ValueLabels.begin(), c_->ValueLabels.end(),
                             [&](const auto& h) { return h->name == name; })) {
              same->name = name;
              break;
            }
          }
        }
        c_->ValueLabels.push_back(same);
      }
      copies[set.get()] = same;
    }
  };
  const bool fromB = r_.merge && r_.commonFromB;
  // The file carried first keeps its set names; a clashing set of the second file is the one
  // renamed. The order follows the file that defines the common fields.
  carry(fromB ? *b_ : *a_);
  carry(fromB ? *a_ : *b_);
  for (auto& f : c_->FieldList) {
    if (!f->FValueLabelRec) continue;
    auto it = copies.find(f->FValueLabelRec.get());
    if (it != copies.end()) {
      // Set and name change together. If the set was renamed, the old name would lead the field to
      // the other file's labels.
      f->FValueLabelRec = it->second;
      f->FValueLabel = it->second->name;
    } else {
      // A field's own inline set: it stays with the field.
      f->FValueLabelRec = std::make_shared<core::ValueLabelSet>(*f->FValueLabelRec);
    }
  }
}

// Reads the file once and fills `keys` with one block per record, `deleted` with the deletion
// marks and `index` with the records that take part. A second record with the same key ends the
// merge, so later code can rely on at most one match per key.
void AppendMergeRun::BuildKeys(core::TDatafileInfo& df, const std::vector<int>& keyFields, std::vector<char>& keys,
                               std::vector<bool>& deleted, FixedKeyIndex& index) {
  keys.assign(static_cast<std::size_t>(df.NumRecords) * keyLength_, '\0');
  deleted.assign(static_cast<std::size_t>(df.NumRecords), false);
  const std::vector<FieldPlace> places = core::FieldPlaces(df);
  auto in = core::RecReader::Open(df);
  if (!in) Fail(core::Format(core::GetText(20108), {df.RecFileName}));
  while (in->Current() < df.NumRecords) {
    const char* record = in->Next();
    if (!record) break;
    const std::int32_t n = in->Current();
    // Records end in a mark and a line break, so the mark is the third byte from the end; '?'
    // stands for deleted. Such a record keeps a block of zero bytes and stays out of the index,
    // and its key may therefore occur again in the file.
    if (record[df.RecLength - 3] == '?') {
      deleted[static_cast<std::size_t>(n - 1)] = true;
      continue;
    }
    char* key = keys.data() + static_cast<std::size_t>(n - 1) * keyLength_;
    for (int k : keyFields) {
      const core::TeField& f = *df.FieldList[static_cast<std::size_t>(k)];
      const std::string_view v = FieldValue(df, places[static_cast<std::size_t>(k)], record, scratch_).substr(0, kKeyWidth);
      const std::size_t pad = kKeyWidth - v.size();
      // Numbers are padded in front so that byte order follows their size: " 9" sorts before "10",
      // while "9 " would sort after it. Files numbered upwards thus stay in the quick ordered
      // phase of FixedKeyIndex. Other values are padded behind.
      if (core::IsNumericType(f.Felttype)) {
        std::fill(key, key + pad, ' ');
        std::copy(v.begin(), v.end(), key + pad);
      } else {
        std::copy(v.begin(), v.end(), key);
        std::fill(key + v.size(), key + kKeyWidth, ' ');
      }
      key += kKeyWidth;
    }
    if (const std::int32_t earlier = index.add(n))
      Fail(core::Format("Duplicate key(s) found in %s~Key(s) in record %d are the same as record %d",
                        {df.RecFileName, std::to_string(n), std::to_string(earlier)}) +
           "~~Merge terminates");
  }
}

// Asks once for each cancel request. After a No the question stays silent while the request is
// still pending, and is armed again when the request is gone. Without this the same request would
// bring up the question at each record.
bool AppendMergeRun::Cancelled(const char* question) {
  if (!ui_.cancelRequested()) {
    cancelArmed_ = true;
    return false;
  }
  if (!cancelArmed_) return false;
  cancelArmed_ = false;
  return core::WarningYesNo(ui_, question) == core::mbYes;
}

// Writes the records of A and then those of B, each through C's fields. `sources_` tells for each
// pass which input field fills a field of C.
void AppendMergeRun::DoAppend(core::RecWriter& out) {
  const long long total = static_cast<long long>(a_->NumRecords) + b_->NumRecords;
  ui_.progressBegin("Appending data files", total);
  // The destructor ends the progress display on each way out, including the exception thrown on
  // cancel.
  struct End {
    core::Interaction& ui;
    ~End() { ui.progressEnd(); }
  } end{ui_};
  for (int pass = 0; pass < 2; ++pass) {
    core::TDatafileInfo& from = pass == 0 ? *a_ : *b_;
    auto in = core::RecReader::Open(from);
    if (!in) Fail(core::Format(core::GetText(20108), {from.RecFileName}));
    while (core::ReadNextRecord(from, *in)) {
      for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
        core::TeField& c = *c_->FieldList[i];
        if (c.Felttype == core::ftQuestion) continue;
        const int src = pass == 0 ? sources_[i].a : sources_[i].b;
        // C's fields are used again for each record, so a field without a source must be cleared
        // or it would repeat the value of an earlier record.
        if (src < 0) {
          c.FFieldText.clear();
          continue;
        }
        const core::TeField& f = *from.FieldList[static_cast<std::size_t>(src)];
        if (c.Felttype == core::ftFloat) {
          c.FFieldText = FormatFloat(f.FFieldText, c.FLength, c.FNumDecimals);
        } else if (pass == 1 && core::IsDateType(f.Felttype) && core::IsDateType(c.Felttype)) {
          c.FFieldText = ConvertDate(f.FFieldText, f.Felttype, c.Felttype);
        } else {
          c.FFieldText = core::Trim(f.FFieldText);
        }
      }
      // A deleted record stays deleted: pack removes it, not append.
      c_->CurRecDeleted = from.CurRecDeleted;
      if (from.CurRecDeleted) ++deletedCarried_;
      core::WriteNextRecord(*c_, out);
      ++written_;
      if (core::IsProgressStep(total, written_))
        ui_.progressStep(written_, core::Format("Writing record no. %d of %d",
                                                {std::to_string(written_), std::to_string(total)}));
      // Number -1 with no text is the signal for a cancelled run; Run catches it and sets the
      // status instead of showing an error.
      if (Cancelled("Abort append data files?")) throw core::CoreError(-1, "");
    }
  }
}

// The choice of source for a field is the same for all records of one kind, so it is worked out
// once per kind: A with a partner in B, A alone, and B alone. The choices must agree with the
// field loops in DoMerge, which handle the records that WriteFast turns down.
std::vector<AppendMergeRun::Take> AppendMergeRun::PlanTakes(bool partner, bool onlyInB) const {
  auto take = [&](int from, int field, const core::TeField& c) {
    const core::TeField& f = *(from == 1 ? a_ : b_)->FieldList[static_cast<std::size_t>(field)];
    // Bytes can be copied as read only when type, width and decimals agree. One field that differs
    // is enough to send each record of that plan through the general path, since WriteFast gives
    // up at the first value it cannot take.
    const bool fast = f.Felttype == c.Felttype && f.FLength == c.FLength && f.FNumDecimals == c.FNumDecimals &&
                      f.Felttype != core::ftCrypt;
    return Take{from, field, fast};
  };
  std::vector<Take> takes(c_->FieldList.size());
  for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
    const core::TeField& c = *c_->FieldList[i];
    if (c.Felttype == core::ftQuestion) continue;
    const Source& src = sources_[i];
    if (onlyInB) {
      if (src.b >= 0) takes[i] = take(2, src.b, c);
      else takes[i].fast = c.Felttype != core::ftCrypt;
    } else if (!treatAsB_[i]) {
      takes[i] = take(1, src.a, c);
    } else if (partner) {
      takes[i] = take(2, src.b, c);
    } else if (src.a >= 0) {
      takes[i] = take(1, src.a, c);
    } else {
      takes[i].fast = c.Felttype != core::ftCrypt;
    }
  }
  return takes;
}

// Collects the full record in `data_` before anything is written, so it can return false at any
// field without leaving half a record in the file. A pointer may be null if the plan takes no
// field from that file.
bool AppendMergeRun::WriteFast(const std::vector<Take>& takes, const char* ra, const char* rb, core::RecWriter& out) {
  data_.clear();
  for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
    const core::TeField& c = *c_->FieldList[i];
    if (c.Felttype == core::ftQuestion) continue;
    const Take& t = takes[i];
    if (!t.fast) return false;
    std::string_view v;
    if (t.from == 1)
      v = FieldValue(*a_, placesA_[static_cast<std::size_t>(t.field)], ra, scratch_);
    else if (t.from == 2)
      v = FieldValue(*b_, placesB_[static_cast<std::size_t>(t.field)], rb, scratch_);
    const std::size_t width = c.FLength;
    // Cutting to the width keeps `width - v.size()` from falling below zero, which as an unsigned
    // value would become a huge padding length.
    v = v.substr(0, width);
    bool right = false;
    // Numbers are right-aligned in the record and other values left-aligned. An empty number is
    // simply filled with blanks.
    if (c.Felttype == core::ftInteger && !v.empty()) {
      if (!PlainWholeNumber(v)) return false;
      right = true;
    } else if (c.Felttype == core::ftFloat && !v.empty()) {
      if (!PlainDecimal(v, c.FNumDecimals)) return false;
      right = true;
    }
    if (right) data_.append(width - v.size(), ' ');
    data_ += v;
    if (!right) data_.append(width - v.size(), ' ');
  }
  record_.clear();
  std::size_t pos = 0;
  // Splits the data into lines of at most kRecLineLength bytes, each closed by "!" and a line
  // break. Data that fills one line exactly gives one line, and one byte more gives two. The loop
  // tests at its end, so even empty data gives a line.
  do {
    const std::size_t take = std::min<std::size_t>(core::kRecLineLength, data_.size() - pos);
    record_.append(data_, pos, take);
    pos += take;
    record_ += "!\r\n";
  } while (pos < data_.size());
  out.Write(record_);
  // WriteNextRecord is bypassed here, so the counters of C are moved on by hand. They must be
  // touched only after all tests have passed, as the caller writes the same record again when this
  // returns false.
  ++c_->NumRecords;
  c_->CurRecModified = false;
  if (c_->IdNumField >= 0) ++c_->NextIDNumber;
  return true;
}

// Goes through A in file order and looks up the partner of each record in B by key; afterwards, if
// asked for, it adds the records of B that found no partner. Deleted records of both files are
// left out.
void AppendMergeRun::DoMerge(core::RecWriter& out) {
  if (b_->NumRecords == 0) Fail("Data file B must contain data.");
  std::vector<int> keyA, keyB;
  for (const std::string& name : r_.keyFields) {
    const int ia = a_->GetFieldNumber(name), ib = b_->GetFieldNumber(name);
    if (ia < 0 || ib < 0 || a_->FieldList[static_cast<std::size_t>(ia)]->Felttype == core::ftQuestion)
      Fail(core::Format("The key field %s must exist in both data files", {name}));
    keyA.push_back(ia);
    keyB.push_back(ib);
  }
  // One to three key fields give 30, 60 or 90 bytes. The indexes below copy this value when they
  // are made, so it has to be set first.
  keyLength_ = kKeyWidth * keyA.size();
  std::vector<char> keysA, keysB;
  std::vector<bool> deletedA, deletedB;
  {
    // This index serves only to find duplicate keys in A, and the block frees it as soon as that
    // is done. The keys themselves stay in `keysA` for the lookup in B.
    FixedKeyIndex uniqueA(keysA, keyLength_, a_->NumRecords);
    BuildKeys(*a_, keyA, keysA, deletedA, uniqueA);
  }
  FixedKeyIndex indexB(keysB, keyLength_, b_->NumRecords);
  BuildKeys(*b_, keyB, keysB, deletedB, indexB);
  deletedLeftOut_ = static_cast<std::int32_t>(std::count(deletedA.begin(), deletedA.end(), true) +
                                              std::count(deletedB.begin(), deletedB.end(), true));
  std::vector<bool> used(static_cast<std::size_t>(b_->NumRecords), false);

  // C fields: key fields, and with "File B" the common non-key fields, come from B.
  treatAsB_.assign(c_->FieldList.size(), false);
  isKey_.assign(c_->FieldList.size(), false);
  for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
    const std::string name = NameKey(c_->FieldList[i]->FName);
    for (const std::string& k : r_.keyFields) isKey_[i] = isKey_[i] || NameKey(k) == name;
    // A field goes to B's side if A lacks it, or if it is a common field, B is preferred and it is
    // no key. A common key stays on A's side: for a matched pair the keys have been compared
    // already, and a record without a partner has its key in A alone.
    treatAsB_[i] = sources_[i].a < 0 || (r_.commonFromB && sources_[i].b >= 0 && !isKey_[i]);
  }
  // Most records are made straight from the bytes of A and B; a record with a
  // value that needs converting goes through the fields (FieldsFromRecord,
  // the rules below, WriteNextRecord).
  placesA_ = core::FieldPlaces(*a_);
  placesB_ = core::FieldPlaces(*b_);
  const std::vector<Take> withPartner = PlanTakes(true, false), alone = PlanTakes(false, false),
                          onlyInB = PlanTakes(false, true);

  const long long total = static_cast<long long>(a_->NumRecords) + (r_.mergeAllRecords ? b_->NumRecords : 0);
  ui_.progressBegin("Merging data file", total);
  struct End {
    core::Interaction& ui;
    ~End() { ui.progressEnd(); }
  } end{ui_};
  auto inA = core::RecReader::Open(*a_);
  if (!inA || !b_->DataStream) Fail(core::Format(core::GetText(20108), {inA ? b_->RecFileName : a_->RecFileName}));
  core::RecordsByNumber recordsB(*b_);
  // Writes a number in the format of the field it comes from, not of C's field; values that must
  // change their form go through Carry instead.
  auto fill = [&](const core::TeField& f, core::TeField& c) {
    c.FFieldText = f.Felttype == core::ftFloat ? FormatFloat(f.FFieldText, f.FLength, f.FNumDecimals)
                                                : core::Trim(f.FFieldText);
  };
  long long running = 0;
  std::int32_t lastPartner = 0;
  while (inA->Current() < a_->NumRecords) {
    const char* ra = inA->Next();
    if (!ra) break;
    ++running;
    if (core::IsProgressStep(total, running))
      ui_.progressStep(running, core::Format("Examining record %d of %d", {std::to_string(running), std::to_string(total)}));
    if (Cancelled("Abort merge data files?")) throw core::CoreError(-1, "");
    // The record is skipped only after it was counted for the progress display, so the count still
    // reaches the total, which includes deleted records.
    if (ra[a_->RecLength - 3] == '?') continue;
    const std::int32_t n = inA->Current();
    // Files keyed in the same order: the partner is the record after the last one.
    const std::string_view key = std::string_view(keysA.data() + static_cast<std::size_t>(n - 1) * keyLength_, keyLength_);
    std::int32_t m = lastPartner + 1;
    // The range test must come first, as it protects the two lookups after it. If A and B hold the
    // same keys in the same order, the guess is right each time and find() is not called; after a
    // gap it takes one search to get back in step.
    if (m > b_->NumRecords || deletedB[static_cast<std::size_t>(m - 1)] || indexB.keyOf(m) != key) m = indexB.find(key);
    const char* rb = nullptr;
    if (m != 0 && !used[static_cast<std::size_t>(m - 1)]) {
      // Keys of B are unique: the first equal key is this one.
      rb = recordsB.at(m);
      // Marks the record so that the second loop does not write it again as one that B alone has.
      used[static_cast<std::size_t>(m - 1)] = true;
      lastPartner = m;
    }
    const bool partner = rb != nullptr;
    // Without a partner `rb` is null. The plan `alone` takes nothing from B, so the pointer is not
    // read.
    if (WriteFast(partner ? withPartner : alone, ra, rb, out)) {
      ++written_;
      continue;
    }
    // General path for a record with a value that must be converted. It starts again from the raw
    // bytes and sets each data field of C, so nothing is left over from an earlier record.
    core::FieldsFromRecord(*a_, ra);
    if (partner) core::FieldsFromRecord(*b_, rb);
    for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
      core::TeField& c = *c_->FieldList[i];
      if (c.Felttype == core::ftQuestion) continue;
      // With "File B" a common key field has B's definition.
      if (!treatAsB_[i] && r_.commonFromB && sources_[i].b >= 0)
        Carry(*a_->FieldList[static_cast<std::size_t>(sources_[i].a)], c);
      else if (!treatAsB_[i])
        fill(*a_->FieldList[static_cast<std::size_t>(sources_[i].a)], c);
      else if (partner) fill(*b_->FieldList[static_cast<std::size_t>(sources_[i].b)], c);
      // Without a partner a common field keeps A's value, in C's (B's) form.
      else if (sources_[i].a >= 0)
        Carry(*a_->FieldList[static_cast<std::size_t>(sources_[i].a)], c);
      else c.FFieldText.clear();
    }
    c_->CurRecDeleted = false;
    core::WriteNextRecord(*c_, out);
    ++written_;
  }
  if (!r_.mergeAllRecords) return;
  for (std::int32_t n = 1; n <= b_->NumRecords; ++n) {
    ++running;
    if (core::IsProgressStep(total, running))
      ui_.progressStep(running, core::Format("Examining record %d of %d", {std::to_string(running), std::to_string(total)}));
    if (Cancelled("Abort merge data files?")) throw core::CoreError(-1, "");
    if (used[static_cast<std::size_t>(n - 1)] || deletedB[static_cast<std::size_t>(n - 1)]) continue;
    const char* rb = recordsB.at(n);
    // A's record is null here, which fits the plan `onlyInB`: it takes values from B or leaves the
    // field empty.
    if (WriteFast(onlyInB, nullptr, rb, out)) {
      ++written_;
      continue;
    }
    core::FieldsFromRecord(*b_, rb);
    for (std::size_t i = 0; i < c_->FieldList.size(); ++i) {
      core::TeField& c = *c_->FieldList[i];
      if (c.Felttype == core::ftQuestion) continue;
      // A record only B has: every field B has takes B's value, whichever
      // file the common fields come from when both have the record.
      if (sources_[i].b < 0)
        c.FFieldText.clear();
      else if (sources_[i].a < 0 || r_.commonFromB)
        fill(*b_->FieldList[static_cast<std::size_t>(sources_[i].b)], c);
      else
        Carry(*b_->FieldList[static_cast<std::size_t>(sources_[i].b)], c);
    }
    c_->CurRecDeleted = false;
    core::WriteNextRecord(*c_, out);
    ++written_;
  }
}

// A value of the other file's field in a common field of C that has this
// file's definition: dates in C's order, numbers with C's decimals. A value
// that still cannot stand in C's field is left empty and counted.
void AppendMergeRun::Carry(const core::TeField& from, core::TeField& c) {
  std::string v = core::Trim(from.FFieldText);
  // No test of the width is needed in this case, because BuildFields made a common field of C wide
  // enough for both files.
  if (from.Felttype == c.Felttype && from.FNumDecimals == c.FNumDecimals) {
    c.FFieldText =
        from.Felttype == core::ftFloat ? FormatFloat(v, from.FLength, from.FNumDecimals) : v;
    return;
  }
  if (!v.empty()) {
    if (core::IsDateType(from.Felttype) && core::IsDateType(c.Felttype))
      v = ConvertDate(v, from.Felttype, c.Felttype);
    else if (c.Felttype == core::ftFloat)
      v = core::Trim(FormatFloat(v, c.FLength, c.FNumDecimals));
    else if (c.Felttype == core::ftUpperText)
      v = core::UpperCase(v);
    // Checked after the conversion, as changing the format can alter the length. The count is kept
    // by field name and appears in the summary as, for instance, "AGE (3)".
    if (v.size() > c.FLength || !core::IsCompliant(v, c.Felttype)) {
      ++unfit_[core::Trim(c.FName)];
      v.clear();
    }
  }
  c.FFieldText = v;
}

AppendMergeResult AppendMergeRun::Run() {
  AppendMergeResult result;
  Validate();
  a_ = OpenInput(ui_, r_.fileA);
  if (!a_) return result;
  b_ = OpenInput(ui_, r_.fileB);
  if (!b_) return result;
  // Tested here as well as in DoMerge, so that an empty B stops the run before the label is asked
  // for and C is created.
  if (r_.merge && b_->NumRecords == 0) Fail("Data file B must contain data.");
  if (!r_.merge) CheckCompatible();
  c_ = core::NewDataFileInfo();
  if (!c_) Fail("Error creating datafile C");
  BuildFields();
  CarryLabels();
  c_->AutoFieldNames = a_->AutoFieldNames;

  std::string label;
  // A label given in the request is used as it is, even an empty one, and no question appears. If
  // the question is dismissed, the label stays empty and the run goes on.
  if (r_.label) {
    label = *r_.label;
  } else {
    core::TextRequest ask;
    ask.caption = "Data file label for " + fs::path(r_.fileC).filename().string();
    ask.prompt = "Enter description of data file (data file label)";
    if (auto answer = ui_.askText(ask)) label = *answer;
  }
  c_->FileLabel = core::Trim(label).substr(0, core::kMaxFileLabelLength);

  // Replacing a data file that keeps an audit trail is a run on it.
  core::audit::AuditToolRun audit(ui_, r_.fileC, r_.merge ? "merge" : "append",
                                  r_.fileA + " " + r_.fileB);
  if (!audit.ready()) return result;
  // The records are written under a work path, and the name of C is taken over only at Commit.
  // Until then an existing file C remains as it was, also when the run is cancelled or fails.
  core::DurableReplace swap(r_.fileC);
  c_->RecFileName = swap.WorkPath();
  switch (core::CreateDataFile(ui_, *c_)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: result.status = AppendMergeStatus::Cancelled; return result;
    case core::CreateResult::Failed:
      Fail(core::Format("A data file with the name %s cannot be created.", {r_.fileC}) + "~~" + Terminates());
  }
  {
    auto out = core::RecWriter::Append(*c_);
    if (!out) Fail(core::Format("A data file with the name %s cannot be created.", {r_.fileC}) + "~~" + Terminates());
    try {
      if (r_.merge) DoMerge(*out);
      else DoAppend(*out);
    } catch (const core::CoreError& e) {
      // Only the number -1 means cancelled. Other errors go on to AppendMergeFiles, which shows
      // them.
      if (e.textNumber() != -1) throw;
      result.status = AppendMergeStatus::Cancelled;
      return result;
    }
    out->Close();
  }

  // The check file with the labels of both files, written beside C and
  // swapped in together with it.
  const std::string checkName = ChangeExtension(r_.fileC, ".chk");
  // From here on `c_` carries its final name again instead of the work path, because the name of
  // the notes file is derived from it below.
  c_->RecFileName = r_.fileC;
  const std::vector<std::string> checkLines = checks::WriteCheckText(*c_);
  std::unique_ptr<core::DurableReplace> checkSwap;
  if (!checkLines.empty()) {
    checkSwap = std::make_unique<core::DurableReplace>(checkName);
    std::ofstream chk(checkSwap->WorkPath(), std::ios::binary);
    chk << checks::JoinLines(checkLines);
    chk.close();
    // The stream is tested after close() because buffered bytes may be written only then, and a
    // full disk would show no earlier.
    if (!chk) Fail(core::Format("A data file with the name %s cannot be created.", {checkName}) + "~~" + Terminates());
  }
  // The data file is put in place before its check file. The two swaps are separate steps, so an
  // error in the second leaves the new data file in place.
  if (!swap.Commit()) Fail(swap.Error());
  std::error_code ec;
  if (checkSwap) {
    if (!checkSwap->Commit()) Fail(checkSwap->Error());
    result.checkFile = checkName;
  } else {
    // C has no checks of its own, so an older check file of that name must go; otherwise it would
    // be taken as belonging to the new data. The error code is ignored, since there may be no such
    // file.
    fs::remove(checkName, ec);
  }
  result.status = AppendMergeStatus::Done;
  result.records = written_;
  // Reported after both files are in place, so the audit run is not finished for a replacement
  // that failed.
  audit.finish(ui_, written_);
  result.fields = c_->NumFields;

  // In these texts "~" stands for a line break. It is turned into a real one further down for the
  // notes file, and by WithLineBreaks for the message.
  std::string summary =
      core::Format("Files:~%s (%d records, %d fields)~%s (%d records, %d fields)",
                   {r_.fileA, std::to_string(a_->NumRecords), std::to_string(a_->NumFields), r_.fileB,
                    std::to_string(b_->NumRecords), std::to_string(b_->NumFields)}) +
      "~~" + (r_.merge ? "Merged" : "Appended") + " " +
      core::Format("and saved as:~%s (%d records, %d fields)",
                   {r_.fileC, std::to_string(written_), std::to_string(c_->NumFields)});
  // The addition about unmatched records depends on the options. With B preferred it reads "from
  // file A where file B has no matching record"; with A preferred the letters change places, and
  // it appears only if B's unmatched records were added.
  if (r_.merge)
    summary += "~~" +
               core::Format("Data in common fields (except key fields) are taken from file %s",
                            {r_.commonFromB ? "B" : "A"}) +
               (r_.commonFromB || r_.mergeAllRecords
                    ? core::Format(" (from file %s where file %s has no matching record)",
                                   {r_.commonFromB ? "A" : "B", r_.commonFromB ? "B" : "A"})
                    : std::string());
  if (deletedCarried_ > 0)
    summary += "~~" + core::Format("%d records marked as deleted were copied with their mark",
                                   {std::to_string(deletedCarried_)});
  if (deletedLeftOut_ > 0)
    summary += "~~" + core::Format("%d records marked as deleted were left out",
                                   {std::to_string(deletedLeftOut_)});
  if (!unfit_.empty()) {
    std::string list;
    for (const auto& [name, count] : unfit_)
      list += (list.empty() ? "" : ", ") + name + " (" + std::to_string(count) + ")";
    summary +=
        "~~" + core::Format("Values that do not fit their field in C were left empty: %s", {list});
  }
  std::string notesText;
  for (char ch : summary) notesText += ch == '~' ? std::string("\r\n") : std::string(1, ch);
  result.summary = notesText;
  result.notesFile = core::NotesFileName(*c_);
  // Notes left from an earlier file of this name are removed first, so that the summary starts a
  // new notes file instead of being added to the old one.
  fs::remove(result.notesFile, ec);
  core::AddToNotes(ui_, *c_, notesText);
  core::InfoMsg(ui_, core::WithLineBreaks(summary + "~~" + core::Format("This resum\xE9 is added to the notes file~%s",
                                                            {result.notesFile})));
  return result;
}

}  // namespace

// Errors from the run end here: each is shown to the user and an empty result is returned. A run
// that returns normally, cancelled ones included, passes its own result on.
AppendMergeResult AppendMergeFiles(core::Interaction& ui, const AppendMergeRequest& request) {
  try {
    return AppendMergeRun(ui, request).Run();
  } catch (const ExportError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, "Error creating datafile C");
  }
  return {};
}

// Gives the names in the order of A's fields, without outer blanks and leaving out question lines.
// The list is empty if either file cannot be opened, which a caller cannot tell from two files
// with no field in common.
std::vector<std::string> CommonFieldNames(const std::string& fileA, const std::string& fileB,
                                          core::Interaction& ui) {
  std::vector<std::string> names;
  auto a = core::NewDataFileInfo();
  auto b = core::NewDataFileInfo();
  if (!a || !b) return names;
  a->RecFileName = fileA;
  b->RecFileName = fileB;
  a->IsReadOnly = b->IsReadOnly = true;
  // Both marks have to be set before OpenDataFile is called, as it gets its instructions from the
  // object.
  a->SkipPassword = b->SkipPassword = true;
  if (!core::OpenDataFile(ui, *a) || !core::OpenDataFile(ui, *b)) return names;
  for (const auto& f : a->FieldList) {
    if (f->Felttype == core::ftQuestion) continue;
    const int j = b->GetFieldNumber(f->FName);
    if (j >= 0 && b->FieldList[static_cast<std::size_t>(j)]->Felttype != core::ftQuestion)
      names.push_back(core::Trim(f->FName));
  }
  return names;
}

}  // namespace quendra::exchange

/*
 * Builds the text of a codebook: it gathers statistics on the chosen fields record by record, then
 * prints a block for each field. CollectCodebook applies the check file, settles the record range
 * and feeds the values through AddValue into one CodebookFieldStats per field; on large files a
 * second thread may take some of the fields. DistinctCounter, a hash table inside those
 * statistics, counts the different texts. MakeCodebook then writes the heading and calls
 * CodebookFieldLines for the blocks. Collecting has to be complete before the first line is
 * written, as percentages and the choice of tables depend on the totals.
 */
#include "reports/codebook.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>

#include "checks/apply_checks.h"
#include "core/error.h"
#include "core/rec/field.h"
#include "core/rec/field_places.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/record_walk.h"
#include "reports/report_line_format.h"
#include "reports/report_text.h"

namespace quendra::reports {

namespace {

// Close to the limits of a double, so that the first value counted replaces both.
// CodebookFieldLines takes a bound still equal to one of these as the sign that nothing was
// counted, so they have to match what a new CodebookFieldStats holds.
constexpr double kMinStart = 1.7e308, kMaxStart = -1.7e308;

// The value starts after 26 characters (5 blanks, 18 for the label, a colon and 2 blanks).
// CodebookFieldLines indents the further lines of a check block by the same 26.
std::string Item(const std::string& label, const std::string& value) {
  return Printf("     %18s:  %s", label.c_str(), value.c_str());
}
std::string Head(const std::string& label, const std::string& value) {
  return Printf("%-25s %s", label.c_str(), value.c_str());
}

bool IsNumberField(int type) { return core::IsNumericType(type); }

// Case-blind order of the padded texts, bytes deciding ties.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y;
  }
  // When one text is the beginning of the other, the shorter comes first. Texts that differ in
  // case alone fall to the byte comparison, so "AB" comes before "Ab"; two different texts are
  // thus never equal in this order.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}


// Splits at commas outside double quotes, trims the items and drops blank ones. The quotes stay in
// the items: 1-5, "a,b", gives 1-5 and "a,b" with its quotes. After a quote that is not closed,
// the rest of the text is one item.
std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> out;
  std::string item;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      if (!core::Trim(item).empty()) out.push_back(core::Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  if (!core::Trim(item).empty()) out.push_back(core::Trim(item));
  return out;
}

// The field's check settings written as a field block of the check language.
std::vector<std::string> FieldBlock(const core::TDatafileInfo& df, const core::TeField& f) {
  std::vector<std::string> b;
  b.push_back(core::Trim(f.FName));
  // Index numbers count from 1. The test for a negative entry has to come first, because the entry
  // is then used as a position in FieldList.
  for (int k = 1; k <= df.IndexCount; ++k)
    if (df.IndexFields[static_cast<std::size_t>(k)] >= 0 &&
        df.FieldList[static_cast<std::size_t>(df.IndexFields[static_cast<std::size_t>(k)])].get() == &f)
      b.push_back(std::string("  KEY ") + (df.IndexIsUnique[static_cast<std::size_t>(k)] ? "UNIQUE " : "") +
                  std::to_string(k));
  if (f.FNoEnter) b.push_back("  NOENTER");
  if (f.FMustEnter) b.push_back("  MUSTENTER");
  if (f.FRepeat) b.push_back("  REPEAT");
  std::vector<std::string> legal = SplitComma(f.FLegal);
  // With a range defined, the first item of FLegal is the range itself. It is written as RANGE and
  // taken off the list, or it would appear again under LEGAL: FMin 1, FMax 5 and FLegal "1-5,9"
  // give "RANGE 1 5" and a LEGAL list with just 9. An empty bound is written as an infinity.
  if (f.FRangeDefined && !legal.empty()) {
    b.push_back("  RANGE " + (f.FMin.empty() ? std::string("-INFINITY") : f.FMin) + " " +
                (f.FMax.empty() ? std::string("INFINITY") : f.FMax));
    legal.erase(legal.begin());
  }
  if (!legal.empty()) {
    b.push_back("  LEGAL");
    for (const auto& v : legal) b.push_back("    " + v);
    b.push_back("  END");
  }
  if (!f.FJumps.empty()) {
    // A text that begins with AUTOJUMP is a command of its own and is written as it stands;
    // anything else is a comma list of value>target pairs. The pair 1>V5 is written as "1  V5".
    if (f.FJumps.rfind("AUTOJUMP", 0) == 0) {
      b.push_back("  " + f.FJumps);
    } else {
      b.push_back("  JUMPS");
      for (const auto& j : SplitComma(f.FJumps)) {
        std::string item = j;
        if (auto gt = item.find('>'); gt != std::string::npos) item = item.substr(0, gt) + "  " + item.substr(gt + 1);
        b.push_back("    " + item);
      }
      b.push_back("  END");
    }
  }
  if (f.FValueLabelRec) b.push_back("  COMMENT LEGAL USE " + f.FValueLabelRec->name);
  std::string missing;
  for (const auto& m : f.FMissingValues)
    if (!m.empty()) missing += " " + m;
  if (!missing.empty()) b.push_back("  MISSINGVALUE" + missing);
  if (f.FAutoSearch) b.push_back(std::string("  AUTOSEARCH") + (f.FAutoList ? " LIST" : ""));
  if (f.FBeforeCmds) b.push_back("  BEFORE ENTRY ... END   (see the check file)");
  if (f.FAfterCmds) b.push_back("  AFTER ENTRY ... END   (see the check file)");
  b.push_back("END");
  return b;
}

// A multiply-mix hash of a short text: the table needs only well-mixed low
// bits (its place) and high bits (its tag), and most values are a few bytes.
inline std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  // The full 128-bit product is folded by xor, so the high half, which the upper bits of both
  // factors influence most, also reaches the low bits that choose a place in the table.
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}
// Copied with memcpy because the text may start at any address; reading through a cast pointer
// would break the alignment and aliasing rules. The result depends on the byte order of the
// machine, so these hashes are for use within one run.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline std::uint64_t Load4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint64_t HashText(std::string_view t) {
  constexpr std::uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull,
                          k2 = 0x8ebc6af09c88c6e3ull;
  const char* p = t.data();
  std::size_t n = t.size();
  std::uint64_t seed = k0 ^ n;
  for (; n > 16; p += 16, n -= 16) seed = Mix(Load8(p) ^ k1, Load8(p + 8) ^ seed);
  // The rest, 0 to 16 bytes, read as two overlapping words that cover all of it.
  std::uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = Load8(p), b = Load8(p + n - 8);
  } else if (n >= 4) {
    a = Load4(p), b = Load4(p + n - 4);
  } else if (n > 0) {
    // For 1 to 3 bytes the first, middle and last byte cover the text. "ab" and "abb" both give a,
    // b, b here; they still hash differently because the length goes into the seed and the final
    // Mix.
    a = (static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16) |
        (static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8) |
        static_cast<unsigned char>(p[n - 1]);
  }
  return Mix(k2 ^ t.size(), Mix(a ^ k1, b ^ seed));
}

// core::TextToFloat of a trimmed value without its copies for the usual shape
// (an optional sign, digits, at most one mark with digits after it, 15 digits
// at most): the digits divided by a power of ten are then the correctly
// rounded value, as std::from_chars gives it. Other shapes take the general rule.
bool ReadNumber(std::string_view v, double& x) {
  static const double kTens[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = !v.empty() && (v[0] == '-' || v[0] == '+') ? 1 : 0;
  std::int64_t digits = 0;
  int count = 0, before = 0, after = -1;
  for (; i < v.size(); ++i) {
    const char c = v[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + (c - '0');
      ++count;
      if (after >= 0)
        ++after;
      else
        ++before;
      if (count > 15) break;
    } else if ((c == '.' || c == ',') && after < 0) {
      after = 0;
    } else {
      break;
    }
  }
  // Up to 15 digits and the powers of ten in the table are exact in a double, so the single
  // division is the one rounding step. Forms such as ".5" (nothing before the mark), "12."
  // (nothing after it) or a 16th digit fail this test and go to the general rule.
  if (i == v.size() && count <= 15 && before > 0 && after != 0) {
    const double d = static_cast<double>(digits) / kTens[after < 0 ? 0 : after];
    x = !v.empty() && v[0] == '-' ? -d : d;
    return true;
  }
  try {
    x = core::TextToFloat(std::string(v));
    return true;
  } catch (const core::CoreError&) {
    return false;
  }
}

// core::ReadDateDay of a trimmed value, read in place when it has the usual
// ten-character form of its type (where the general rules give the same day).
bool ReadDay(std::string_view v, int type, double& day) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto two = [](const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); };
  const bool ymd = type == core::ftDateYMD || type == core::ftTodayYMD;
  const int slash1 = ymd ? 4 : 2, slash2 = ymd ? 7 : 5;
  bool usual = v.size() == 10;
  for (int i = 0; usual && i < 10; ++i)
    usual = i == slash1 || i == slash2 ? v[static_cast<std::size_t>(i)] == '/'
                                       : digit(v[static_cast<std::size_t>(i)]);
  if (!usual) return core::ReadDateDay(std::string(v), type, day);
  const char* p = v.data();
  int year, month, dayOfMonth;
  if (ymd) {
    year = two(p) * 100 + two(p + 2), month = two(p + 5), dayOfMonth = two(p + 8);
  } else {
    year = two(p + 6) * 100 + two(p + 8);
    const bool dmy = type == core::ftDateDMY || type == core::ftTodayDMY;
    month = dmy ? two(p + 3) : two(p);
    dayOfMonth = dmy ? two(p) : two(p + 3);
  }
  // Four digits can still hold a short year: 0024 is read as 2024 and 0085 as 1985.
  if (year <= 49)
    year += 2000;
  else if (year <= 99)
    year += 1900;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || dayOfMonth < 1) return false;
  // The table gives February 29 days, so a year that is not a leap year needs the 28 put in here:
  // 2023/02/29 is refused, 2024/02/29 accepted.
  if (dayOfMonth > (month == 2 && !core::IsLeapYear(year) ? 28 : kDays[month - 1])) return false;
  day = core::EncodeDate(year, month, dayOfMonth);
  return true;
}

void AddValue(const core::TDatafileInfo& df, const core::TeField& f, std::string_view value,
              CodebookFieldStats& s);

}  // namespace

// A set whose name ends in '$' gets a fixed text in place of its name. A final byte 164 is a mark
// that is cut off before the name is shown.
std::string LabelSetName(const core::ValueLabelSet& set) {
  std::string name = set.name;
  if (!name.empty() && name.back() == '$') return "Unnamed value label set";
  if (!name.empty() && static_cast<unsigned char>(name.back()) == 164) name.pop_back();
  return name;
}

// Counts one more occurrence of the text, at once or after a delay. While texts are waiting, new
// ones must wait too, even in a small table, so that entries are made in the order the texts came.
// The text is copied into waitingText_, so the caller's buffer may change after the call.
void DistinctCounter::add(std::string_view text) {
  const std::uint64_t h = HashText(text);
  // A small table stays in the cache: its texts are counted at once. Batches
  // help only once the table's places are cache misses.
  if (waitingCount_ == 0 && slots_.size() <= kDirectSlots) {
    count(text, h);
    return;
  }
  if (waitingCount_ == 0) waitingText_.clear();
  waiting_[waitingCount_++] = {h, static_cast<std::uint32_t>(waitingText_.size()),
                               static_cast<std::uint32_t>(text.size())};
  waitingText_.append(text);
  if (waitingCount_ == kBatch) settle();
}

// Counts the waiting texts. The table is enlarged for the whole batch beforehand; if count() had
// to grow it midway, slots_ would be replaced and the places fetched below would be the wrong
// ones. It is const but changes the table, so even const use of a counter belongs to one thread at
// a time.
void DistinctCounter::settle() const {
  if (waitingCount_ == 0) return;
  while ((entries_.size() + waitingCount_) * 2 >= slots_.size()) grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < waitingCount_; ++i) __builtin_prefetch(&slots_[waiting_[i].hash & mask]);
  for (std::size_t i = 0; i < waitingCount_; ++i) {
    // Looks at the home place alone. A text that a collision pushed further along goes without its
    // prefetch, which costs time but does not change the result. The tag test avoids fetching
    // entries that cannot match.
    const Slot& home = slots_[waiting_[i].hash & mask];
    if (home.entry != 0 && home.tag == static_cast<std::uint32_t>(waiting_[i].hash >> 32))
      __builtin_prefetch(&entries_[home.entry - 1]);
  }
  // The texts to compare with, once their entries have come in.
  for (std::size_t i = 0; i < waitingCount_; ++i) {
    const Slot& home = slots_[waiting_[i].hash & mask];
    if (home.entry != 0 && home.tag == static_cast<std::uint32_t>(waiting_[i].hash >> 32))
      __builtin_prefetch(arena_.data() + entries_[home.entry - 1].offset);
  }
  for (std::size_t i = 0; i < waitingCount_; ++i) {
    const Waiting& w = waiting_[i];
    count(std::string_view(waitingText_).substr(w.offset, w.length), w.hash);
  }
  waitingCount_ = 0;
  waitingText_.clear();
}

// Finds the text by linear probing from the low bits of its hash, or enters it with a count of 1.
// The growth check keeps the table at most half full, so the probe meets either the text or an
// empty place and the loop ends.
void DistinctCounter::count(std::string_view text, std::uint64_t h) const {
  if (entries_.size() * 2 >= slots_.size()) grow();
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  // Works as a mask because the number of places is a power of two: grow() starts with 64 and
  // doubles.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.entry == 0) {
      // The order matters: the offset is the arena's size before the text is appended, and the
      // slot takes the size of entries_ after the push. That number is the index plus one, which
      // leaves 0 to mean an empty place.
      entries_.push_back({h, static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(text.size()), 1});
      arena_.append(text);
      slot = {static_cast<std::uint32_t>(entries_.size()), tag};
      return;
    }
    // The cheapest test first: the tag is in the slot itself, while the full hash needs the entry
    // and the text needs the arena. Equal hashes are not enough, so the texts themselves decide.
    if (slot.tag != tag) continue;
    Entry& e = entries_[slot.entry - 1];
    if (e.hash == h && this->text(e) == text) {
      ++e.count;
      return;
    }
  }
}

// Gives memory for the table's places. From 4 MiB on, the block is aligned to 2 MiB and the system
// is asked for huge pages, which cuts the address translation misses of scattered lookups. The
// request is advice, so its result is ignored.
void* DistinctCounter::AllocatePlaces(std::size_t bytes) {
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  if (bytes < 2 * kHuge) {
    if (void* p = std::malloc(bytes)) return p;
    throw std::bad_alloc();
  }
  // aligned_alloc expects a size that is a multiple of the alignment: 5 MiB is rounded up to 6
  // MiB.
  const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
  void* p = std::aligned_alloc(kHuge, rounded);
  if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
  return p;
}

// One release serves both branches of AllocatePlaces, because memory from malloc and from
// aligned_alloc is given back with free.
void DistinctCounter::FreePlaces(void* p) {
  std::free(p);
}

// Doubles the places and enters all entries again from their stored hashes. No text is read or
// compared, since the entries are already known to differ. The entries keep their positions; only
// slots_ is replaced, so references into slots_ do not survive a call.
void DistinctCounter::grow() const {
  std::vector<Slot, PlaceAllocator<Slot>> slots(slots_.empty() ? 64 : slots_.size() * 2,
                                                Slot{0, 0});
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t n = 0; n < entries_.size(); ++n) {
    std::size_t i = entries_[n].hash & mask;
    while (slots[i].entry != 0) i = (i + 1) & mask;
    slots[i] = {n + 1, static_cast<std::uint32_t>(entries_[n].hash >> 32)};
  }
  slots_ = std::move(slots);
}

void AddCodebookValue(const core::TDatafileInfo& df, const core::TeField& f, const std::string& value,
                      CodebookFieldStats& s) {
  AddValue(df, f, value, s);
}

namespace {

// Adds one value of one record to the field's statistics. Every call counts one text in distinct,
// with "." for an empty value, so the counts add up to the number of records. An empty or
// unreadable number raises missing; a declared missing value raises missingHits instead and stays
// out of range and mean.
void AddValue(const core::TDatafileInfo& df, const core::TeField& f, std::string_view value,
              CodebookFieldStats& s) {
  if (value.empty()) {
    ++s.missing;
    s.distinct.add(".");
    return;
  }
  const bool number = IsNumberField(f.Felttype);
  // The codes are prepared on the field's first value that is not empty and kept in the
  // statistics, which saves trimming and converting them for each record. Later changes to the
  // field's missing values would go unnoticed. Places 0 to 2 hold the global codes, 3 to 5 the
  // field's own.
  if (!s.codesRead) {
    s.codesRead = true;
    // The three global missing values hold for integer and float fields only.
    const bool globalCodes = f.Felttype == core::ftInteger || f.Felttype == core::ftFloat;
    for (int i = 0; i < 6; ++i) {
      std::string& c = s.codeTexts[i];
      c = i < 3 ? (globalCodes ? core::Trim(df.GlobalMissing[static_cast<std::size_t>(i)])
                               : std::string())
                : core::Trim(f.FMissingValues[static_cast<std::size_t>(i - 3)]);
      if (c.empty() || !number) continue;
      try {
        s.codeNumbers[i] = core::TextToFloat(c);
        s.codeIsNumber[i] = true;
      } catch (const core::CoreError&) {
      }
    }
  }
  double x = 0;
  bool readable = false;
  if (number) readable = ReadNumber(value, x);
  bool declaredMissing = false;
  for (int i = 0; i < 6; ++i) {
    const std::string& c = s.codeTexts[i];
    if (c.empty()) continue;
    // "999.90" is the missing value 999.9, as the .sav and .dta exports read it.
    if (value == c || (readable && s.codeIsNumber[i] && x == s.codeNumbers[i])) {
      ++s.missingHits[i];
      declaredMissing = true;
    }
  }
  s.distinct.add(value);
  if (number && !readable) {
    ++s.missing;
    return;
  }
  if (!declaredMissing) {
    if (number) {
      s.minimum = std::min(s.minimum, x);
      s.maximum = std::max(s.maximum, x);
      // Running mean and squared deviations: no loss of precision when the
      // values are large and close together.
      ++s.numbers;
      // The second factor uses the mean after its update, the first the mean before it. With a
      // mean of 4 after one value, a 6 gives delta 2, a new mean of 5, and adds 2 * (6 - 5) = 2 to
      // m2.
      double delta = x - s.mean;
      s.mean += delta / static_cast<double>(s.numbers);
      s.m2 += delta * (x - s.mean);
    } else if (core::IsDateType(f.Felttype)) {
      // Day 0 (30 December 1899) is a date too.
      double d = 0;
      if (ReadDay(value, f.Felttype, d)) {
        s.minimum = std::min(s.minimum, d);
        s.maximum = std::max(s.maximum, d);
      }
    }
  }
  // Keeps the first five values in record order, without looking for repeats.
  if ((f.Felttype == core::ftText || f.Felttype == core::ftUpperText || f.Felttype == core::ftCrypt) &&
      s.examples.size() < 5)
    s.examples.emplace_back(value);
}

}  // namespace

// A field with a label set gets a table however many values it has, as long as the checks are
// applied. Others need a plain type and fewer than 16 different values, where the "." of empty
// values counts as one. A float without decimals is treated like an integer.
bool CodebookTabulates(const core::TeField& f, const CodebookFieldStats& s, bool checksApplied) {
  const int type = f.Felttype;
  const bool plainType = type == core::ftBoolean || type == core::ftInteger ||
                         (type == core::ftFloat && f.FNumDecimals == 0) || type == core::ftText ||
                         type == core::ftUpperText || type == core::ftSoundex;
  return (checksApplied && f.FValueLabelRec) || (plainType && s.distinct.size() < 16);
}

// This is not the opposite of CodebookTabulates: an integer field without labels that has 11 to 15
// different values gets both the table and the mean. A label set rules the mean out, as its
// numbers are codes.
bool CodebookShowsSpread(const core::TeField& f, const CodebookFieldStats& s, bool checksApplied) {
  const int type = f.Felttype;
  return !(checksApplied && f.FValueLabelRec) &&
         ((type == core::ftFloat && f.FNumDecimals > 0) ||
          ((type == core::ftInteger || (type == core::ftFloat && f.FNumDecimals == 0)) && s.distinct.size() > 10));
}

std::vector<CodebookFrequency> CodebookFrequencies(const core::TeField& f, const CodebookFieldStats& s,
                                                   bool checksApplied) {
  const int type = f.Felttype;
  const core::ValueLabelSet* labels = checksApplied ? f.FValueLabelRec.get() : nullptr;
  // Rows in the order of the stored (padded) texts.
  std::vector<CodebookFrequency> rows;
  std::vector<std::string> padded;
  for (const auto& entry : s.distinct.entries()) {
    std::string value(s.distinct.text(entry));
    std::string p = value;
    // Numbers are padded on the left so that comparing texts gives the order of the numbers: " 9"
    // comes before "10", while "9" would come after it. The padded text serves the sort alone; the
    // row keeps the value as counted.
    if (value != "." && p.size() < f.FLength)
      p = IsNumberField(type) ? core::RightJustify(p, f.FLength) : core::LeftJustify(p, f.FLength);
    std::string label;
    if (labels)
      label = core::ValueToLabel(value, labels);
    else if (type == core::ftBoolean)
      label = value == "N" ? "No" : value == "Y" ? "Yes" : value == "." ? "missing" : "";
    // The value is moved into the row here, so its padded text and its label have to be worked out
    // first.
    rows.push_back({std::move(value), std::move(label), entry.count});
    padded.push_back(std::move(p));
  }
  // Sorts positions instead of rows, because the keys are in a separate vector and the two must
  // stay in step during the sort.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return LessIgnoringCase(padded[a], padded[b]); });
  std::vector<CodebookFrequency> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  return sorted;
}

std::vector<std::string> CodebookFieldLines(const core::TDatafileInfo& df, const core::TeField& f,
                                            const CodebookFieldStats& s, std::int64_t used, bool allChecks,
                                            bool checksApplied) {
  std::vector<std::string> L;
  const std::string name = core::Trim(f.FName);
  std::string label = core::Trim(f.FVariableLabel).substr(0, 67);
  // Fills the heading to 80 characters, two of them blanks: name AGE and label "Age in years" take
  // 3 and 12, which leaves 63 dashes. When name and label are too long there are no dashes and the
  // line runs over.
  int dashes = std::max(0, 78 - static_cast<int>(name.size()) - static_cast<int>(label.size()));
  L.push_back(name + " " + std::string(static_cast<std::size_t>(dashes), '-') + " " + label);

  const int type = f.Felttype;
  std::string typeName = core::FieldTypeName(type);
  if (type == core::ftFloat && f.FNumDecimals > 0)
    typeName = core::FieldTypeName(core::ftInteger) + "(" + std::to_string(f.FNumDecimals) + " decimals)";
  L.push_back(Item("type", typeName));
  const core::ValueLabelSet* labels = checksApplied ? f.FValueLabelRec.get() : nullptr;
  if (labels) L.push_back(Item("value labels", LabelSetName(*labels)));
  if (checksApplied) {
    if (allChecks && f.HasChecks()) {
      std::vector<std::string> block = FieldBlock(df, f);
      // The block's first line, the field name, shares the line with the label "checks"; the
      // others are indented to stand below it.
      L.push_back(Item("checks", block[0]));
      for (std::size_t i = 1; i < block.size(); ++i) L.push_back(std::string(26, ' ') + block[i]);
    } else {
      if (!f.FJumps.empty()) L.push_back(Item("jumps", f.FJumps));
      if (!f.FLegal.empty()) L.push_back(Item("range/legal", f.FLegal));
    }
  }
  L.push_back("");

  // missing
  std::string missing = std::to_string(s.missing) + "/" + std::to_string(used);
  // Declared missing values are listed in brackets and are not part of the count before them.
  // "3/200  (9: 5)" means 3 empty or unreadable values in 200 records, and apart from those 5
  // times the code 9.
  std::string hits;
  for (int i = 0; i < 6; ++i)
    if (s.missingHits[i] > 0) {
      const std::string& value = i < 3 ? df.GlobalMissing[static_cast<std::size_t>(i)]
                                       : f.FMissingValues[static_cast<std::size_t>(i - 3)];
      hits += "  " + value + ": " + std::to_string(s.missingHits[i]);
    }
  if (!hits.empty()) missing += "  (" + core::Trim(hits) + ")";
  L.push_back(Item("missing", missing));

  // range
  double lo = s.minimum == kMinStart ? 0 : s.minimum;
  // Without this a field with no counted value would show the huge start values as its range.
  double hi = s.maximum == kMaxStart ? 0 : s.maximum;
  if (type == core::ftInteger) {
    L.push_back(Item("range", Printf("[%.0f ; %.0f]", std::round(lo), std::round(hi))));
  } else if (type == core::ftFloat) {
    auto fmt = [&](double v) { return core::Trim(Printf("%*.*f", f.FLength, f.FNumDecimals, v)); };
    L.push_back(Item("range", "[" + fmt(lo) + " ; " + fmt(hi) + "]"));
  } else if (core::IsDateType(type)) {
    // Without any date the range stays "[0 ; 0]", as for numbers.
    auto fmt = [&](double v, bool none) {
      return none ? std::string("0") : core::DateValueToText(type, v);
    };
    L.push_back(Item("range", "[" + fmt(lo, s.minimum == kMinStart) + " ; " +
                                  fmt(hi, s.maximum == kMaxStart) + "]"));
  }
  const std::size_t distinct = s.distinct.size();
  L.push_back(Item("unique values", std::to_string(distinct)));

  if (CodebookTabulates(f, s, checksApplied)) {
    const std::vector<CodebookFrequency> rows = CodebookFrequencies(f, s, checksApplied);
    std::size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, row.value.size());
    // At least 6 characters wide, and at most 20 because longer values are cut to 18 characters
    // and two dots below. The cut affects the display, not the counting.
    int W = static_cast<int>(std::clamp<std::size_t>(widest, 6, 20));
    L.push_back("");
    L.push_back(Printf("     %18s:  %6s  %6s  %-*s  %s", "tabulation", "Freq.", "Pct.", W, "Value", "Label"));
    for (const auto& row : rows) {
      const std::string& value = row.value;
      std::string shown = value.size() > 20 ? value.substr(0, 18) + ".." : value;
      const std::string& text = row.label;
      // The base is all used records, including those in the "." row, so the percentages add up to
      // 100 apart from rounding.
      double pct = used > 0 ? 100.0 * static_cast<double>(row.count) / static_cast<double>(used) : 0;
      L.push_back(Printf("     %18s  %6lld  %6s  %*s  %s", "", static_cast<long long>(row.count),
                         Printf("%5.1f", pct).c_str(), W, shown.c_str(), text.c_str()));
    }
  } else if ((type == core::ftText || type == core::ftUpperText) && !s.examples.empty()) {
    L.push_back("");
    for (std::size_t i = 0; i < s.examples.size(); ++i)
      L.push_back(Printf("      %18s  %s", i == 0 ? "Examples:" : "", s.examples[i].c_str()));
  }

  if (CodebookShowsSpread(f, s, checksApplied)) {
    L.push_back("");
    const std::int64_t n = used - s.missing;
    // A field that holds nothing but declared missing values still has n above 0, so numbers, the
    // divisor below, needs its own test.
    if (n <= 0 || s.numbers == 0) {
      L.push_back(Item("mean", "n/a"));
      L.push_back(Item("std. dev.", "n/a"));
    } else {
      // Population spread (divided by n), as the codebook has always shown it.
      double sd = std::sqrt(std::max(0.0, s.m2 / static_cast<double>(s.numbers)));
      L.push_back(Printf("     %18s:  %.4f", "mean", s.mean));
      L.push_back(Printf("     %18s:  %.4f", "std. dev.", sd));
    }
  }
  L.push_back("");
  return L;
}

namespace {

// The count of some fields on a second thread: its own reading of the same
// records in file order (the walk's range, deleted records left out), each
// field counted by one thread only and in record order, so the statistics
// are the same as from one thread.
struct FieldScan {
  std::vector<std::size_t> fields;  // indices into the codebook's fields
  // The one member both threads use while the worker runs, hence atomic. The fields are set before
  // the thread starts, and the results below are read after it has been joined.
  std::atomic<bool> stop{false};
  // readError marks a reader that could not be opened or gave no record; after an exception failed
  // is set alone and error holds its message.
  bool failed = false, readError = false;
  std::string error;
  std::int32_t record = 0;  // where it failed
  std::int32_t included = 0;
};

void ScanFields(const core::TDatafileInfo& df, const std::vector<core::FieldPlace>& places,
                const std::vector<int>& numbers, const std::vector<const core::TeField*>& fields,
                std::vector<CodebookFieldStats>& stats, std::int32_t first, std::int32_t last,
                FieldScan& scan) {
  // An exception that leaves a thread's function ends the whole program, so it is turned into a
  // result here and reported by CollectCodebook.
  try {
    std::unique_ptr<core::RecReader> reader = core::RecReader::Open(df, std::size_t{1} << 20);
    if (!reader) {
      scan.failed = scan.readError = true;
      return;
    }
    if (first > 1) reader->Seek(first);
    std::string scratch;
    for (std::int32_t n = first; n <= last; ++n) {
      scan.record = n;
      // Looks at the flag every 4096 records to keep the loop cheap. Relaxed order is enough: the
      // flag hands over no other data, and the join orders the rest.
      if ((n & 4095) == 0 && scan.stop.load(std::memory_order_relaxed)) return;
      const char* record = reader->Next();
      if (!record) {
        scan.failed = scan.readError = true;
        return;
      }
      // Has to skip the same records as the walk with skipDeleted set, or the two counts of
      // included records would differ and the codebook would be refused.
      if (record[df.RecLength - 3] == '?') continue;
      for (std::size_t k : scan.fields) {
        // k is a position in the codebook, numbers[k] the field's number in the data file. The
        // threads write to different elements of stats, which needs no lock as long as the vector
        // is not resized meanwhile.
        const auto i = static_cast<std::size_t>(numbers[k]);
        AddValue(df, *fields[k], core::FieldValue(df, places[i], record, scratch), stats[k]);
      }
      ++scan.included;
    }
  } catch (const std::exception& e) {
    scan.failed = true;
    scan.error = e.what();
  }
}

// Which fields the second thread counts: the costs are guessed from the
// share of different values among the first records (a value seen before
// is found in a table that stays in the cache; a new one is a cache miss and
// a table entry), then the dearest fields go to whichever side carries less.
// Encrypted fields stay with the walk, which decrypts them. Empty when the
// records are too few to be worth a thread or the layout is not read alike.
std::vector<std::size_t> SecondThreadFields(const core::TDatafileInfo& df,
                                            const std::vector<core::FieldPlace>& places,
                                            const std::vector<int>& numbers, std::int32_t first,
                                            std::int32_t last, std::vector<double>& shares,
                                            std::vector<double>& lengths) {
  // hardware_concurrency() may return 0 when the number is unknown; that too means no second
  // thread. With fewer than two fields there is nothing to share out.
  if (last - first < 200000 || std::thread::hardware_concurrency() < 2 || numbers.size() < 2)
    return {};
  std::uint32_t width = 0;
  for (const auto& f : df.FieldList) width += f->Felttype == core::ftQuestion ? 0 : f->FLength;
  if (width > df.DataLength || df.RecLength < 3) return {};
  std::unique_ptr<core::RecReader> reader = core::RecReader::Open(df, std::size_t{1} << 20);
  if (!reader) return {};
  if (first > 1) reader->Seek(first);
  constexpr int kSample = 4000;
  // Keeps hashes instead of the texts. Two texts with the same hash would merely shift the
  // estimate a little.
  std::vector<std::unordered_set<std::uint64_t>> seen(numbers.size());
  std::vector<std::size_t> bytes(numbers.size());
  std::string scratch;
  int sampled = 0;
  try {
    for (std::int32_t n = first; n <= last && sampled < kSample; ++n) {
      const char* record = reader->Next();
      if (!record) return {};
      if (record[df.RecLength - 3] == '?') continue;
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        const std::string_view v =
            core::FieldValue(df, places[static_cast<std::size_t>(numbers[k])], record, scratch);
        seen[k].insert(HashText(v));
        bytes[k] += v.size();
      }
      ++sampled;
    }
  } catch (const std::exception&) {
    return {};
  }
  if (sampled == 0) return {};
  std::vector<std::pair<double, std::size_t>> costs;
  // Filled only after a usable sample. On the earlier returns both vectors stay empty, and the
  // loop in CollectCodebook that reserves tables then has nothing to do.
  shares.resize(numbers.size());
  lengths.resize(numbers.size());
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    shares[k] = static_cast<double>(seen[k].size()) / sampled;
    lengths[k] = static_cast<double>(bytes[k]) / sampled;
    // A field with 3800 different values in 4000 sampled records has a share of 0.95 and costs
    // 6.7; one with the same value throughout costs about 1.
    costs.push_back({1.0 + 6.0 * shares[k], k});
  }
  std::sort(costs.begin(), costs.end(), std::greater<>());
  double walkSide = 2.0, scanSide = 0;  // the walk's own reading and copying
  std::vector<std::size_t> scan;
  // With costs 7, 4 and 1, the 7 goes to the scan (the walk stands at 2), then 4 and 1 go to the
  // walk, which ends at 7 as well. A tie goes to the scan.
  for (const auto& [cost, k] : costs) {
    if (places[static_cast<std::size_t>(numbers[k])].decrypt || walkSide < scanSide) {
      walkSide += cost;
    } else {
      scanSide += cost;
      scan.push_back(k);
    }
  }
  // Back in field order, which the binary search in CollectCodebook relies on.
  std::sort(scan.begin(), scan.end());
  return scan;
}

}  // namespace

std::optional<CodebookData> CollectCodebook(core::Interaction& ui, core::TDatafileInfo& df,
                                            const exchange::ExportOptions& options) {
  CodebookData data;
  // Comes before any reading of records, because AddValue takes over a field's missing value codes
  // once and does not look at them again.
  checks::CheckLoadResult checks = checks::ApplyCheckFile(ui, df);
  data.checksApplied = checks.ok;
  data.checkFileFound = checks.found;
  if (!checks.ok) {
    checks::ClearChecks(df);
    std::string question = core::Format(core::GetText(20800), {df.ChkFileName}) + "\r\r" +
                           "If you choose to continue then information on checks and value labels will be "
                           "excluded from the codebook." +
                           "\r\r" + "Do you want to continue creating the codebook?";
    if (core::WarningYesNo(ui, question) != core::mbYes) return std::nullopt;
  }

  // The range: all records, or from/to with out-of-range ends pulled in.
  std::int32_t& from = data.from;
  std::int32_t& to = data.to;
  // from and to refer to members of data, so the corrected range is also what MakeCodebook
  // reports.
  from = 1;
  to = df.NumRecords;
  if (!options.allRecords) {
    from = exchange::IsWholeNumber(options.fromRecord) ? std::atoi(core::Trim(options.fromRecord).c_str()) : 1;
    to = exchange::IsWholeNumber(options.toRecord) ? std::atoi(core::Trim(options.toRecord).c_str()) : df.NumRecords;
    // In a file of 100 records, 50 to 20 becomes 1 to 20, and 10 to 500 becomes 10 to 100. An end
    // that is not a whole number falls back to the first or last record.
    if (to < from || from < 1) from = 1;
    if (to > df.NumRecords || to < 1) to = df.NumRecords;
  }
  // Data file order is the order of the field numbers, not of the fields' addresses.
  std::vector<int> numbers;
  for (int i : options.fields)
    if (i >= 0 && static_cast<std::size_t>(i) < df.FieldList.size() &&
        df.FieldList[static_cast<std::size_t>(i)]->Felttype != core::ftQuestion)
      numbers.push_back(i);
  std::sort(numbers.begin(), numbers.end());
  // unique() removes neighbours only, so the sort has to come first. A field chosen twice would
  // otherwise get two blocks.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<const core::TeField*>& fields = data.fields;
  for (int i : numbers) fields.push_back(df.FieldList[static_cast<std::size_t>(i)].get());
  std::vector<CodebookFieldStats>& stats = data.stats;
  // From here on numbers, fields and stats run in parallel: the same position means the same field
  // in all three.
  stats.resize(fields.size());

  exchange::RecordSelection selection;
  selection.from = from;
  selection.to = to;
  selection.skipDeleted = true;
  exchange::WalkTexts texts;
  texts.progressCaption = "Creating codebook";
  texts.stepText = [](std::int64_t i, std::int64_t total) {
    return Printf("Reading record no. %lld of %lld", static_cast<long long>(i), static_cast<long long>(total));
  };
  texts.abortQuestion = "Abort codebook?";
  // Some fields may be counted on a second thread while the walk, with its
  // progress, cancel and failure rules, counts the others.
  const std::vector<core::FieldPlace> places = core::FieldPlaces(df);
  const std::int32_t first = std::max(1, from), last = std::min(df.NumRecords, to);
  FieldScan scan;
  std::vector<double> shares, lengths;
  scan.fields = SecondThreadFields(df, places, numbers, first, last, shares, lengths);
  for (std::size_t k = 0; k < shares.size(); ++k)
    if (shares[k] > 0.9) {
      // For fields whose values hardly repeat, room is made beforehand with 5 percent to spare,
      // which avoids growing a large table again and again. A share of 1.0, a million records and
      // a mean length of 8 give 1,050,000 values and 9,450,000 bytes of text. It must happen
      // before the worker starts to use the statistics.
      const double values = shares[k] * (last - first + 1) * 1.05;
      stats[k].distinct.reserve(static_cast<std::size_t>(values),
                                static_cast<std::size_t>(values * (lengths[k] + 1)));
    }
  std::vector<std::size_t> walked;
  std::vector<const core::TeField*> walkedFields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!std::binary_search(scan.fields.begin(), scan.fields.end(), i)) {
      walked.push_back(i);
      walkedFields.push_back(fields[i]);
    }
  // The walk gets a pointer to the list, so walkedFields has to live until WalkRecords returns.
  if (!scan.fields.empty()) selection.onlyFields = &walkedFields;
  std::thread worker;
  if (!scan.fields.empty())
    worker =
        std::thread([&] { ScanFields(df, places, numbers, fields, stats, first, last, scan); });
  struct Join {
    std::thread& worker;
    FieldScan& scan;
    // Runs on each way out of the block, also when the walk throws. A std::thread destroyed while
    // joinable ends the program, and the worker uses local variables by reference, so it must be
    // finished before they go.
    ~Join() {
      if (!worker.joinable()) return;
      scan.stop = true;
      worker.join();
    }
  };
  exchange::WalkResult walk;
  {
    Join join{worker, scan};
    walk = exchange::WalkRecords(ui, df, selection, texts, [&] {
      for (std::size_t i : walked) AddValue(df, *fields[i], fields[i]->FFieldText, stats[i]);
    });
    // A completed walk waits here without setting stop; left to the destructor of Join, the worker
    // would be told to stop and its fields would be counted in part.
    if (walk.status == exchange::WalkStatus::Completed && worker.joinable()) worker.join();
  }
  if (walk.status != exchange::WalkStatus::Completed) return std::nullopt;
  // The two readings must have included equally many records, or the fields' statistics would not
  // describe the same data.
  if (scan.failed || (!scan.fields.empty() && scan.included != walk.included)) {
    // The walk read the same records without a failure: not expected, but never hidden.
    const std::string reason =
        scan.readError || scan.error.empty() ? core::GetText(20464) : scan.error;
    core::ErrorMsg(
        ui, core::Format(core::GetText(25644), {std::to_string(scan.record)}) + "\r" + reason);
    return std::nullopt;
  }
  data.used = walk.included;
  return data;
}

Report MakeCodebook(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options) {
  Report report;
  std::optional<CodebookData> data = CollectCodebook(ui, df, options);
  // An abandoned or failed collection has already had its dialog, so the report goes back without
  // ok being set here.
  if (!data) return report;
  const bool checksApplied = data->checksApplied;
  const std::int32_t from = data->from, to = data->to;
  const std::vector<const core::TeField*>& fields = data->fields;
  const std::vector<CodebookFieldStats>& stats = data->stats;
  const std::int64_t used = data->used;

  std::vector<std::string> L;
  L.push_back("CODEBOOK");
  L.push_back("");
  L.push_back(Head("Report generated", ReportTime(core::Now())));
  L.push_back("");
  L.push_back(Head(core::GetText(20811), df.RecFileName));
  L.push_back(Head("File label:", df.FileLabel.empty() ? core::GetText(20604) : df.FileLabel));
  L.push_back(Head("File date:", FileTimeText(df.RecFileName)));
  std::string checkText = "No";
  if (!checksApplied)
    checkText = "Check file contains errors and is not applied";
  else if (data->checkFileFound)
    checkText = "Yes (Last revision " + FileTimeText(df.ChkFileName) + ")";
  L.push_back(Head("Checks applied:", checkText));
  L.push_back("");
  std::string count = std::to_string(df.NumFields);
  if (static_cast<int>(fields.size()) < df.NumFields)
    count += "  " + Printf("(only %d is shown)", static_cast<int>(fields.size()));
  L.push_back(Head("Number of fields:", count));
  L.push_back("");
  // The record counts are right-aligned to the width of the largest one: with 12345 records, they
  // take 5 places.
  int digits = static_cast<int>(std::to_string(df.NumRecords).size());
  auto counted = [&](const char* label, long long v) { return Printf("%-25s %*lld", label, digits, v); };
  L.push_back(counted(core::GetText(20818).c_str(), df.NumRecords));
  if (from != 1 || to != df.NumRecords)
    L.push_back(Head("Included records:", std::to_string(from) + " - " + std::to_string(to)));
  // used leaves out deleted records, so the difference to the size of the range is their number:
  // records 1 to 100 with 97 used give 3.
  L.push_back(counted("Deleted records:", static_cast<long long>(to - from + 1) - used));
  L.push_back(counted("Used in codebook:", used) + " records");
  L.push_back("");

  ui.progressBegin("Creating codebook", static_cast<long long>(fields.size()));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    ui.progressStep(static_cast<long long>(i + 1),
                    Printf("Writing field no. %d of %d", static_cast<int>(i + 1), static_cast<int>(fields.size())));
    // Answering no to the question lets the writing go on. Both ways out of the loop call
    // progressEnd, to match the progressBegin above.
    if (ui.cancelRequested() && core::WarningYesNo(ui, "Abort codebook?") == core::mbYes) {
      ui.progressEnd();
      return report;
    }
    std::vector<std::string> lines =
        CodebookFieldLines(df, *fields[i], stats[i], used, options.codebookAllChecks, checksApplied);
    L.insert(L.end(), lines.begin(), lines.end());
  }
  ui.progressEnd();
  report.ok = true;
  report.caption = core::Format("Codebook based on %s", {df.RecFileName});
  report.text = JoinLines(L);
  return report;
}

}  // namespace quendra::reports

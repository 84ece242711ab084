/*
 * Writes records as a Stata data file, low byte first, in the layout of the chosen version's
 * dialect. Begin must run first: it turns each field into a column with a storage type, width,
 * format and rule, plans names and value labels, then opens the output and writes the header.
 * WriteRecord then adds one fixed-width row per call, with the columns in header order. Finish
 * puts the label tables after the rows, fills in the row count that the header left at 0, and
 * commits. The columns, the names and the label plan share one index per field, so their order
 * must stay that of context.fields.
 */
#include "exchange/stata/stata_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>

#include "core/clock.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/rec/field.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

using stata::Dialect;
using stata::StorageType;

// Lowest byte first whatever the host's byte order: 0x0102 in 2 bytes becomes 02 01. Negative
// numbers arrive as their two's complement bits, and bytes must not exceed 8, the width of v.
void PutLE(char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void AppendLE(std::string& out, std::uint64_t v, int bytes) {
  char b[8];
  PutLE(b, v, bytes);
  out.append(b, static_cast<std::size_t>(bytes));
}
// `text` cut to `width` - 1 characters and zero-padded to `width` bytes.
void AppendPadded(std::string& out, const std::string& text, int width) {
  // The width must be at least 1, since width - 1 is cast to an unsigned size. The last byte is
  // thus a zero even for a text that is too long: "abc" in width 3 becomes "ab" and a zero.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(width - 1));
  out.append(text, 0, n);
  out.append(static_cast<std::size_t>(width) - n, '\0');
}

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Words Stata keeps for itself: a variable of that name cannot be used.
const std::set<std::string>& ReservedWords() {
  static const std::set<std::string> words{
      "_all", "_b",      "byte",    "_coef",  "_cons", "double", "float",  "if",     "in",   "int",
      "long", "_n",      "_N",      "_pi",    "_pred", "_rc",    "_skip",  "strL",   "using", "with",
      "str",  "_se",     "e",       "pi",     "float", "in"};
  return words;
}

// True only when the whole text is one number that fits: "12a", "+" and an overflow give false.
// from_chars takes no leading plus sign, so it is skipped first. The value in out counts only
// after true.
bool ParseWhole(const std::string& v, long long& out) {
  const char* b = v.data();
  const char* e = b + v.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  auto [ptr, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && ptr == e;
}

// The number of decimal digits, so that callers can make room for a numeric suffix: 9 gives 1, 10
// gives 2.
int Digits(int k) {
  int d = 1;
  while (k >= 10) k /= 10, ++d;
  return d;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Returns one fieldSet entry per field, in field order: an index into sets, or -1 for no labels.
// Fields that name the same set share one table. A set is taken whole or not at all, so one
// unusable code drops it and its fields keep -1.
StataLabelPlan PlanStataLabelSets(const std::vector<const core::TeField*>& fields, const Dialect& dialect) {
  StataLabelPlan plan;
  // The upper end equals the largest long that WriteValue accepts for version 8. Both ends lie
  // inside 32 bits, so the cast to int32_t further down loses nothing.
  const long long lo = -2147483647LL, hi = 2147483620LL;
  // The short tables of format 105 hold a 2-byte count and 2-byte codes (32767 is ".").
  const bool shortCodes = dialect.shortLabelTables;
  const long long shortLo = -32767LL, shortHi = 32766LL;
  const std::size_t shortMaxEntries = 32767;
  for (const core::TeField* f : fields) {
    plan.fieldSet.push_back(-1);
    const bool labelled = f->Felttype == core::ftInteger || (f->Felttype == core::ftFloat && f->FNumDecimals == 0);
    if (!labelled || core::Trim(f->FValueLabel).empty() || !f->FValueLabelRec) continue;
    // The key ignores case and anything past 40 characters. Names that agree that far count as one
    // set, and the entries come from the first field that has it.
    std::string key = core::UpperCase(core::Trim(f->FValueLabel)).substr(0, 40);
    int known = -1;
    for (std::size_t i = 0; i < plan.sets.size(); ++i)
      if (plan.sets[i].key == key) known = static_cast<int>(i);
    if (known >= 0) {
      plan.fieldSet.back() = known;
      continue;
    }
    StataLabelSet set;
    set.key = key;
    bool ok = true, tooWideForShort = false;
    for (const core::ValueLabelItem& item : f->FValueLabelRec->items) {
      const std::string value = core::Trim(item.value);
      if (!value.empty() && value[0] == '*') continue;  // a comment line of the set
      long long n = 0;
      // ParseWhole is needed besides the validity test because it delivers the number and refuses
      // one that overflows.
      if (!core::IsValidInteger(value) || !ParseWhole(value, n) || n < lo || n > hi) {
        ok = false;
        break;
      }
      if (shortCodes && (n < shortLo || n > shortHi)) {
        ok = false, tooWideForShort = true;
        break;
      }
      set.entries.emplace_back(static_cast<std::int32_t>(n), core::Trim(item.label));
    }
    // The entry count is stored in 2 bytes as well, so a set that is too long is left out just
    // like one with codes that are too large.
    if (ok && shortCodes && set.entries.size() > shortMaxEntries) ok = false, tooWideForShort = true;
    if (tooWideForShort) {
      const std::string name = core::Trim(f->FValueLabel);
      bool listed = false;
      // A rejected set never enters plan.sets, so the next field that names it checks it again.
      // This test keeps its name from being listed twice.
      for (const std::string& other : plan.leftOut) listed = listed || core::UpperCase(other).substr(0, 40) == key;
      if (!listed) plan.leftOut.push_back(name);
    }
    if (!ok || set.entries.empty()) continue;
    // The index is taken before the push, so it is the position the new set is about to get.
    plan.fieldSet.back() = static_cast<int>(plan.sets.size());
    plan.sets.push_back(std::move(set));
  }

  // Names in the file.
  for (std::size_t i = 0; i < plan.sets.size(); ++i) {
    StataLabelSet& s = plan.sets[i];
    // Before version 7 the names are numbered by position, qnd1, qnd2 and so on, which makes them
    // unique without a further check.
    if (dialect.version < 7) {
      s.name = "qnd" + std::to_string(i + 1);
      continue;
    }
    std::string name = s.key;
    bool legal = name.size() <= 32 && !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name) legal = legal && IsNameChar(c);
    if (!legal) {
      // Blanks and "$" (and anything else a Stata name cannot hold) become "_".
      for (char& c : name)
        if (!IsNameChar(c)) c = '_';
      // The underscore goes in front before the cut to 32, since it can add a character: "1 A$"
      // becomes "1_A_" and then "_1_A_".
      if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "_" + name;
      if (name.size() > 32) name.resize(32);
    }
    // Looks at the earlier sets only, because the later ones have no name yet.
    auto taken = [&](const std::string& n) {
      for (std::size_t j = 0; j < i; ++j)
        if (plan.sets[j].name == n) return true;
      return false;
    };
    // Different keys can clean to the same name: "A B" and "A$B" both give A_B, so the second
    // becomes A_B1. The suffix is added to the name of the previous try, so a third one becomes
    // A_B12. Cutting to 32 minus the digits first keeps the result within 32.
    for (int k = 1; taken(name); ++k) name = name.substr(0, static_cast<std::size_t>(32 - Digits(k))) + std::to_string(k);
    s.name = name;
  }
  return plan;
}

// Gives one name per field in field order, made legal, cut to the dialect's length and unique
// within the list. Uniqueness is by exact case, so with names left as they are, Age and AGE can
// both stand.
std::vector<std::string> StataVariableNames(const std::vector<const core::TeField*>& fields, const Dialect& dialect,
                                            int nameCase) {
  // nameWidth includes the closing zero that AppendPadded writes.
  const std::size_t maxLen = static_cast<std::size_t>(dialect.nameWidth - 1);
  std::vector<std::string> names;
  for (const core::TeField* f : fields) {
    std::string name = core::Trim(f->FName);
    for (char& c : name) {
      if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (!IsNameChar(c)) c = '_';
    }
    // Reserved words are matched after the case change: BYTE turned to lower case becomes _byte,
    // while in upper case it stays BYTE. The cut comes afterwards because the underscore may make
    // the name too long.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9') || ReservedWords().count(name)) name = "_" + name;
    if (name.size() > maxLen) name.resize(maxLen);
    auto taken = [&](const std::string& n) {
      for (const std::string& other : names)
        if (other == n) return true;
      return false;
    };
    // With room for 8 characters, a second abcdefgh becomes abcdefg1 and a third abcdefg2. Short
    // names grow instead: ab, ab1, ab12.
    for (int k = 1; taken(name); ++k)
      name = name.substr(0, std::min(name.size(), maxLen - static_cast<std::size_t>(Digits(k)))) + std::to_string(k);
    names.push_back(name);
  }
  return names;
}

StataWriter::StataWriter() = default;
StataWriter::~StataWriter() = default;

// All checks that throw an ExportError here come before the output file is opened, so a field that
// cannot be exported ends the export before any output exists.
bool StataWriter::Begin(ExportContext& context) {
  dialect_ = stata::DialectOfVersion(context.options.stataVersion);
  if (!dialect_) throw ExportError(0, "Stata version must be 4, 6, 7 or 8.");
  const bool v8 = dialect_->version >= 8;
  columns_.clear();
  rowWidth_ = 0;
  for (const core::TeField* f : context.fields) {
    Column c{f, StorageType::Long, Rule::Integer, 4, false, "", -1, {}};
    const int len = f->FLength;
    const std::string numFormat = "%" + std::to_string(len) + "." + std::to_string(f->FNumDecimals) + "f";
    // Picks the smallest type that holds every whole number of len characters: 2 reach 99 in a
    // byte, 4 reach 9999 in an int, 9 reach 999999999 in a long. From 10 characters on, or with
    // decimals, a double is used.
    auto byLength = [&](bool whole) {
      if (!whole || len >= 10) c.type = StorageType::Double, c.width = 8;
      else if (len <= 2) c.type = StorageType::Byte, c.width = 1;
      else if (len <= 4) c.type = StorageType::Int, c.width = 2;
      else c.type = StorageType::Long, c.width = 4;
    };
    auto text = [&](int n) {
      if (n < 1 || n > 80)
        throw ExportError(0, "The text field " + core::Trim(f->FName) + " is " + std::to_string(n) +
                                 " characters wide; a Stata file takes at most 80 characters.");
      c.type = StorageType::String, c.width = n, c.rule = Rule::Text;
      c.format = "%" + std::to_string(n) + "s";
    };
    switch (f->Felttype) {
      case core::ftInteger:
      case core::ftIdNum:
        byLength(true);
        c.format = "%" + std::to_string(len) + ".0f";
        // Coded missing values need version 8 and a whole-number type; at 10 characters the column
        // is a double and gets none.
        c.missingCodes = v8 && len <= 9;
        break;
      case core::ftFloat:
        byLength(f->FNumDecimals == 0);
        c.rule = Rule::Float;
        c.format = numFormat;
        c.missingCodes = v8 && f->FNumDecimals == 0 && len <= 9;
        break;
      case core::ftText:
      case core::ftUpperText:
      case core::ftCrypt: text(len); break;
      case core::ftBoolean:
        c.type = StorageType::Byte, c.width = 1, c.rule = Rule::Boolean, c.format = "%1.0f";
        break;
      case core::ftSoundex: text(5); break;
      default:
        if (!core::IsDateType(f->Felttype))
          throw ExportError(0, "Field " + core::Trim(f->FName) + " has a type that cannot be exported to Stata.");
        // A date of length 5 is exported as its text; the other lengths become a day number.
        if (len == 5) {
          text(5);
        } else {
          c.type = StorageType::Long, c.width = 4, c.rule = Rule::Date, c.format = "%d";
        }
    }
    if (c.missingCodes) {
      // Codes 1 to 3 follow the position of the missing value. The field's own come before the
      // global ones and WriteValue takes the first match, so if 9 is the field's second value and
      // the first global one, it gets code 2.
      for (int k = 0; k < 3; ++k)
        if (!f->FMissingValues[k].empty()) c.missingTexts.emplace_back(core::Trim(f->FMissingValues[k]), k + 1);
      for (int k = 0; k < 3; ++k)
        if (!context.df.GlobalMissing[k].empty()) c.missingTexts.emplace_back(core::Trim(context.df.GlobalMissing[k]), k + 1);
    }
    rowWidth_ += static_cast<std::size_t>(c.width);
    columns_.push_back(std::move(c));
  }
  if (columns_.size() > 32767) throw ExportError(0, "A Stata file holds at most 32767 variables.");
  names_ = StataVariableNames(context.fields, *dialect_, context.options.stataNameCase);
  labels_ = PlanStataLabelSets(context.fields, *dialect_);
  if (!labels_.leftOut.empty()) {
    std::string names;
    for (const std::string& n : labels_.leftOut) names += (names.empty() ? "" : ", ") + n;
    context.counters.notes.push_back(
        "Stata version 4 and 5 value labels hold codes from -32767 to 32766; these value labels were left out: " +
        names + ".");
  }
  for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].labelSet = labels_.fieldSet[i];

  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  labelsCut_ = false;
  WriteHeader(context);
  return true;
}

// Code 0 is the plain missing value and 1 to 3 are the coded ones. Before version 8 the code is
// ignored, since each type has a single missing value there.
void StataWriter::WriteMissing(const Column& c, int code, char* p) const {
  const bool v8 = dialect_->version >= 8;
  switch (c.type) {
    case StorageType::Byte: PutLE(p, static_cast<std::uint8_t>(v8 ? stata::kByteMissing8 + code : stata::kByteMissingOld), 1); break;
    case StorageType::Int: PutLE(p, static_cast<std::uint16_t>(v8 ? stata::kIntMissing8 + code : stata::kIntMissingOld), 2); break;
    case StorageType::Long:
      PutLE(p, static_cast<std::uint32_t>(v8 ? stata::kLongMissing8 + code : stata::kLongMissingOld), 4);
      break;
    case StorageType::Double:
      PutLE(p, 0x7FE0000000000000ULL + (v8 ? static_cast<std::uint64_t>(code) << 40 : 0), 8);
      break;
    default: break;
  }
}

// Must fill exactly c.width bytes at p or throw, because WriteRecord steps on by that width. For
// numbers the order matters: empty first, then the missing texts, and only then parsing and the
// range test.
void StataWriter::WriteValue(ExportContext& context, const Column& c, char* p) {
  const std::string& v = c.field->FFieldText;
  const bool v8 = dialect_->version >= 8;
  auto fail = [&](const std::string& why) {
    throw ExportError(0, core::WithLineBreaks(core::Format("Value %s in record # %d, field %s " + why + "~Export terminates.",
                                             {v, std::to_string(context.df.CurRecord), core::Trim(c.field->FName)})));
  };
  switch (c.rule) {
    case Rule::Text: {
      // No closing zero is kept here: a text of the full width fills the column, and a shorter one
      // is padded so that no old buffer content gets into the file.
      const std::size_t n = std::min(v.size(), static_cast<std::size_t>(c.width));
      std::memcpy(p, v.data(), n);
      std::memset(p + n, 0, static_cast<std::size_t>(c.width) - n);
      return;
    }
    case Rule::Boolean: {
      bool yes = false;
      if (!ReadExportBoolean(v, yes)) return WriteMissing(c, 0, p);
      PutLE(p, yes ? 1 : 0, 1);
      return;
    }
    case Rule::Date: {
      if (v.empty()) return WriteMissing(c, 0, p);
      ExportDate date;
      // An unreadable date ends the export in every version, unlike an unreadable number, which
      // becomes missing before version 8.
      if (!ReadExportDate(v, c.field->Felttype, date))
        throw ExportError(0, core::WithLineBreaks(core::Format("Illegal date found in record # %d, field %s~Export terminates.",
                                                 {std::to_string(context.df.CurRecord), core::Trim(c.field->FName)})));
      const double day = ExportDateDay(date);
      // Days count from kStataDayZero: that day gives 0, the next 1, the one before -1. The step
      // through int32_t keeps the sign bits of earlier dates.
      PutLE(p, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(day - stata::kStataDayZero))), 4);
      return;
    }
    case Rule::Integer:
    case Rule::Float: break;
  }
  if (v.empty()) return WriteMissing(c, 0, p);
  // Compared as text, not as numbers, so 09 does not match a missing value of 9.
  for (const auto& [text, code] : c.missingTexts)
    if (text == v) return WriteMissing(c, code, p);
  double number = 0;
  long long whole = 0;
  if (c.rule == Rule::Integer) {
    if (!ParseWhole(v, whole)) {
      if (v8) fail("is not a whole number.");
      return WriteMissing(c, 0, p);
    }
    number = static_cast<double>(whole);
  } else if (!ReadExportNumber(v, number)) {
    if (v8) fail("is not a number.");
    return WriteMissing(c, 0, p);
  }
  // Doubles leave before the range test, as they have no whole-number limits. Copying the bits
  // lets PutLE fix the byte order.
  if (c.type == StorageType::Double) {
    std::uint64_t bits;
    std::memcpy(&bits, &number, 8);
    PutLE(p, bits, 8);
    return;
  }
  // A whole number is its own rounding (beyond 2^53 both fail the range test).
  const long long n = c.rule == Rule::Integer ? whole : std::llround(number);
  // The limits keep real numbers apart from the missing codes at the top of each type. Version 8
  // has more of these codes, so its limit is lower: 110 in a byte column is stored for version 7
  // but stops a version 8 export.
  long long lo = 0, hi = 0;
  switch (c.type) {
    case StorageType::Byte: lo = -127, hi = v8 ? 100 : 126; break;
    case StorageType::Int: lo = -32767, hi = v8 ? 32740 : 32766; break;
    default: lo = -2147483647LL, hi = v8 ? 2147483620LL : 2147483646LL; break;
  }
  if (n < lo || n > hi) fail("does not fit its Stata storage type.");
  PutLE(p, static_cast<std::uint64_t>(n), c.width);
}

void StataWriter::WriteRecord(ExportContext& context) {
  // Every value fills its whole width; a row that fails is not advanced over.
  char* p = out_->Claim(rowWidth_);
  for (const Column& c : columns_) {
    WriteValue(context, c, p);
    p += c.width;
  }
  // The row counts only once all its columns are written, so the total that Finish stores matches
  // the rows in the file.
  out_->Advance(rowWidth_);
  ++context.counters.recordsExported;
}

// Everything before the rows; the number of rows stays 0 until Finish.
void StataWriter::WriteHeader(ExportContext& context) {
  const Dialect& d = *dialect_;
  const int nvar = static_cast<int>(columns_.size());
  const int L = d.labelLength;
  const int W = d.nameWidth;
  std::string h;
  h.reserve(static_cast<std::size_t>(d.headerSize + nvar * (W * 2 + 1 + 2 + 12 + L + 1) + 8));
  h += static_cast<char>(d.formatByte);
  h += '\x02';  // least significant byte first
  h += '\x01';
  h += '\0';
  // The four bytes before put this count at offset 4 and the row count at offset 6, where Finish
  // overwrites it. A change to these first fields must be matched there.
  AppendLE(h, static_cast<std::uint64_t>(nvar), 2);
  AppendLE(h, 0, 4);  // the number of rows, set by Finish

  std::string label = core::Trim(context.df.FileLabel);
  if (label.empty()) {
    label = core::Format("Data file created by Quendra based on %s", {BaseName(context.df.RecFileName)});
    // If the file name makes the label too long, the name is dropped as a whole rather than cut in
    // the middle.
    if (label.size() > static_cast<std::size_t>(L)) label = "Data file created by Quendra";
  }
  AppendPadded(h, label, L + 1);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const core::DateTime now = core::Now();
  char stamp[32];
  // The stamp has 17 characters, as in "05 Mar 2024 14:30", and fills its 18-byte field with the
  // closing zero. The remainders keep each part to its digits, and the clamp keeps the month
  // inside the table.
  std::snprintf(stamp, sizeof stamp, "%02d %s %04d %02d:%02d", now.day % 100,
                kMonths[std::clamp(now.month, 1, 12) - 1], now.year % 10000, now.hour % 100, now.minute % 100);
  AppendPadded(h, std::string(stamp).substr(0, 17), 18);

  // The descriptions are stored as one list after another, not variable by variable: all types,
  // then all names, and so on. Each loop must run over the same columns in the same order.
  for (const Column& c : columns_) h += static_cast<char>(stata::TypeCode(d, c.type, c.width));
  for (const std::string& n : names_) AppendPadded(h, n, W);
  // The sort list has one 2-byte entry per variable and a closing one; all zeros means the data is
  // not marked as sorted.
  h.append(static_cast<std::size_t>(2 * nvar + 2), '\0');
  for (const Column& c : columns_) AppendPadded(h, c.format, 12);
  for (const Column& c : columns_)
    AppendPadded(h, c.labelSet >= 0 ? labels_.sets[static_cast<std::size_t>(c.labelSet)].name : "", W);
  for (const Column& c : columns_) AppendPadded(h, core::Trim(c.field->FVariableLabel), L + 1);
  // A zero type and a zero length end the expansion fields, so there are none, and the first row
  // follows directly.
  h.append(static_cast<std::size_t>(1 + d.expansionLen), '\0');
  out_->Write(h);
}

// Call once, after the last record. The tables must follow the rows, and the row count must be set
// before the commit. The warning about cut labels comes last, once for all sets.
void StataWriter::Finish(ExportContext& context) {
  const Dialect& d = *dialect_;

  // Value label tables in the layout of the dialect. The file ends after the
  // last table: readers take whatever follows the data as more tables, so no
  // end-of-file mark is added.
  std::string t, texts;
  std::vector<std::uint32_t> offsets;
  for (const StataLabelSet& s : labels_.sets) {
    t.clear();
    const std::size_t n = s.entries.size();
    // The short table is the count, the name, all codes, then all texts in the same order, so a
    // code and its text are matched by position.
    if (d.shortLabelTables) {
      AppendLE(t, n, 2);
      AppendPadded(t, s.name, d.labelTableNameWidth);
      for (const auto& e : s.entries) AppendLE(t, static_cast<std::uint16_t>(e.first), 2);
      for (const auto& e : s.entries) {
        // Eight bytes without a terminator: a label of 8 characters fills them.
        if (e.second.size() > 8) labelsCut_ = true;
        const std::string text = e.second.substr(0, 8);
        t += text;
        t.append(8 - text.size(), '\0');
      }
      out_->Write(t);
      continue;
    }
    texts.clear();
    offsets.clear();
    for (const auto& e : s.entries) {
      // Each offset is where the text starts in the joined block: "No" and "Yes" start at 0 and 3,
      // and the block is 7 bytes with its zeros.
      offsets.push_back(static_cast<std::uint32_t>(texts.size()));
      texts += e.second;
      texts += '\0';
    }
    // The length covers the two 4-byte counts, an offset and a code per entry, and the texts, but
    // not the name or the 3 filler bytes: for "No" and "Yes" it is 8 + 16 + 7 = 31.
    AppendLE(t, 8 + 8 * n + texts.size(), 4);
    AppendPadded(t, s.name, d.labelTableNameWidth);
    t.append(3, '\0');
    AppendLE(t, n, 4);
    AppendLE(t, texts.size(), 4);
    for (std::uint32_t o : offsets) AppendLE(t, o, 4);
    for (const auto& e : s.entries) AppendLE(t, static_cast<std::uint32_t>(e.first), 4);
    t += texts;
    out_->Write(t);
  }
  std::string rows;
  AppendLE(rows, static_cast<std::uint32_t>(context.counters.recordsExported), 4);
  out_->WriteAt(6, rows);  // after the format, byte order, file type, filler and variable count
  out_->Commit();
  out_.reset();
  if (labelsCut_)
    core::ShowMessageDlg(
        context.ui,
        core::WithLineBreaks("Stata version 4 and 5 can only handle value labels up~to a length of 8 characters.") + "\r\r" +
            core::WithLineBreaks(core::Format("%s contains value labels with a length of more~than 8 characters. These have "
                                "been truncated to 8 characters.",
                                {context.df.RecFileName})),
        core::MsgKind::Warning, core::mbOK);
}

}  // namespace quendra::exchange

/*
 * Imports an SPSS or Stata file as a data file, with a check file for its labels and missing
 * values. ImportRun::Run reads the source twice through ReadStat: the first pass collects
 * variables and label sets and measures the values, PlanFields then fixes types and widths, and
 * the second pass writes the records. ReadStat's callbacks reach the run through their context
 * pointer and leave failures in `error_`, which Parse raises once the library has returned. Output
 * goes to temporary files that are renamed only at the end, so a failed or cancelled run leaves
 * existing files as they were.
 */
#include "exchange/readstat/readstat_reader.h"

#include <readstat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "checks/check_file_save.h"
#include "checks/check_writer.h"
#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/notes.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_writer.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"
#include "exchange/imported_field.h"
#include "exchange/output_file.h"

namespace quendra::exchange {
namespace {

const char* PackageName(NativeFormat f) { return f == NativeFormat::Sav ? "SPSS" : "Stata"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The field a variable becomes, and how its values are read.
struct ImportVariable {
  std::string sourceName;
  std::string name;
  std::string label;
  std::string labelSet;  // as named in the file
  bool text = false;
  bool strl = false;  // a Stata strL: its width comes from the values alone
  // Kept for the looser tolerance of 4-byte floats and for the default widths of integer variables
  // without values.
  readstat_type_t type = READSTAT_TYPE_DOUBLE;
  int fieldType = core::ftText;
  int length = 1;
  int decimals = 0;
  // Numbers: the display format's width (0 none) and the most decimals the
  // field takes; `general` when the format names no decimals (Stata's %g).
  int formatWidth = 0;
  // At most 4. A format without known decimals gets 4 here, and PlanFields lowers the result to
  // what the values need.
  int maxDecimals = 0;
  bool general = false;
  std::vector<double> missing;  // SPSS discrete user-missing values
  bool boolean = false;         // 0/1 with the set No/Yes: a Boolean field (Y/N)
  // What the values need, measured before the data file is made.
  bool anyValue = false;
  // Starts true and stays true when no value is seen, so a variable holding nothing but missing
  // values can still become Boolean.
  bool onlyZeroOne = true;
  int neededDecimals = 0;          // 5: more than a data file keeps
  // A general format fills all five entries; any other fills only the one at `maxDecimals`.
  std::array<std::size_t, 5> widest{};  // at 0 to 4 decimals
  std::size_t widestText = 0;
  // Counted from 1; 0 means that no value is rounded.
  std::int64_t roundedRecord = 0;  // the first record whose value is rounded
  std::array<bool, 3> tagSeen{};
  // PlanFields sets those for which a label gives a code. CreateFile fills the rest with digit
  // patterns before the second pass reads them.
  std::array<std::string, 3> tagText;  // what .a, .b and .c stand for in the field
};

// Width and decimals of a display format: "F8.2", "%9.2f", "%10.0g" ("g": no decimals known).
bool FormatWidth(const std::string& format, int& width, int& decimals, bool& general) {
  // Skips everything before the first digit, such as letters or a percent sign. "%9.2f" gives
  // width 9 and 2 decimals. A format without digits, or with width 0, yields false, and the caller
  // then treats it as general.
  std::size_t i = 0;
  while (i < format.size() && !IsDigit(format[i])) ++i;
  if (i == format.size()) return false;
  // The loop stops once the width reaches 1000, so a long row of digits cannot overflow the int.
  width = 0;
  while (i < format.size() && IsDigit(format[i]) && width < 1000) width = width * 10 + (format[i++] - '0');
  decimals = 0;
  if (i < format.size() && format[i] == '.') {
    ++i;
    while (i < format.size() && IsDigit(format[i]) && decimals < 1000) decimals = decimals * 10 + (format[i++] - '0');
  }
  general = !format.empty() && format[0] == '%' && format.find('g') != std::string::npos;
  return width > 0;
}

// The date type of a display format, or -1 when it is not a date.
int DateTypeOf(NativeFormat f, const std::string& format) {
  std::string up = core::UpperCase(format);
  if (f == NativeFormat::Sav) {
    if (up.rfind("ADATE", 0) == 0) return core::ftDateMDY;
    if (up.rfind("SDATE", 0) == 0) return core::ftDateYMD;
    if (up.rfind("EDATE", 0) == 0 || up.rfind("DATE", 0) == 0) return core::ftDateDMY;
    return -1;
  }
  if (up.rfind("%TD", 0) != 0 && up != "%D") return -1;
  // The order of the parts decides. "%tdCCYY-NN-DD" is year first, "%tdNN/DD/CCYY" month first,
  // and a bare "%td", which names no parts, falls through to day first.
  const std::size_t dd = up.find("DD"), nn = up.find("NN"), yy = up.find("CCYY");
  if (yy != std::string::npos && (dd == std::string::npos || yy < dd)) return core::ftDateYMD;
  if (nn != std::string::npos && dd != std::string::npos && nn < dd) return core::ftDateMDY;
  return core::ftDateDMY;
}

// The text that stands for .a, .b or .c (code 1-3) in a field: its digits all 9, 8 or 7.
std::string CodePattern(const ImportVariable& v, int code) {
  // Code 1 gives '9', 2 gives '8' and 3 gives '7'. Length 3 without decimals and code 1 make
  // "999"; length 5 with 2 decimals and code 2 make "88.88". PlanFields raises the length to at
  // least decimals + 2, which leaves room for the one whole digit used as a minimum here.
  const char digit = static_cast<char>('9' - (code - 1));
  if (v.decimals <= 0) return std::string(static_cast<std::size_t>(std::min(v.length, 9)), digit);
  const int whole = std::max(v.length - v.decimals - 1, 1);
  return std::string(static_cast<std::size_t>(whole), digit) + "." + std::string(static_cast<std::size_t>(v.decimals), digit);
}

std::string FormatNumber(double x, int decimals) {
  // The largest double has 309 digits before the point, so 400 bytes hold it with its sign and the
  // few decimals used here.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string s = buf;
  // A value that rounds to zero loses its minus sign: -0.004 with 2 decimals is written "0.00",
  // not "-0.00". Codes and values are compared as text, so zero must have one spelling.
  if (s == "-0" || s.find_first_not_of("-0.") == std::string::npos) s.erase(0, s[0] == '-' ? 1 : 0);
  return s;
}

// The fewest decimals (0 to 4) that hold `x`, 5 when it needs more. A 4-byte
// float holds about 7 digits, so its nearest decimal counts as exact.
int DecimalsNeeded(double x, readstat_type_t type) {
  // The tolerance is absolute up to 1 and grows with the value beyond it. 2.5 fails at 0 decimals
  // (it rounds to 3) and passes at 1. A float 0.1 is off by about 1.5e-9 and still counts as 1
  // decimal, while one third needs more than 4 and gives 5.
  const double tolerance = (type == READSTAT_TYPE_FLOAT ? 1e-6 : 1e-9) * std::max(1.0, std::fabs(x));
  double scale = 1;
  for (int d = 0; d <= 4; ++d, scale *= 10)
    if (std::fabs(x - std::round(x * scale) / scale) <= tolerance) return d;
  return 5;
}

// Control characters would break the lines of the data and check files.
std::string Blanked(std::string s) {
  // One blank replaces one byte, so lengths do not change.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return s;
}

std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// UTF-8 `text` for a message: what Windows-1252 holds as it is, any other
// character as <U+03A9> and a byte that is no UTF-8 as <xC3>.
std::string ReadableText(const std::string& text) {
  std::string out;
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The first byte tells how long the UTF-8 character is; 0 marks a byte that cannot start one.
    const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n > 0 && i + n <= text.size() && core::IsValidUtf8(text.substr(i, n))) {
      std::string one;
      if (Utf8ToCp1252Exact(text.substr(i, n), one)) {
        out += one;
      } else {
        // Takes the payload bits of the first byte and then adds 6 bits from each following byte.
        // CE A9 gives 0x0E, then 0x0E << 6 | 0x29 = 0x3A9.
        std::uint32_t cp = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
        out += buf;
      }
      i += n;
    } else {
      std::snprintf(buf, sizeof buf, "<x%02X>", static_cast<unsigned>(b));
      out += buf;
      // Moves on by a single byte, so reading picks up again at the next valid character.
      ++i;
    }
  }
  return Blanked(out);
}

// Keeps ASCII letters and digits only; underscores and periods are dropped. A name left empty or
// starting with a digit gets "V" and the variable's number in front: "2nd_visit" at index 4
// becomes "V52ndvisit". The result is not yet unique, which Variable takes care of.
std::string CleanName(const std::string& raw, int nameCase, std::size_t index) {
  std::string name;
  for (char c : raw) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c))) continue;
    if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    name += c;
  }
  if (name.empty() || IsDigit(name[0])) name = (nameCase == 1 ? "v" : "V") + std::to_string(index + 1) + name;
  return name.substr(0, core::kMaxFieldNameLength);
}

// For a text value the later steps ask `value` only for its type. Its characters are copied into
// `stringKey` while the callback runs.
struct LabelEntry {
  readstat_value_t value;
  std::string stringKey;  // Windows-1252, control characters blanked
  std::string label;      // Windows-1252, control characters blanked, trimmed
};

// The state of one import. It keeps references to `ui` and `request`, so both must outlive it.
// ReadStat receives a pointer to this object, and every static callback casts it back.
class ImportRun {
 public:
  ImportRun(core::Interaction& ui, const NativeImportRequest& request) : ui_(ui), request_(request) {}
  NativeImportResult Run();

  // ReadStat's callbacks; each catches its own failures (they must not cross C frames).
  static int OnMetadata(readstat_metadata_t* m, void* ctx);
  static int OnVariable(int index, readstat_variable_t* v, const char* labels, void* ctx);
  static int OnMeasure(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx);
  static int OnValue(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx);
  static int OnValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx);
  static void OnError(const char* message, void* ctx);

 private:
  // Stores the message and tells ReadStat to stop. The exception ends here, and Parse throws a new
  // one with the stored text after the C code has returned.
  template <class F>
  int Guard(F&& f) {
    try {
      return f();
    } catch (const ExportError& e) {
      error_ = e.what();
    } catch (const core::CoreError& e) {
      error_ = e.what();
    } catch (const std::bad_alloc&) {
      error_ = "Not enough memory to import the file.";
    }
    return READSTAT_HANDLER_ABORT;
  }
  std::string ToCp1252(const char* utf8, const std::string& where);
  void Parse(bool measure);
  ImportVariable& VariableOf(readstat_variable_t* rv);
  void Variable(int index, readstat_variable_t* v, const char* labels);
  void Measure(int obs, readstat_variable_t* v, readstat_value_t value);
  void PlanFields();
  bool AskRounding();
  void CreateFile();
  std::string FieldText(ImportVariable& v, readstat_value_t value, const std::string& where);
  int Value(int obs, readstat_variable_t* v, readstat_value_t value);
  void AddValueLabels();

  core::Interaction& ui_;
  const NativeImportRequest& request_;
  std::string error_;
  // Kept apart from `error_`, because an abort by the user also makes ReadStat report an error.
  bool cancelled_ = false;
  // Negative means that the number of records is not known; Run then skips its comparison with the
  // records written.
  std::int64_t rowCount_ = -1;
  std::int64_t measuredRows_ = 0;
  std::string fileLabel_;
  // In ReadStat's order: the variable index selects the entry here and, after CreateFile, the
  // field in `df_`. Nothing may be reordered or removed.
  std::vector<ImportVariable> vars_;
  std::map<std::string, std::vector<LabelEntry>> labelSets_;
  std::unique_ptr<core::TDatafileInfo> df_;
  // Members are destroyed in reverse order, so after a failure `writer_` goes before `out_`
  // removes the temporary file it was writing to.
  std::unique_ptr<OutputFile> out_;
  std::unique_ptr<core::RecWriter> writer_;
  std::int32_t records_ = 0;
  // False after the user declined to abort; a new question waits until the cancel request has been
  // seen cleared.
  bool cancelArmed_ = true;
  std::set<std::string> otherCodes_;  // fields where .d to .z became empty
  std::vector<std::string> leftOut_;  // codes no field could hold, as "FIELD code"
};

std::string ImportRun::ToCp1252(const char* utf8, const std::string& where) {
  std::string out;
  // ReadStat hands over a null pointer for an absent label or text; it counts as empty.
  if (!utf8) return out;
  if (!Utf8ToCp1252Exact(utf8, out))
    Fail(where + " holds characters that Windows-1252 cannot hold: " + ReadableText(utf8));
  return out;
}

int ImportRun::OnMetadata(readstat_metadata_t* m, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    run->rowCount_ = readstat_get_row_count(m);
    const char* label = readstat_get_file_label(m);
    if (label) run->fileLabel_ = core::Trim(Blanked(run->ToCp1252(label, "The file label"))).substr(0, 50);
    return READSTAT_HANDLER_OK;
  });
}

int ImportRun::OnVariable(int index, readstat_variable_t* v, const char* labels, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    run->Variable(index, v, labels);
    return READSTAT_HANDLER_OK;
  });
}

void ImportRun::Variable(int index, readstat_variable_t* rv, const char* labels) {
  // Checked before the variable is added, so at most 10000 are kept.
  if (vars_.size() >= 10000) Fail("The file has more variables than a data file can hold.");
  ImportVariable v;
  v.sourceName = readstat_variable_get_name(rv) ? readstat_variable_get_name(rv) : "";
  const std::string where = "Variable " + v.sourceName;
  v.label = core::Trim(Blanked(ToCp1252(readstat_variable_get_label(rv), where + " (its label)"))).substr(0, 80);
  v.labelSet = labels ? labels : "";
  const std::string format = readstat_variable_get_format(rv) ? readstat_variable_get_format(rv) : "";
  std::string name = CleanName(v.sourceName, request_.nameCase, static_cast<std::size_t>(index));
  auto taken = [&](const std::string& n) {
    for (const ImportVariable& o : vars_)
      if (core::UpperCase(o.name) == core::UpperCase(n)) return true;
    return false;
  };
  // Names are compared without regard to case. With `nameCase` 2, "Q1" followed by "q_1" clashes
  // as "q1" and the second becomes "q11". The name is built anew from the source each time and cut
  // by the length of the number, so numbers do not pile up and the limit holds.
  for (int k = 1; taken(name); ++k) {
    const std::string number = std::to_string(k);
    name = CleanName(v.sourceName, request_.nameCase, static_cast<std::size_t>(index))
               .substr(0, static_cast<std::size_t>(core::kMaxFieldNameLength) - number.size()) + number;
  }
  v.name = name;
  v.type = readstat_variable_get_type(rv);
  if (readstat_variable_get_type_class(rv) == READSTAT_TYPE_CLASS_STRING) {
    v.text = true;
    v.strl = v.type == READSTAT_TYPE_STRING_REF;
    v.fieldType = core::ftText;
    const std::size_t width = v.strl ? 1 : readstat_variable_get_storage_width(rv);
    // A declared width above the limit is cut here without complaint; Measure refuses the file
    // only when an actual text is too long.
    v.length = static_cast<int>(std::clamp<std::size_t>(width, 1, core::kMaxTextLength));
  } else if (const int dateType = DateTypeOf(request_.format, format); dateType >= 0) {
    v.fieldType = dateType;
    // Enough for day, month, a four-digit year and two separators. Measure and PlanFields leave
    // this width alone.
    v.length = 10;
  } else {
    int width = 0, decimals = 0;
    bool general = false;
    // "F8.2" gives width 8 and 2 decimals. "%9.0g" is general: its width is ignored and up to 4
    // decimals are allowed.
    v.general = !FormatWidth(format, width, decimals, general) || general;
    v.formatWidth = v.general ? 0 : width;
    v.maxDecimals = v.general ? 4 : std::min(decimals, 4);
    // Stops at three values, the number of missing values a field takes in CreateFile.
    for (int i = 0; i < readstat_variable_get_missing_ranges_count(rv) && v.missing.size() < 3; ++i) {
      const readstat_value_t lo = readstat_variable_get_missing_range_lo(rv, i);
      const readstat_value_t hi = readstat_variable_get_missing_range_hi(rv, i);
      const double a = readstat_double_value(lo), b = readstat_double_value(hi);
      if (a == b && std::isfinite(a)) v.missing.push_back(a);  // a range has no equal in a check file
    }
  }
  vars_.push_back(std::move(v));
}

ImportVariable& ImportRun::VariableOf(readstat_variable_t* rv) {
  const int index = readstat_variable_get_index(rv);
  // The index comes from the library and is used to address `vars_`, so it is checked in both
  // passes.
  if (index < 0 || static_cast<std::size_t>(index) >= vars_.size()) Fail("The file's data do not match its variables.");
  return vars_[static_cast<std::size_t>(index)];
}

int ImportRun::OnMeasure(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    run->Measure(obs, v, value);
    return READSTAT_HANDLER_OK;
  });
}

// The first reading: how wide each field must be and how many decimals it
// needs, so that no value of the file is refused for its format alone.
void ImportRun::Measure(int obs, readstat_variable_t* rv, readstat_value_t value) {
  ImportVariable& v = VariableOf(rv);
  // The header may not tell the number of records, so the highest one seen is kept. Run uses it to
  // decide whether a second pass is needed.
  measuredRows_ = std::max<std::int64_t>(measuredRows_, obs + 1);
  const std::string where = core::Format("Record %d, field %s", {std::to_string(obs + 1), v.name});
  if (v.text) {
    // Must treat the text exactly as FieldText does; otherwise the width measured here would not
    // be the width written later.
    const std::string s = RightTrimmed(Blanked(ToCp1252(readstat_string_value(value), where)));
    if (s.size() > static_cast<std::size_t>(core::kMaxTextLength))
      Fail(where + core::Format(": the text is %d characters long; a text field holds at most %d.",
                                {std::to_string(s.size()), std::to_string(core::kMaxTextLength)}));
    v.widestText = std::max(v.widestText, s.size());
    return;
  }
  if (readstat_value_is_tagged_missing(value)) {
    // Setting bit 0x20 turns an upper-case ASCII letter into lower case, so the tag compares as
    // 'a' to 'z' either way.
    const char tag = static_cast<char>(readstat_value_tag(value) | 0x20);
    if (tag >= 'a' && tag <= 'c') v.tagSeen[static_cast<std::size_t>(tag - 'a')] = true;
    return;
  }
  // System-missing values, like infinite ones below, become empty fields and need neither width
  // nor decimals.
  if (readstat_value_is_system_missing(value)) return;
  const double x = readstat_double_value(value);
  if (!std::isfinite(x)) return;
  if (core::IsDateType(v.fieldType)) {
    // SPSS counts seconds from 14 October 1582 and Stata days from 1 January 1960. An SPSS value
    // of 86400 is therefore 15 October 1582. floor() drops the time of day and sends values before
    // the origin to the earlier day. FieldText repeats this calculation and must stay in step with
    // it.
    const double day = request_.format == NativeFormat::Sav ? std::floor(x / 86400.0) + core::EncodeDate(1582, 10, 14)
                                                            : std::floor(x) + core::EncodeDate(1960, 1, 1);
    if (day < core::EncodeDate(1, 1, 1) || day > core::EncodeDate(9999, 12, 31)) Fail(where + ": no such date.");
    return;
  }
  v.anyValue = true;
  v.onlyZeroOne = v.onlyZeroOne && (x == 0 || x == 1);
  const int needed = DecimalsNeeded(x, v.type);
  v.neededDecimals = std::max(v.neededDecimals, needed);
  // Only the first such record is kept, for the question in AskRounding. With format "F8.2" a
  // value 1.234 in record 7 needs 3 decimals, so 7 is noted.
  if (needed > v.maxDecimals && v.roundedRecord == 0) v.roundedRecord = obs + 1;
  const std::string whole = FormatNumber(x, 0);
  // Even without decimals the number would be too wide, so rounding cannot help and the import
  // stops.
  if (whole.size() > static_cast<std::size_t>(core::kMaxNumericLength)) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.15g", x);
    Fail(where + core::Format(": the value %s needs %d digits; a number field holds at most %d characters.",
                              {shown, std::to_string(whole.size()), std::to_string(core::kMaxNumericLength)}));
  }
  // The final decimals of a general format are known only after the last value, so the width is
  // measured for all five possibilities. A fixed format needs just its own.
  for (int d = v.general ? 0 : v.maxDecimals; d <= (v.general ? 4 : v.maxDecimals); ++d)
    v.widest[static_cast<std::size_t>(d)] = std::max(v.widest[static_cast<std::size_t>(d)], FormatNumber(x, d).size());
}

// A one-digit whole number labelled with exactly 0 "No" and 1 "Yes" (the
// set our writers give to Boolean fields) is a Boolean.
bool IsBooleanSet(const std::string& name, const std::map<std::string, std::vector<LabelEntry>>& sets) {
  // The name alone is enough here. Any other set must hold exactly the two entries, in either
  // order; a tagged or text entry rules it out.
  if (name == kBooleanLabelSet) return true;
  auto it = sets.find(name);
  if (it == sets.end() || it->second.size() != 2) return false;
  std::set<std::pair<double, std::string>> entries;
  for (const LabelEntry& e : it->second) {
    if (readstat_value_type(e.value) == READSTAT_TYPE_STRING || readstat_value_is_tagged_missing(e.value)) return false;
    entries.insert({readstat_double_value(e.value), e.label});
  }
  return entries == std::set<std::pair<double, std::string>>{{0.0, "No"}, {1.0, "Yes"}};
}

// The code a label of .a, .b or .c gives: a number as its text (how our
// export keeps a missing value without label), or the one number of the set
// with the same label. NaN when it names none.
double TaggedCode(const LabelEntry& tagged, const std::vector<LabelEntry>& set) {
  // If .a is labelled "99" the code is 99. If it is labelled "Refused" and the set also labels 9
  // "Refused", the code is 9. Two numbers with that label leave the choice open and give NaN.
  double x = 0;
  if (ReadExportNumber(tagged.label, x)) return x;
  double found = std::nan("");
  int count = 0;
  for (const LabelEntry& e : set)
    if (readstat_value_type(e.value) != READSTAT_TYPE_STRING && !readstat_value_is_tagged_missing(e.value) &&
        e.label == tagged.label && !tagged.label.empty()) {
      found = readstat_double_value(e.value);
      ++count;
    }
  return count == 1 ? found : std::nan("");
}

// Each field's type, width and decimals from its format, its values and the
// codes its missing values and labels name.
void ImportRun::PlanFields() {
  for (ImportVariable& v : vars_) {
    const std::vector<LabelEntry>* set = nullptr;
    // The pointer stays valid throughout the loop, because the sets are only read here.
    if (auto it = labelSets_.find(v.labelSet); !v.labelSet.empty() && it != labelSets_.end()) set = &it->second;
    if (v.text) {
      // A strL starts from 1, since its declared width says nothing. Other texts keep at least
      // their declared width.
      std::size_t length = std::max<std::size_t>(v.strl ? 1 : v.length, v.widestText);
      if (set)  // room for the labelled texts the check file can name
        for (const LabelEntry& e : *set)
          if (readstat_value_type(e.value) == READSTAT_TYPE_STRING && !e.label.empty() && e.stringKey.size() <= 30)
            length = std::max(length, e.stringKey.size());
      v.length = static_cast<int>(length);
      continue;
    }
    if (core::IsDateType(v.fieldType)) continue;
    // The codes the check file will name.
    std::vector<double> codes = v.missing;
    // NaN stands for "no code", because 0 is a possible one.
    std::array<double, 3> tagCode{std::nan(""), std::nan(""), std::nan("")};
    if (set) {
      for (const LabelEntry& e : *set) {
        if (readstat_value_type(e.value) == READSTAT_TYPE_STRING) continue;
        if (!readstat_value_is_tagged_missing(e.value)) {
          // A number without label text needs no room, because it will not appear among the value
          // labels.
          if (!e.label.empty()) codes.push_back(readstat_double_value(e.value));
          continue;
        }
        const char tag = static_cast<char>(readstat_value_tag(e.value) | 0x20);
        if (tag < 'a' || tag > 'c') continue;
        tagCode[static_cast<std::size_t>(tag - 'a')] = TaggedCode(e, *set);
        if (std::isfinite(tagCode[static_cast<std::size_t>(tag - 'a')])) codes.push_back(tagCode[static_cast<std::size_t>(tag - 'a')]);
      }
    }
    if (v.general) {
      // With values 1.5 and 120 one decimal is needed; "120.0" is the widest text, so the field
      // gets length 5. A code with more decimals raises the number further, up to 4.
      int decimals = v.anyValue ? std::min(v.neededDecimals, 4) : 0;
      for (double c : codes) decimals = std::max(decimals, std::min(DecimalsNeeded(c, READSTAT_TYPE_DOUBLE), 4));
      v.decimals = decimals;
      v.length = static_cast<int>(v.widest[static_cast<std::size_t>(decimals)]);
      if (!v.anyValue && codes.empty()) {  // nothing to measure: room for what the type holds
        const bool integerType = v.type == READSTAT_TYPE_INT8 || v.type == READSTAT_TYPE_INT16 || v.type == READSTAT_TYPE_INT32;
        // Room for the smallest value of each integer type: "-128" is 4 characters, "-32768" 6 and
        // "-2147483648" 11.
        v.length = !integerType ? 14 : v.type == READSTAT_TYPE_INT8 ? 4 : v.type == READSTAT_TYPE_INT16 ? 6 : 11;
        v.decimals = integerType ? 0 : 4;
      }
    } else {
      v.decimals = v.maxDecimals;
      // The values win over a format that is too narrow: "F3.0" with a value 12345 gives length 5.
      v.length = std::max(v.formatWidth, static_cast<int>(v.widest[static_cast<std::size_t>(v.decimals)]));
    }
    // A digit and the point must fit before the decimals: 2 decimals need at least 4 characters,
    // as in "0.12".
    if (v.decimals > 0) v.length = std::max(v.length, v.decimals + 2);
    v.length = std::clamp(v.length, 1, core::kMaxNumericLength);
    v.fieldType = v.decimals == 0 ? core::ftInteger : core::ftFloat;

    // Tested before codes can widen the field, since a Boolean needs length 1. Fields that pass
    // skip the steps below and so carry no missing values.
    if (v.fieldType == core::ftInteger && v.length == 1 && set && v.onlyZeroOne && IsBooleanSet(v.labelSet, labelSets_)) {
      v.boolean = true;
      v.fieldType = core::ftBoolean;
      v.missing.clear();
      continue;
    }
    // Room for every code that the field's decimals can write as it is.
    auto fits = [&](double c, std::string& text) {
      // `text` is filled in even when the answer is false. A code that would be rounded does not
      // fit: 9.5 in a field without decimals would turn into another number.
      text = FormatNumber(c, v.decimals);
      return DecimalsNeeded(c, READSTAT_TYPE_DOUBLE) <= v.decimals && text.size() <= static_cast<std::size_t>(core::kMaxNumericLength);
    };
    std::string text;
    // Widens the field for labels and missing values that no record may hold: length 2 and a code
    // 999 give length 3.
    for (double c : codes)
      if (fits(c, text)) v.length = std::max(v.length, static_cast<int>(text.size()));
    std::vector<double> kept;
    // A missing value that does not fit is reported at the end of the import and does not stop it.
    for (double c : v.missing) {
      if (fits(c, text)) kept.push_back(c);
      else leftOut_.push_back(v.name + " " + FormatNumber(c, 4));
    }
    v.missing = kept;
    for (std::size_t k = 0; k < 3; ++k) {
      const double c = tagCode[k];
      if (std::isnan(c)) continue;
      if (fits(c, text)) v.tagText[k] = text;
      else leftOut_.push_back(v.name + " " + FormatNumber(c, 4));
    }
  }
}

// Asks once per field whose values need more decimals than it keeps.
bool ImportRun::AskRounding() {
  for (const ImportVariable& v : vars_) {
    // Texts, dates and Booleans are not written with decimals. A single "no" ends the import, and
    // as CreateFile has not run yet, nothing has been written.
    if (v.text || v.boolean || core::IsDateType(v.fieldType) || v.roundedRecord == 0) continue;
    if (core::ShowMessageDlg(ui_,
                             core::WithLineBreaks(core::Format("Data in record %d, field %s will be rounded to %d decimals",
                                                               {std::to_string(v.roundedRecord), v.name,
                                                                std::to_string(v.decimals)}) +
                                                  "~~Continue import?"),
                             core::MsgKind::Confirmation, core::mbYes | core::mbNo) != core::mbYes)
      return false;
  }
  return true;
}

void ImportRun::CreateFile() {
  df_ = core::NewDataFileInfo();
  if (!df_) Fail(core::TooManyDataFilesMessage());
  out_ = std::make_unique<OutputFile>(request_.dataFile);
  // The records are written straight to the temporary path by the data file's own writer; `out_`
  // only removes or renames that file.
  df_->RecFileName = out_->tempPath();
  df_->FileLabel = fileLabel_;
  df_->AutoFieldNames = false;
  std::size_t longest = 0;
  for (const ImportVariable& v : vars_) longest = std::max(longest, v.label.size());
  int line = 1;
  for (ImportVariable& v : vars_) {
    auto f = LabelledImportField(v.name, v.fieldType, v.length, v.decimals, v.label, longest, line++);
    std::vector<std::string> missing;
    // Formatted like the values in FieldText, so a missing value in a record has the same text as
    // its declaration.
    for (double m : v.missing) missing.push_back(FormatNumber(m, v.decimals));
    // .a, .b and .c: the codes their labels give, else the 9, 8, 7 patterns.
    // A code given by a label is a missing value even when no record holds it.
    const bool anyCode = !v.tagText[0].empty() || !v.tagText[1].empty() || !v.tagText[2].empty();
    const bool anyTag = v.tagSeen[0] || v.tagSeen[1] || v.tagSeen[2];
    if (!v.text && !v.boolean && !core::IsDateType(v.fieldType))
      for (std::size_t k = 0; k < 3; ++k) {
        const bool labelled = !v.tagText[k].empty();
        // Filled in even when the code is not declared, so that FieldText finds a text for each of
        // the three tags.
        if (!labelled) v.tagText[k] = CodePattern(v, static_cast<int>(k) + 1);
        // A pattern is declared when its tag occurs, and all three are when some tag occurs but no
        // label gives a code. With length 2, .a labelled 99 and .b in the data, "99" and "88" are
        // declared; with .b alone and no labels, "99", "88" and "77".
        if (labelled || v.tagSeen[k] || (anyTag && !anyCode)) missing.push_back(v.tagText[k]);
      }
    std::vector<std::string> unique;
    // A tag's code can equal a missing value already listed, and a duplicate would use up one of
    // the three places.
    for (const std::string& m : missing)
      if (std::find(unique.begin(), unique.end(), m) == unique.end()) unique.push_back(m);
    for (std::size_t k = 0; k < unique.size() && k < 3; ++k) f->FMissingValues[k] = unique[k];
    df_->FieldList.push_back(std::move(f));
  }
  switch (core::CreateDataFile(ui_, *df_)) {
    case core::CreateResult::Created: break;
    // Returns with `writer_` still empty, by which Run knows that no progress display was begun.
    case core::CreateResult::Cancelled: cancelled_ = true; return;
    case core::CreateResult::Failed: Fail(core::Format(core::GetText(20416), {request_.dataFile}) + "~Import terminates");
  }
  writer_ = core::RecWriter::Append(*df_);
  if (!writer_) Fail(core::Format(core::GetText(20416), {request_.dataFile}) + "~Import terminates");
  const std::int64_t total = std::max<std::int64_t>(rowCount_, 0);
  ui_.progressBegin(std::string("Import from ") + PackageName(request_.format), total < 3 ? 2 : total - 2);
}

int ImportRun::OnValue(int obs, readstat_variable_t* v, readstat_value_t value, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] { return run->Value(obs, v, value); });
}

std::string ImportRun::FieldText(ImportVariable& v, readstat_value_t value, const std::string& where) {
  if (v.text) return RightTrimmed(Blanked(ToCp1252(readstat_string_value(value), where)));
  if (readstat_value_is_tagged_missing(value)) {
    const char tag = static_cast<char>(readstat_value_tag(value) | 0x20);
    // Dates and Booleans have no digit pattern for a missing code, so every tag becomes empty
    // there, as .d to .z do in other fields. The field's name is kept for the warning at the end.
    if (tag >= 'a' && tag <= 'c' && !core::IsDateType(v.fieldType) && !v.boolean)
      return v.tagText[static_cast<std::size_t>(tag - 'a')];
    otherCodes_.insert(v.name);
    return {};
  }
  if (readstat_value_is_system_missing(value)) return {};
  const double x = readstat_double_value(value);
  if (!std::isfinite(x)) return {};
  // Only 0 and 1 were seen when this field was made Boolean, so anything but 1 is 0.
  if (v.boolean) return x == 1 ? "Y" : "N";
  if (core::IsDateType(v.fieldType)) {
    const double day = request_.format == NativeFormat::Sav ? std::floor(x / 86400.0) + core::EncodeDate(1582, 10, 14)
                                                            : std::floor(x) + core::EncodeDate(1960, 1, 1);
    return core::DateValueToText(v.fieldType, day);
  }
  return FormatNumber(x, v.decimals);
}

int ImportRun::Value(int obs, readstat_variable_t* rv, readstat_value_t value) {
  const int index = readstat_variable_get_index(rv);
  ImportVariable& v = VariableOf(rv);
  core::TeField& f = *df_->FieldList[static_cast<std::size_t>(index)];
  const std::string where = core::Format("Record %d, field %s", {std::to_string(obs + 1), v.name});
  f.FFieldText = FieldText(v, value, where);
  if (f.FFieldText.size() > static_cast<std::size_t>(v.length))  // the file changed since it was measured
    Fail(where + core::Format(": the value %s is wider than the field (%d characters).",
                              {f.FFieldText, std::to_string(v.length)}));
  // Values arrive one at a time, record by record in variable order. The fields gather them, and
  // the record is written when the last variable has come.
  if (static_cast<std::size_t>(index) + 1 < vars_.size()) return READSTAT_HANDLER_OK;

  const std::int64_t r = obs + 1;
  // Without a declared count the current record serves as the total, so the progress never passes
  // it.
  const std::int64_t total = std::max<std::int64_t>(rowCount_, r);
  if (core::IsProgressStep(total, r))
    ui_.progressStep(r, core::Format(" Importing record no. %d of %d", {std::to_string(r), std::to_string(total)}));
  df_->CurRecDeleted = false;
  core::WriteNextRecord(*df_, *writer_);
  ++records_;
  // The question is asked once per request. After a "no" it stays silent until cancelRequested()
  // has been false, and only then can a new request raise it again.
  if (!ui_.cancelRequested()) {
    cancelArmed_ = true;
  } else if (cancelArmed_) {
    cancelArmed_ = false;
    if (core::WarningYesNo(ui_, "Abort import?") == core::mbYes) {
      // Set before the abort, so that Parse returns quietly instead of reporting the error code
      // that follows.
      cancelled_ = true;
      return READSTAT_HANDLER_ABORT;
    }
  }
  return READSTAT_HANDLER_OK;
}

int ImportRun::OnValueLabel(const char* set, readstat_value_t value, const char* label, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  return run->Guard([&] {
    const std::string name = set ? set : "";
    auto& entries = run->labelSets_[name];
    // Bounds the memory a damaged or huge label set can take.
    if (entries.size() >= 100000) Fail("Value label set " + name + " has too many entries.");
    LabelEntry e{value, {}, core::Trim(Blanked(run->ToCp1252(label, "A value label of set " + name)))};
    if (readstat_value_type(value) == READSTAT_TYPE_STRING)
      e.stringKey = RightTrimmed(Blanked(run->ToCp1252(readstat_string_value(value), "A value of label set " + name)));
    entries.push_back(std::move(e));
    return READSTAT_HANDLER_OK;
  });
}

void ImportRun::OnError(const char* message, void* ctx) {
  auto* run = static_cast<ImportRun*>(ctx);
  // ReadStat's text is kept only when nothing is stored yet, so a message from Guard, which names
  // the record or field, is not replaced.
  if (run->error_.empty() && message) run->error_ = message;
}

// Reads the whole file: first to learn the variables, labels and what the
// values need, then to write the records.
void ImportRun::Parse(bool measure) {
  // Each pass has a parser of its own, freed on every way out, including the throw at the end.
  std::unique_ptr<readstat_parser_t, void (*)(readstat_parser_t*)> parser(readstat_parser_init(), readstat_parser_free);
  if (!parser) throw std::bad_alloc();
  if (measure) {
    // Labels are collected in this pass alone; registering that handler again would enter every
    // label twice.
    readstat_set_metadata_handler(parser.get(), OnMetadata);
    readstat_set_variable_handler(parser.get(), OnVariable);
    readstat_set_value_handler(parser.get(), OnMeasure);
    readstat_set_value_label_handler(parser.get(), OnValueLabel);
  } else {
    // ReadStat reads values only for the variables it has announced.
    readstat_set_variable_handler(parser.get(), [](int, readstat_variable_t*, const char*, void*) -> int { return READSTAT_HANDLER_OK; });
    readstat_set_value_handler(parser.get(), OnValue);
  }
  readstat_set_error_handler(parser.get(), OnError);
  const readstat_error_t e = request_.format == NativeFormat::Sav
                                 ? readstat_parse_sav(parser.get(), request_.sourceFile.c_str(), this)
                                 : readstat_parse_dta(parser.get(), request_.sourceFile.c_str(), this);
  // Comes before the error check, because an abort from Value also returns an error code.
  if (cancelled_) return;
  if (e != READSTAT_OK || !error_.empty()) {
    std::string why = error_.empty() ? readstat_error_message(e) : error_;
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
    Fail(core::Format("The %s file %s could not be imported:", {std::string(PackageName(request_.format)), request_.sourceFile}) +
         "~" + why + "~Nothing was imported.");
  }
}

// Value labels: each set named by a field, with the codes the field can hold.
void ImportRun::AddValueLabels() {
  // Finished sets by their new name, each with the first field that uses it. The pointers into
  // `vars_` hold because that vector no longer changes.
  std::map<std::string, std::pair<const ImportVariable*, std::shared_ptr<core::ValueLabelSet>>> built;
  for (std::size_t i = 0; i < vars_.size(); ++i) {
    const ImportVariable& v = vars_[i];
    if (v.labelSet.empty() || v.boolean || core::IsDateType(v.fieldType)) continue;
    core::TeField& f = *df_->FieldList[i];
    auto source = labelSets_.find(v.labelSet);
    if (source == labelSets_.end() || source->second.empty()) continue;
    std::string lower;
    for (char c : v.labelSet) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    lower = core::Trim(Blanked(lower)).substr(0, 40);
    if (lower.empty()) lower = "labels";
    // A set shared by fields of other decimals or widths gets one copy for each.
    std::string key = lower;
    std::shared_ptr<core::ValueLabelSet> set;
    // Looks for a set with the same source name and field shape, or else for a free name. If "yn"
    // is used by a field of length 1 and another of length 2, the second gets a copy named "yn1",
    // and a third field of length 2 shares that copy.
    for (int k = 1;; ++k) {
      auto it = built.find(key);
      if (it == built.end()) break;
      const ImportVariable& first = *it->second.first;
      if (first.labelSet == v.labelSet && first.text == v.text && first.decimals == v.decimals &&
          first.length == v.length && first.tagText == v.tagText) {
        set = it->second.second;
        break;
      }
      const std::string number = std::to_string(k);
      key = lower.substr(0, 40 - number.size()) + number;
    }
    if (!set) {
      set = std::make_shared<core::ValueLabelSet>();
      set->name = key;
      auto add = [&](const std::string& value, const std::string& label) {
        // The first label for a code stays; later ones are ignored.
        for (const core::ValueLabelItem& item : set->items)
          if (item.value == value) return;  // the same code labelled as a number and as .a
        set->items.push_back({value, label.substr(0, 80)});
      };
      for (const LabelEntry& e : source->second) {
        if (e.label.empty()) continue;  // a label without text labels nothing
        if (v.text) {
          if (readstat_value_type(e.value) != READSTAT_TYPE_STRING) continue;
          // A code that the field cannot hold, or that is longer than 30 characters, gets no label
          // and is named in the final warning.
          if (e.stringKey.size() > static_cast<std::size_t>(v.length) || e.stringKey.size() > 30) {
            leftOut_.push_back(v.name + " " + e.stringKey);
            continue;
          }
          add(e.stringKey, e.label);
        } else if (readstat_value_type(e.value) == READSTAT_TYPE_STRING) {
          continue;
        } else if (readstat_value_is_tagged_missing(e.value)) {
          const char tag = static_cast<char>(readstat_value_tag(e.value) | 0x20);
          if (tag < 'a' || tag > 'c') continue;
          const std::string& code = v.tagText[static_cast<std::size_t>(tag - 'a')];
          double x = 0;
          // A label that only names its code (what our export writes) labels nothing.
          if (code.empty() || (ReadExportNumber(e.label, x) && FormatNumber(x, v.decimals) == code)) continue;
          add(code, e.label);
        } else {
          const double x = readstat_double_value(e.value);
          const std::string text = FormatNumber(x, v.decimals);
          // The code must be written exactly: 1.5 in a field without decimals would put its label
          // on another number.
          if (DecimalsNeeded(x, READSTAT_TYPE_DOUBLE) > v.decimals || text.size() > static_cast<std::size_t>(v.length)) {
            leftOut_.push_back(v.name + " " + FormatNumber(x, 4));
            continue;
          }
          add(text, e.label);
        }
      }
      // Entered even when the set is empty, so the next field of the same shape reuses the outcome
      // and does not report the same codes again.
      built[key] = {&v, set};
      if (set->items.empty()) continue;  // nothing left to label with
      df_->ValueLabels.push_back(set);
    }
    if (set->items.empty()) continue;
    f.FValueLabel = key;
    f.FValueLabelRec = set;
  }
}

NativeImportResult ImportRun::Run() {
  NativeImportResult result;
  const std::string package = PackageName(request_.format);
  Parse(true);
  if (cancelled_) {
    result.status = NativeImportStatus::Cancelled;
    return result;
  }
  if (vars_.empty()) Fail(core::Format("The %s file %s has no variables.", {package, request_.sourceFile}));
  PlanFields();
  if (!AskRounding()) {
    result.status = NativeImportStatus::Cancelled;
    return result;
  }
  // Importing over a data file that keeps an audit trail is a run on it.
  core::audit::AuditToolRun audit(ui_, request_.dataFile, "import", request_.sourceFile);
  // Asked before any file is made; if the run on the existing data file cannot go ahead, the
  // result is returned as constructed.
  if (!audit.ready()) return result;
  {
    struct ProgressEnd {
      ImportRun& run;
      ~ProgressEnd() {
        // Runs on an exception too. `writer_` shows that CreateFile got as far as beginning the
        // progress, so this block must close before the writer is reset below.
        if (run.writer_) run.ui_.progressEnd();
      }
    } progressEnd{*this};
    CreateFile();
    // A source without records skips the second pass and still gives a data file with its fields.
    if (!cancelled_ && measuredRows_ > 0) Parse(false);
  }
  if (cancelled_) {
    result.status = NativeImportStatus::Cancelled;
    return result;
  }
  // A file cut short can end without an error from ReadStat. If it declares 100 records and 98
  // were written, the import fails here, before anything is renamed.
  if (rowCount_ >= 0 && records_ != rowCount_)
    Fail(core::Format("The %s file %s declares %d records but holds %d.",
                      {package, request_.sourceFile, std::to_string(rowCount_), std::to_string(records_)}));
  // The writer has to be finished before Commit renames the file.
  writer_->Close();
  writer_.reset();
  AddValueLabels();

  bool anyChecks = false;
  for (const auto& f : df_->FieldList) anyChecks = anyChecks || f->FValueLabelRec || !f->FMissingValues[0].empty();
  std::string checkName = request_.dataFile;
  {
    const std::size_t slash = checkName.find_last_of('/'), dot = checkName.find_last_of('.');
    // Only a dot after the last slash starts an extension: "/data.v2/study" becomes
    // "/data.v2/study.chk" and not "/data.chk".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) checkName.resize(dot);
    checkName += ".chk";
  }
  std::unique_ptr<OutputFile> check;
  if (anyChecks) {
    // Without an existing check file there is nothing to ask. Otherwise the request's answer
    // counts, and 0 there means that the user is asked.
    unsigned answer = core::mbYes;
    if (std::ifstream(checkName).good()) {
      answer = request_.checkFileAnswer;
      if (answer == 0)
        answer = core::ConfirmDlg(ui_,
                                  "Value labels in the " + package + " file will be imported to a check file\r" +
                                      core::Format("Overwrite existing check file %s?", {checkName}),
                                  core::mbYes | core::mbNo);
    }
    if (answer == core::mbYes) {
      // Written to its own temporary file before the data file is renamed, so an error while
      // writing it leaves both existing files in place.
      check = std::make_unique<OutputFile>(checkName);
      const std::string text =
          "* " + core::Format("Check file created from import of the %s file %s", {package, request_.sourceFile}) +
          "\r\n" + checks::CheckFileText(*df_);
      // Windows-1252 labels that happen to form valid UTF-8 would be read back
      // as UTF-8: such a file is written as UTF-8 with a byte-order mark.
      check->Write(checks::EncodeCheckText(text, checks::CheckFileEncoding::Cp1252));
    }
  }
  // The data file goes first: if its rename fails, an existing check file has not been replaced
  // either.
  out_->Commit();
  if (check) {
    check->Commit();
    result.checkFile = checkName;
  }
  // From here on the data file is known by its real name; the temporary path no longer exists.
  df_->RecFileName = request_.dataFile;
  result.status = NativeImportStatus::Imported;
  result.records = records_;
  audit.finish(ui_, records_);
  core::AddToNotes(ui_, *df_, core::Format("Data file created by importing %s file %s", {package, request_.sourceFile}));
  auto list = [](const auto& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
  };
  // These warnings come after both renames. They report what was lost and no longer change the
  // outcome.
  if (!otherCodes_.empty())
    core::ShowMessageDlg(ui_, "Missing codes other than .a, .b and .c became empty values in: " + list(otherCodes_),
                         core::MsgKind::Warning, core::mbOK);
  if (!leftOut_.empty())
    core::ShowMessageDlg(ui_,
                         "These missing values and labelled codes do not fit their field and were left out of the "
                         "check file: " + list(leftOut_),
                         core::MsgKind::Warning, core::mbOK);
  std::string message = core::Format("%s file %s imported~to %s~~", {package, request_.sourceFile, request_.dataFile});
  if (check) message += core::Format("Value labels imported to check file %s~~", {checkName});
  message += core::Format("%d records imported", {std::to_string(records_)});
  core::InfoMsg(ui_, core::WithLineBreaks(message));
  return result;
}

}  // namespace

NativeImportResult ImportNativeFile(core::Interaction& ui, const NativeImportRequest& request) {
  try {
    return ImportRun(ui, request).Run();
  } catch (const ExportError& e) {
    // An ExportError without text ends the import silently. After any failure the caller gets a
    // result as constructed, and the destruction of the run has already removed its temporary
    // files.
    if (*e.what()) core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, core::Format(core::GetText(20204), {"831"}));
  }
  return {};
}

}  // namespace quendra::exchange

/*
 * Writes an export as an SPSS, Stata or SAS transport file through ReadStat, in two walks over the
 * same records. Begin turns the fields into columns and plans the value label sets; MeasureRecord
 * then widens the text columns and counts the rows. WriteRecord makes the second walk, and Finish
 * closes and commits the output. The header needs the final widths and row count, so StartWriting
 * waits for the first WriteRecord, or for Finish when there are no records. The columns, variable
 * names and ReadStat variables share one index, while each column's slot points into separate
 * buffers for numbers and texts.
 */
#include "exchange/readstat/readstat_writer.h"

#include <readstat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"

namespace quendra::exchange {
namespace {

// Plain ASCII within `maxBytes`: stored as it stands in every format.
bool IsShortAscii(const std::string& v, std::size_t maxBytes) {
  // The limit is in bytes, which for plain ASCII equals characters, so a text that passes needs
  // neither conversion nor cutting.
  if (v.size() > maxBytes) return false;
  // Eight bytes at a time: any high bit is a letter beyond ASCII.
  std::size_t i = 0;
  // A text of 19 bytes takes two rounds here, and the loop below checks the last 3. Writing the
  // test as i + 8 <= size avoids the unsigned wrap that size - 8 would give for short texts.
  for (; i + 8 <= v.size(); i += 8) {
    std::uint64_t word;
    // Copying the bytes avoids a misaligned read, since the text may start at any address.
    std::memcpy(&word, v.data() + i, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < v.size(); ++i)
    if (static_cast<unsigned char>(v[i]) >= 0x80) return false;
  return true;
}

// Value labels and 32-bit storage are only for whole numbers, so a float field qualifies only when
// it has no decimals.
bool IsLabelledType(const core::TeField& f) {
  return f.Felttype == core::ftInteger || f.Felttype == core::ftIdNum ||
         (f.Felttype == core::ftFloat && f.FNumDecimals == 0);
}

const char* FormatName(NativeFormat f) { return f == NativeFormat::Sav ? "SPSS" : f == NativeFormat::Dta118 ? "Stata" : "SAS transport"; }

// Day 0 of each package: SPSS counts seconds from 14 Oct 1582, Stata and SAS days from 1 Jan 1960.
double PackageDate(NativeFormat f, double day) {
  // Computed once, on the first call. With these origins 15 Oct 1582 becomes 86400 for SPSS, and 2
  // Jan 1960 becomes 1 for Stata and SAS.
  static const double kSpssDay0 = core::EncodeDate(1582, 10, 14), kDay0 = core::EncodeDate(1960, 1, 1);
  if (f == NativeFormat::Sav) return (day - kSpssDay0) * 86400.0;
  return day - kDay0;
}

// Gives the display format that keeps the field's own day order. A type that is neither day-first
// nor year-first gets the month-first format.
std::string DateFormat(NativeFormat f, int type) {
  const bool dmy = type == core::ftDateDMY || type == core::ftTodayDMY;
  const bool ymd = type == core::ftDateYMD || type == core::ftTodayYMD;
  switch (f) {
    case NativeFormat::Sav: return dmy ? "EDATE10" : ymd ? "SDATE10" : "ADATE10";
    case NativeFormat::Dta118: return dmy ? "%tdDD/NN/CCYY" : ymd ? "%tdCCYY/NN/DD" : "%tdNN/DD/CCYY";
    case NativeFormat::Xpt: return dmy ? "DDMMYY10" : ymd ? "YYMMDD10" : "MMDDYY10";
  }
  return {};
}

}  // namespace

// Deleter of writer_: resetting the pointer frees the ReadStat writer together with the variables
// and label sets made from it, so pointers to those must not be used afterwards.
void ReadStatWriter::WriterFree::operator()(readstat_writer_s* w) const { readstat_writer_free(w); }

namespace {

// Where ReadStat's bytes go; an exception must not cross its C frames, so a
// failed write is kept in the sink and rethrown once ReadStat has returned.
ssize_t WriteBytes(const void* data, size_t len, void* ctx) {
  auto* sink = static_cast<ReadStatWriter::Sink*>(ctx);
  try {
    sink->out->Write(std::string_view(static_cast<const char*>(data), len));
  } catch (const std::exception& e) {
    // Only the first failure is kept, as later ones may merely follow from it.
    if (sink->error.empty()) sink->error = e.what();
    // A negative count tells ReadStat that the write failed, so its current call returns an error
    // and Check can throw from C++ code.
    return -1;
  }
  return static_cast<ssize_t>(len);
}

// Throws the write failure kept in the sink, or ReadStat's error.
[[noreturn]] void Fail(const ReadStatWriter::Sink& sink, readstat_error_t e, NativeFormat format) {
  // The sink's message comes first because it holds the actual cause, where ReadStat knows only
  // that a write failed.
  if (!sink.error.empty()) throw ExportError(0, sink.error);
  throw ExportError(0, core::Format("The %s file could not be written: %s",
                                    {std::string(FormatName(format)), std::string(readstat_error_message(e))}));
}
// Wraps the ReadStat calls that return an error code. The sink is tested as well, so a failed
// write is reported even if the call itself returned OK.
inline void Check(const ReadStatWriter::Sink& sink, readstat_error_t e, NativeFormat format) {
  if (e != READSTAT_OK || !sink.error.empty()) Fail(sink, e, format);
}

}  // namespace

ReadStatWriter::ReadStatWriter(NativeFormat format) : format_(format) {}
ReadStatWriter::~ReadStatWriter() = default;

// Builds one label set for each distinct set name and stores its index in the columns that use it.
// It relies on the column rules, so Begin calls it once the columns are complete. A labelSet left
// at -1 means the column has no set.
void ReadStatWriter::PlanLabels(ExportContext& context) {
  labels_.clear();
  std::vector<std::string> leftOut;
  for (Column& c : columns_) {
    const core::TeField& f = *c.field;
    if (core::Trim(f.FValueLabel).empty() || !f.FValueLabelRec) continue;
    if (format_ == NativeFormat::Xpt) continue;  // a transport file has no value labels
    // The key ignores case and surrounding blanks, so fields naming "Sex" and "SEX" share one set.
    const std::string key = core::UpperCase(core::Trim(f.FValueLabel));
    if (c.rule != Rule::Number || !IsLabelledType(f)) {
      leftOut.push_back(core::Trim(f.FName));
      continue;
    }
    // A set already planned for an earlier column is reused rather than read again.
    for (std::size_t i = 0; i < labels_.size() && c.labelSet < 0; ++i)
      if (labels_[i].key == key) c.labelSet = static_cast<int>(i);
    if (c.labelSet >= 0) continue;
    LabelSet set;
    set.key = key;
    bool ok = true;
    for (const core::ValueLabelItem& item : f.FValueLabelRec->items) {
      const std::string value = core::Trim(item.value);
      if (!value.empty() && value[0] == '*') continue;  // a comment line of the set
      double x = 0;
      // A single code that is not a whole number, or is beyond the range of a Stata long, rejects
      // the whole set. StartWriting relies on this when it casts the codes to 32 bits.
      if (!ReadExportNumber(value, x) || x != std::floor(x) || std::fabs(x) > 2147483620.0) {
        ok = false;
        break;
      }
      set.entries.emplace_back(x, core::Trim(item.label));
    }
    if (!ok) {
      leftOut.push_back(core::Trim(f.FName));
      continue;
    }
    // A set holding nothing but comment lines is skipped without a note, and the column stays
    // unlabelled.
    if (set.entries.empty()) continue;
    // Stata wants a name of its own kind; SPSS does not name its sets.
    std::string name;
    // Makes a valid Stata name: other characters become underscores, a leading digit gets one in
    // front, and the result is cut to 32 and lower-cased. "1-AGE" becomes "_1_age".
    for (char ch : key) name += ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') ? ch : '_';
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "_" + name;
    name = name.substr(0, 32);
    for (char& ch : name)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    // The name of the Boolean set is reserved even when no Boolean field is exported, so a user's
    // set cannot be confused with it.
    auto taken = [&](const std::string& n) {
      if (n == kBooleanLabelSet) return true;
      for (const LabelSet& other : labels_)
        if (other.name == n) return true;
      return false;
    };
    // Different keys can end in the same name: "A-B" and "A B" both give "a_b", and the second
    // becomes "a_b_1". Cutting to 28 leaves room for the underscore and up to three digits within
    // 32.
    for (int k = 1; taken(name); ++k) name = name.substr(0, 28) + "_" + std::to_string(k);
    set.name = name;
    // The index is taken before the set is appended, so it is the position the set is about to
    // get.
    c.labelSet = static_cast<int>(labels_.size());
    labels_.push_back(std::move(set));
  }
  if (!leftOut.empty()) {
    std::string list;
    for (const std::string& n : leftOut) list += (list.empty() ? "" : ", ") + n;
    notes_.push_back("Value labels were left out for fields that are not whole numbers or whose labels are not "
                     "whole numbers: " + list + ".");
  }
  (void)context;
}

// Resets all state from an earlier run and decides how each field is stored. It must run before
// the first MeasureRecord, which needs the columns and the text buffers sized here.
bool ReadStatWriter::Begin(ExportContext& context) {
  const NativeLimits& lim = LimitsOf(format_);
  columns_.clear();
  textFields_.clear();
  notes_.clear();
  inexact_ = {};
  numericCount_ = textCount_ = 0;
  for (const core::TeField* f : context.fields) {
    // A column starts as text without a label set; the tests below change the rule for numbers,
    // Booleans and dates. A date field of length 5 matches none of them and goes out as text.
    Column c{f, Rule::Text, false, {}, -1, 1, 0};
    if (f->Felttype == core::ftInteger || f->Felttype == core::ftIdNum || f->Felttype == core::ftFloat)
      c.rule = Rule::Number;
    else if (f->Felttype == core::ftBoolean)
      c.rule = Rule::Boolean;
    else if (core::IsDateType(f->Felttype) && f->FLength != 5)
      c.rule = Rule::Date;
    if (c.rule == Rule::Text) {
      // The field length is only a starting width of at least 1, as ReadStat needs a width for
      // texts. MeasureRecord raises it when converted texts take more bytes.
      c.width = std::max<std::size_t>(1, f->FLength);
      if (static_cast<std::size_t>(f->FLength) > lim.stringWidth)
        throw ExportError(0, "The text field " + core::Trim(f->FName) + " is " + std::to_string(f->FLength) +
                                 " characters wide; a " + FormatName(format_) + " file takes at most " +
                                 std::to_string(lim.stringWidth) + ".");
      // Texts and numbers are numbered separately: for the fields text, number, text the slots are
      // 0, 0 and 1.
      c.slot = textCount_++;
      textFields_.push_back(f);
    } else {
      c.slot = numericCount_++;
    }
    if (c.rule == Rule::Number) {
      auto add = [&](const std::string& text) {
        double x = 0;
        // At most three missing values are kept, which is what an SPSS variable can declare and
        // what the tags .a to .c cover. Entries that are not numbers are passed over.
        if (c.missing.size() < 3 && ReadExportNumber(core::Trim(text), x)) c.missing.push_back(x);
      };
      for (const std::string& m : f->FMissingValues) add(m);
      // The file-wide missing values apply only when the field gave no usable one of its own; the
      // two lists are never merged.
      if (c.missing.empty())
        for (const std::string& m : context.df.GlobalMissing) add(m);
      // Nine characters give at most 999999999, which fits 32 bits. Longer whole-number fields are
      // stored as doubles.
      c.int32 = format_ == NativeFormat::Dta118 && IsLabelledType(*f) && f->FLength <= 9;
    }
    columns_.push_back(std::move(c));
  }
  names_ = NativeVariableNames(context.fields, format_, context.options.stataNameCase);
  PlanLabels(context);
  // The buffers are sized once here and reused for each record.
  numbers_.assign(numericCount_, 0.0);
  tags_.assign(numericCount_, 0);
  texts_.assign(textCount_, nullptr);
  converted_.assign(textCount_, std::string());
  measured_ = rows_ = 0;
  writer_.reset();
  vars_.clear();
  started_ = cut_ = false;
  transliterated_.clear();
  // Made last, so a text field that is too wide throws before there is any output file object.
  out_ = std::make_unique<OutputFile>(context.options.outputFile);
  return true;
}

// Returns either v itself or scratch, without copying plain ASCII. The reference is good only
// while both stay unchanged, so each text column passes its own converted_ entry.
const std::string& ReadStatWriter::StoredText(const std::string& v, std::string& scratch) {
  const NativeLimits& lim = LimitsOf(format_);
  if (IsShortAscii(v, lim.stringWidth)) return v;  // the same bytes in UTF-8, and not too long
  bool cut = false;
  scratch = NativeText(v, lim.utf8, lim.stringWidth, cut);
  return scratch;
}

// First walk. Widths are counted in stored bytes rather than characters: ten accented letters of
// two UTF-8 bytes each widen a column of 10 to 20.
void ReadStatWriter::MeasureRecord(ExportContext& context) {
  (void)context;
  for (Column& c : columns_)
    if (c.rule == Rule::Text) c.width = std::max(c.width, StoredText(c.field->FFieldText, converted_[c.slot]).size());
  // This count becomes the row count given to ReadStat and the figure that WriteRecord and Finish
  // compare with.
  ++measured_;
}

void ReadStatWriter::WriteRecord(ExportContext& context) {
  if (!started_) StartWriting(context);
  // Every value is read before the row is begun: a bad one stops the export
  // with no row half-handed to ReadStat.
  for (Column& c : columns_) {
    const std::string& v = c.field->FFieldText;
    if (c.rule == Rule::Text) {
      const std::string& t = StoredText(v, converted_[c.slot]);
      // Wider than measured: the file changed between the two walks.
      if (t.size() > c.width) throw ExportError(0, "The data file changed during the export.");
      // Points into the field's text or into converted_. Both hold until the next record is read,
      // and the row is written before this call returns.
      texts_[c.slot] = &t;
      continue;
    }
    double& x = numbers_[c.slot];
    char& tag = tags_[c.slot];
    x = 0;
    tag = 0;
    // An empty value becomes the system missing value, marked by '.', and skips the parsing below,
    // which would reject it.
    if (v.empty()) {
      tag = '.';
      continue;
    }
    auto fail = [&](const std::string& why) {
      throw ExportError(0, core::WithLineBreaks(core::Format("Value %s in record # %d, field %s " + why + "~Export terminates.",
                                               {v, std::to_string(context.df.CurRecord), core::Trim(c.field->FName)})));
    };
    switch (c.rule) {
      case Rule::Boolean: {
        bool yes = false;
        if (!ReadExportBoolean(v, yes)) fail("is not a yes or no (Y, N, 1 or 0).");
        x = yes ? 1 : 0;
        break;
      }
      case Rule::Date: {
        ExportDate date;
        if (!ReadExportDate(v, c.field->Felttype, date)) fail("is not a valid date.");
        x = PackageDate(format_, ExportDateDay(date));
        break;
      }
      default:
        if (!ReadExportNumber(v, x)) fail("is not a number.");
        // Outside SPSS a declared missing value is written as a tag chosen by its position: with
        // missing values 9 and 8, the value 8 gets 'b'. SPSS keeps the number, because
        // StartWriting declares it as missing on the variable.
        if (format_ != NativeFormat::Sav)
          for (std::size_t k = 0; k < c.missing.size(); ++k)
            if (c.missing[k] == x) tag = static_cast<char>('a' + k);
        // Tagged values are exempt because their number is not written. This check is what makes
        // the cast to 32 bits further down valid.
        if (c.int32 && !tag && (x != std::floor(x) || std::fabs(x) > 2147483620.0)) fail("does not fit a Stata long.");
        // A text of 15 characters or fewer has at most 15 digits: always exact.
        if (!tag && v.size() > 15 && !ExportNumberIsExact(v, x))
          inexact_.Add(core::Trim(c.field->FName));
    }
  }
  // Stops before ReadStat gets more rows than were announced to it; Finish catches the opposite
  // case.
  if (++rows_ > measured_) throw ExportError(0, "The data file changed during the export.");
  readstat_writer_t* w = writer_.get();
  auto check = [&](readstat_error_t e) { Check(sink_, e, format_); };
  const bool dta = format_ == NativeFormat::Dta118;
  // ReadStat takes a row as begin, one insert for each variable, then end. From here on only
  // ReadStat's own errors can stop the row.
  check(readstat_begin_row(w));
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    readstat_variable_t* v = vars_[i];
    if (c.rule == Rule::Text) {
      check(readstat_insert_string_value(w, v, texts_[c.slot]->c_str()));
      continue;
    }
    const char tag = tags_[c.slot];
    const double x = numbers_[c.slot];
    if (tag == '.') check(readstat_insert_missing_value(w, v));
    else if (tag) check(readstat_insert_tagged_missing_value(w, v, format_ == NativeFormat::Xpt ? static_cast<char>(tag - 32) : tag));
    else if (c.int32 || (c.rule == Rule::Boolean && dta)) check(readstat_insert_int32_value(w, v, static_cast<std::int32_t>(x)));
    else check(readstat_insert_double_value(w, v, x));
  }
  check(readstat_end_row(w));
  ++context.counters.recordsExported;
}

// Describes the whole file to ReadStat: file settings, label sets and variables first, then the
// start of writing. It must not run before the measuring walk has ended, because the text widths
// and row count are fixed here.
void ReadStatWriter::StartWriting(ExportContext& context) {
  const NativeLimits& lim = LimitsOf(format_);
  started_ = true;
  bool& cut = cut_;
  writer_.reset(readstat_writer_init());
  if (!writer_) throw std::bad_alloc();
  readstat_writer_t* const w = writer_.get();
  // The sink is a member because ReadStat keeps its address and passes it to WriteBytes in later
  // calls, long after this method has returned.
  sink_ = Sink{out_.get(), {}};
  Sink& sink = sink_;
  auto check = [&](readstat_error_t e) { Check(sink, e, format_); };
  check(readstat_set_data_writer(w, WriteBytes));
  // A transport file's header is ASCII (readers decode it before any
  // encoding applies), so its texts lose their accents.
  const bool asciiHeader = format_ == NativeFormat::Xpt;
  std::vector<std::string>& transliterated = transliterated_;
  // Prepares the texts of the header. For SAS it first turns them into ASCII and notes which text
  // changed, so that Finish can name it; cut_ collects any shortening.
  auto headerText = [&](const std::string& text, std::size_t maxBytes, const std::string& what) {
    if (!asciiHeader) return NativeText(text, lim.utf8, maxBytes, cut);
    bool changed = false;
    const std::string ascii = AsciiText(text, changed);
    if (changed) transliterated.push_back(what);
    return NativeText(ascii, false, maxBytes, cut);
  };
  std::string fileLabel = core::Trim(context.df.FileLabel);
  if (!fileLabel.empty())
    check(readstat_writer_set_file_label(w, headerText(fileLabel, lim.fileLabel, "the data file label").c_str()));
  if (format_ == NativeFormat::Dta118) check(readstat_writer_set_file_format_version(w, 118));
  if (format_ == NativeFormat::Xpt) {
    check(readstat_writer_set_file_format_version(w, 5));
    check(readstat_writer_set_table_name(w, "DATA"));
  }
  if (format_ == NativeFormat::Sav) check(readstat_writer_set_compression(w, READSTAT_COMPRESS_ROWS));

  // Booleans carry the set No/Yes: readers show the words, and our import
  // knows the variable for a Boolean by it.
  const bool dta = format_ == NativeFormat::Dta118;
  readstat_label_set_t* booleans = nullptr;
  // One set serves all the Boolean columns and is made only when the first of them is met.
  // Transport files get none.
  for (const Column& c : columns_)
    if (c.rule == Rule::Boolean && format_ != NativeFormat::Xpt && !booleans) {
      booleans = readstat_add_label_set(w, dta ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, kBooleanLabelSet);
      if (dta) {
        readstat_label_int32_value(booleans, 0, "No");
        readstat_label_int32_value(booleans, 1, "Yes");
      } else {
        readstat_label_double_value(booleans, 0, "No");
        readstat_label_double_value(booleans, 1, "Yes");
      }
    }
  // The sets are created empty, in the order of labels_, so that labelSet indexes both. They are
  // filled when a variable first uses them.
  std::vector<readstat_label_set_t*> sets;
  for (const LabelSet& s : labels_) {
    readstat_label_set_t* set = readstat_add_label_set(w, dta ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE, s.name.c_str());
    sets.push_back(set);
  }
  // .dta: .a, .b and .c are labelled with the code they stand for (its label
  // when that names it alone, else the number), so the import gets the codes
  // back. A field whose missing values differ from another's of the same set
  // gets a copy of the set; one without a set gets a set of its own.
  std::vector<std::pair<std::pair<int, std::vector<double>>, readstat_label_set_t*>> taggedSets;
  std::vector<bool> baseUsed(labels_.size(), false);
  std::vector<std::string> setNames{kBooleanLabelSet};
  for (const LabelSet& s : labels_) setNames.push_back(s.name);
  // Returns the set for a Stata column, reusing one when both the label set and the missing values
  // agree. Two fields with set "sex" and missing value 9 share it; a third with missing value 8
  // gets a copy called "sex_1".
  auto taggedSet = [&](std::size_t i) {
    const Column& c = columns_[i];
    for (const auto& [key, set] : taggedSets)
      if (key.first == c.labelSet && key.second == c.missing) return set;
    const std::vector<std::pair<double, std::string>> none;
    const auto& entries = c.labelSet >= 0 ? labels_[static_cast<std::size_t>(c.labelSet)].entries : none;
    readstat_label_set_t* set = nullptr;
    // The first column to use a planned set fills that set itself, so a copy is made only for a
    // different list of missing values.
    if (c.labelSet >= 0 && !baseUsed[static_cast<std::size_t>(c.labelSet)]) {
      baseUsed[static_cast<std::size_t>(c.labelSet)] = true;
      set = sets[static_cast<std::size_t>(c.labelSet)];
    } else {
      // A column without labels names its set after its variable. The search below keeps that name
      // apart from the planned sets and from those made earlier.
      std::string base = c.labelSet >= 0 ? labels_[static_cast<std::size_t>(c.labelSet)].name : names_[i];
      for (char& ch : base)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
      std::string name = base.substr(0, 32);
      for (int k = 1; std::find(setNames.begin(), setNames.end(), name) != setNames.end(); ++k)
        name = base.substr(0, 28) + "_" + std::to_string(k);
      setNames.push_back(name);
      set = readstat_add_label_set(w, READSTAT_TYPE_INT32, name.c_str());
    }
    for (const auto& [value, text] : entries)
      readstat_label_int32_value(set, static_cast<std::int32_t>(value), NativeText(text, lim.utf8, lim.valueLabel, cut).c_str());
    for (std::size_t k = 0; k < c.missing.size(); ++k) {
      char code[32];
      std::snprintf(code, sizeof code, "%.15g", c.missing[k]);
      std::string text = code;
      // The label replaces the number only if it leads back to one code. With 9 labelled
      // "Unknown", .a is labelled "Unknown"; if 8 has that label too, it stays "9". A label that
      // is itself a number is refused, since it would be read as a different code.
      for (const auto& [value, label] : entries) {
        double x = 0;
        if (value != c.missing[k] || label.empty() || ReadExportNumber(label, x)) continue;
        int shared = 0;
        for (const auto& other : entries) shared += other.second == label ? 1 : 0;
        if (shared == 1) text = NativeText(label, lim.utf8, lim.valueLabel, cut);
      }
      readstat_label_tagged_value(set, static_cast<char>('a' + k), text.c_str());
    }
    taggedSets.push_back({{c.labelSet, c.missing}, set});
    return set;
  };
  std::vector<readstat_variable_t*>& vars = vars_;
  vars.clear();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    const core::TeField& f = *c.field;
    const bool int32 = c.int32 || (c.rule == Rule::Boolean && dta);
    readstat_type_t type = c.rule == Rule::Text ? READSTAT_TYPE_STRING : int32 ? READSTAT_TYPE_INT32 : READSTAT_TYPE_DOUBLE;
    // Only texts need a width; numbers pass 0, as their type fixes the storage.
    readstat_variable_t* v = readstat_add_variable(w, names_[i].c_str(), type, c.rule == Rule::Text ? c.width : 0);
    const std::string label = core::Trim(f.FVariableLabel);
    if (!label.empty())
      readstat_variable_set_label(v, headerText(label, lim.variableLabel, "the label of " + core::Trim(f.FName)).c_str());
    std::string fmt;
    // A length of 0 would make an invalid format, so at least 1 is used. A number of length 5 with
    // 2 decimals gives "F5.2" for SPSS and "%5.2f" for Stata.
    const int len = std::max<int>(1, f.FLength), dec = f.FNumDecimals;
    switch (c.rule) {
      case Rule::Date: fmt = DateFormat(format_, f.Felttype); break;
      case Rule::Boolean: fmt = format_ == NativeFormat::Dta118 ? "%1.0f" : format_ == NativeFormat::Sav ? "F1.0" : ""; break;
      case Rule::Number:
        // SPSS allows at most 40 for the width of an F format. Transport files get no format for
        // plain numbers, so the text stays empty and is not set.
        if (format_ == NativeFormat::Sav) fmt = "F" + std::to_string(std::min(len, 40)) + "." + std::to_string(dec);
        else if (format_ == NativeFormat::Dta118) fmt = "%" + std::to_string(len) + "." + std::to_string(dec) + "f";
        break;
      case Rule::Text:
        if (format_ == NativeFormat::Dta118) fmt = "%" + std::to_string(std::max<int>(1, f.FLength)) + "s";
        // The format is as wide as the variable's bytes, which UTF-8 letters
        // can make wider than the field (SPSS refuses a narrower one).
        if (format_ == NativeFormat::Sav) fmt = "A" + std::to_string(c.width);
        break;
    }
    if (!fmt.empty()) readstat_variable_set_format(v, fmt.c_str());
    if (format_ == NativeFormat::Sav) {
      // Labelled codes and texts are categories; plain numbers and dates are measurements.
      const bool scale = (c.rule == Rule::Number && c.labelSet < 0) || c.rule == Rule::Date;
      readstat_variable_set_measure(v, scale ? READSTAT_MEASURE_SCALE : READSTAT_MEASURE_NOMINAL);
      readstat_variable_set_display_width(v, len);
      // The codes stay in the data as ordinary numbers; this declaration is what makes SPSS treat
      // them as missing.
      for (double m : c.missing) check(readstat_variable_add_missing_double_value(v, m));
    }
    if (c.rule == Rule::Boolean && booleans) readstat_variable_set_label_set(v, booleans);
    // Stata columns go through taggedSet even without labels, since their missing values need
    // labels that name the original codes.
    if (dta && (c.labelSet >= 0 || !c.missing.empty())) {
      readstat_variable_set_label_set(v, taggedSet(i));
    } else if (c.labelSet >= 0) {
      const LabelSet& s = labels_[static_cast<std::size_t>(c.labelSet)];
      readstat_label_set_t* set = sets[static_cast<std::size_t>(c.labelSet)];
      // Several variables may share the set, so it is filled only by the first; otherwise its
      // labels would be added again for each. Only SPSS gets here, as transport columns never have
      // a label set.
      if (set->value_labels_count == 0)
        for (const auto& [value, text] : s.entries)
          readstat_label_double_value(set, value, NativeText(text, lim.utf8, lim.valueLabel, cut).c_str());
      readstat_variable_set_label_set(v, set);
    }
    // Kept in column order, because WriteRecord pairs columns_[i] with vars_[i].
    vars.push_back(v);
  }

  const long rows = static_cast<long>(measured_);
  switch (format_) {
    case NativeFormat::Sav: check(readstat_begin_writing_sav(w, &sink, rows)); break;
    case NativeFormat::Dta118: check(readstat_begin_writing_dta(w, &sink, rows)); break;
    case NativeFormat::Xpt: check(readstat_begin_writing_xport(w, &sink, rows)); break;
  }
  // Validation must follow the begin call, which is where ReadStat learns the format whose rules
  // apply.
  check(readstat_validate_metadata(w));
  for (readstat_variable_t* v : vars) check(readstat_validate_variable(w, v));
}

// Ends the export after the last record. With no records WriteRecord has never run, so the header
// is set up here and a valid file without rows results.
void ReadStatWriter::Finish(ExportContext& context) {
  if (!started_) StartWriting(context);
  // Fewer rows than were announced means the data changed between the walks; throwing here leaves
  // the output uncommitted.
  if (rows_ != measured_) throw ExportError(0, "The data file changed during the export.");
  auto check = [&](readstat_error_t e) { Check(sink_, e, format_); };
  // ReadStat may still write closing parts of the file through the sink, so this has to succeed
  // before Commit.
  check(readstat_end_writing(writer_.get()));
  writer_.reset();
  // The variables belonged to the writer just freed, so their pointers are dropped with it.
  vars_.clear();
  out_->Commit();
  out_.reset();
  const bool cut = cut_;
  const std::vector<std::string>& transliterated = transliterated_;

  if (cut) notes_.push_back(core::Format("Labels longer than a %s file holds were cut.", {std::string(FormatName(format_))}));
  if (!transliterated.empty()) {
    std::string list;
    for (const std::string& t : transliterated) list += (list.empty() ? "" : ", ") + t;
    notes_.push_back("A SAS transport file holds only ASCII in its header: letters outside it became the nearest "
                     "ASCII letters in " + list + ".");
  }
  if (!inexact_.empty())
    notes_.push_back(inexact_.Note(core::Format("Numbers of more than 15 digits were rounded in the %s file",
                                                {std::string(FormatName(format_))})));
  // The notes are handed over only after the commit, so an export that failed earlier reports
  // none. Those from PlanLabels come first.
  for (std::string& n : notes_) context.counters.notes.push_back(std::move(n));
  notes_.clear();
}

}  // namespace quendra::exchange

/*
 * Writes the records as fixed-width text and then a script with which SPSS or SAS reads that text
 * back. Begin settles names, order and line breaks in columns_; WriteRecord and the two command
 * builders all follow that plan, so a break in the data has its "/" in the script. WriteRecord
 * adds to raw_ one record at a time, and Finish builds the script from the same columns and
 * commits both files. Begin has to come first because it opens raw_, and Finish releases it.
 */
#include "exchange/spss_sas/command_file_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "core/interaction.h"
#include "core/rec/field.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/export_values.h"
#include "exchange/readstat/native_names.h"

namespace quendra::exchange {
namespace {

std::string Upper(const std::string& s) { return core::UpperCase(s); }

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next name to try after `name` was found taken: trailing digits (at most
// three) are counted up, the stem cut so the result keeps within `maxlen`.
std::string NextCandidate(const std::string& name, std::size_t maxlen) {
  // Padding gives the scan a fixed starting point. It steps over blanks and signs, and stops at a
  // letter or after three digits.
  std::string padded = name.substr(0, maxlen);
  padded.resize(maxlen, ' ');
  std::string digits;
  for (std::size_t i = maxlen; i-- > 0 && digits.size() < 3;) {
    const char c = padded[i];
    if (IsDigitChar(c)) {
      digits.insert(digits.begin(), c);
      padded[i] = ' ';
    } else if (IsLetterChar(c)) {
      break;
    }
  }
  const int suffix = (digits.empty() ? 0 : std::stoi(digits)) + 1;
  if (suffix >= 1000) return "DUMMY1";
  const std::string number = std::to_string(suffix);
  std::string stem = core::Trim(padded);
  // LONGNAM9 with maxlen 8 leaves the stem LONGNAM and the number 10, which makes 9 characters, so
  // the stem is cut to LONGNA and the result is LONGNA10.
  if (stem.size() + number.size() > maxlen) stem.resize(maxlen > number.size() ? maxlen - number.size() : 0);
  return core::Trim(stem) + number;
}

bool IsMdy(int t) { return t == core::ftDateMDY || t == core::ftTodayMDY; }
bool IsDmy(int t) { return t == core::ftDateDMY || t == core::ftTodayDMY; }
bool IsYmd(int t) { return t == core::ftDateYMD || t == core::ftTodayYMD; }
bool IsSasText(int t) { return core::IsTextType(t) || t == core::ftBoolean; }

// Labels go between double quotes; a quote inside is doubled, which both
// packages read as one quote (left as it is, it would end the text early).
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Entries dereferences FValueLabelRec without a test, so a field has to pass here before it is
// handed over.
bool HasValueLabels(const core::TeField& f) {
  return (f.Felttype == core::ftInteger || f.Felttype == core::ftFloat) && !core::Trim(f.FValueLabel).empty() &&
         f.FValueLabelRec;
}

// Value label entries as written: comment codes (starting with "*") left out.
std::vector<const core::ValueLabelItem*> Entries(const core::TeField& f) {
  // The pointers lead into the label set itself and hold only while its items stay unchanged.
  std::vector<const core::ValueLabelItem*> out;
  for (const core::ValueLabelItem& item : f.FValueLabelRec->items)
    if (!core::Trim(item.value).empty() && core::Trim(item.value)[0] != '*') out.push_back(&item);
  return out;
}

bool HasVariableLabel(const core::TeField& f, const std::string& name) {
  const std::string label = core::Trim(f.FVariableLabel);
  return !label.empty() && Upper(label) != Upper(name);
}

}  // namespace

std::vector<std::string> ShortVariableNames(const core::TDatafileInfo& df) {
  std::vector<std::string> names;
  for (const auto& f : df.FieldList) names.push_back(core::Trim(f->FName));
  // Names are settled in field order, and each candidate is compared with the whole list, later
  // fields included. A later field whose own name is short therefore keeps it, and the earlier
  // long name is numbered. Case is ignored because Begin upper-cases the names.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (df.FieldList[i]->Felttype == core::ftQuestion || names[i].size() <= 8) continue;
    std::string candidate = names[i].substr(0, 8);
    for (;;) {
      bool taken = false;
      for (std::size_t j = 0; j < names.size() && !taken; ++j)
        taken = j != i && df.FieldList[j]->Felttype != core::ftQuestion && Upper(names[j]) == Upper(candidate);
      if (!taken) break;
      candidate = NextCandidate(candidate, 8);
    }
    names[i] = candidate;
  }
  return names;
}

std::string RawDataFileName(const std::string& commandFile) {
  // A dot before the last slash belongs to a directory: "a.b/out" becomes "a.b/out.txt", not
  // "a.txt".
  const std::size_t slash = commandFile.find_last_of('/');
  const std::size_t dot = commandFile.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return commandFile + ".txt";
  return commandFile.substr(0, dot) + ".txt";
}

void CommandFileWriter::PlanSpssLines() {
  int j = 1;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    Column& c = columns_[i];
    c.newLine = false;
    // j is the next free column. After widths 50 and 30 it is 81 (51 + 30 - 1 = 80 still fitted);
    // a width of 5 would end at 85, so it starts a new line and j becomes 6.
    if (i > 0 && j + c.width - 1 > 80) {
      c.newLine = true;
      j = c.width + 1;
    } else {
      j += c.width;
    }
  }
}

void CommandFileWriter::PlanSasLines() {
  // Lines of at most 79 columns; a field wider than what is left starts a
  // new line (never an empty one, so 79- and 80-wide fields keep one line).
  int col = 1;
  for (Column& c : columns_) {
    c.newLine = false;
    // With col at 71 a width of 8 stays on the line (79), while a width of 9 gives 80 and moves to
    // the next.
    if (col > 1 && col + c.width > 79) {
      c.newLine = true;
      col = 1;
    }
    col += c.width;
  }
}

void CommandFileWriter::TakeSpssNames(ExportContext& context) {
  // The names the .sav writer gives: a word of SPSS syntax (BY, TO, WITH...)
  // as a variable name stops the whole command file.
  std::vector<core::TeField> named(columns_.size());
  // These pointers stay valid because named already has its full size; growing it in the loop
  // would move its elements.
  std::vector<const core::TeField*> fields;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    named[i].FName = columns_[i].name;
    fields.push_back(&named[i]);
  }
  const std::vector<std::string> names = NativeVariableNames(fields, NativeFormat::Sav);
  std::string changed;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // The column names are upper-case already, so a name that comes back changed only in case is
    // not reported as renamed.
    const std::string name = Upper(names[i]);
    if (name == columns_[i].name) continue;
    changed += (changed.empty() ? "" : ", ") + columns_[i].name + " as " + name;
    columns_[i].name = name;
  }
  if (!changed.empty())
    context.counters.notes.push_back("Variable names SPSS cannot take were renamed: " + changed + ".");
}

bool CommandFileWriter::Begin(ExportContext& context) {
  // Shortening looks at all fields of the data file, not just the selected ones, so a field gets
  // the same short name whatever the selection.
  const std::vector<std::string> names = ShortVariableNames(context.df);
  columns_.clear();
  for (const core::TeField* f : context.fields) {
    if (f->Felttype == core::ftQuestion) continue;
    // names runs parallel to FieldList, so the field's position there has to be found first.
    std::size_t index = 0;
    while (index < context.df.FieldList.size() && context.df.FieldList[index].get() != f) ++index;
    const std::string name = index < names.size() ? names[index] : core::Trim(f->FName);
    columns_.push_back({f, Upper(name), std::min<int>(f->FLength, 80), false});
    ++context.counters.fieldsExported;
  }
  if (package_ == Package::Spss) {
    TakeSpssNames(context);
    PlanSpssLines();
  } else {
    PlanSasLines();
  }

  rawName_ = RawDataFileName(context.options.outputFile);
  struct stat st {};
  if (::stat(rawName_.c_str(), &st) == 0) {
    const std::string question = core::Format("A file with name %s already exists.~~Overwrite existing file?", {rawName_});
    std::string text = question;
    for (char& ch : text)
      if (ch == '~') ch = '\r';
    // The old file is replaced only once the new one is complete.
    if (core::WarningYesNo(context.ui, text) != core::mbYes) return false;
  }
  // Opened only after the question, so that a refusal leaves the existing file alone.
  raw_ = std::make_unique<OutputFile>(rawName_);
  return true;
}

void CommandFileWriter::WriteRecord(ExportContext& context) {
  // Fields follow each other without separators; padding alone keeps them in their declared
  // columns.
  line_.clear();
  for (const Column& c : columns_) {
    if (c.newLine) line_ += "\r\n";
    const core::TeField& f = *c.field;
    const int length = f.FLength;
    const std::string& raw = f.FFieldText;
    // Values arrive trimmed from the walk; trim again only when needed.
    const bool padded = !raw.empty() && (raw.front() == ' ' || raw.back() == ' ');
    const std::string trimmed = padded ? core::Trim(raw) : std::string();
    const std::string& v = padded ? trimmed : raw;
    if (core::IsNumericType(f.Felttype)) {
      // Marks where this number begins, so that the comma replacement does not reach text already
      // on the line.
      const std::size_t start = line_.size();
      if (static_cast<int>(v.size()) < length) line_.append(static_cast<std::size_t>(length) - v.size(), ' ');
      line_ += v;
      // A decimal comma would be read as a thousands mark under SET DECIMAL=dot.
      if (f.Felttype == core::ftFloat) std::replace(line_.begin() + static_cast<long>(start), line_.end(), ',', '.');
      continue;
    }
    // The SPSS script declares year-first dates as ADATE, which is month first, so they are turned
    // round here. SAS has yymmdd10. for them and gets the text as stored.
    if (package_ == Package::Spss && IsYmd(f.Felttype)) {
      std::string date;
      ExportDate parsed;  // day number 0 (30/12/1899) is a date like any other
      if (!v.empty() && ReadExportDate(v, f.Felttype, parsed))
        date = core::DateValueToText(core::ftDateMDY, ExportDateDay(parsed));
      // An empty or unreadable date leaves date empty and comes out as blanks, which keeps the
      // following fields in place.
      line_ += core::LeftJustify(date, length).substr(0, static_cast<std::size_t>(length));
      continue;
    }
    bool yes = false;
    // The length test keeps the length - 1 below from wrapping round at zero. A value that cannot
    // be read as yes or no falls through and is written as text.
    if (f.Felttype == core::ftBoolean && length > 0 && ReadExportBoolean(v, yes)) {
      // One spelling of yes and no in the data, whichever was typed (1 or Y alike).
      line_ += yes ? 'Y' : 'N';
      line_.append(static_cast<std::size_t>(length) - 1, ' ');
      continue;
    }
    const std::size_t n = std::min(v.size(), static_cast<std::size_t>(length));
    line_.append(v, 0, n);
    line_.append(static_cast<std::size_t>(length) - n, ' ');
  }
  line_ += "\r\n";
  raw_->Write(line_);
  ++context.counters.recordsExported;
}

void CommandFileWriter::Finish(ExportContext& context) {
  const std::vector<std::string> lines =
      package_ == Package::Spss ? SpssCommands(context, context.counters.recordsExported) : SasCommands(context);
  // Nothing is committed until the script has been written in full. The raw data then goes first,
  // so the script does not appear before the file it names.
  OutputFile command(context.options.outputFile);
  for (const std::string& l : lines) {
    command.Write(l);
    command.Write("\r\n");
  }
  raw_->Commit();
  raw_.reset();
  command.Commit();
}

std::vector<std::string> CommandFileWriter::SpssCommands(const ExportContext& context, int) const {
  const std::string& commandName = context.options.outputFile;
  std::vector<std::string> out;
  // An SPSS comment that starts with an asterisk runs on to a period at the end of a line, hence
  // the " ." after the file names.
  out.push_back("* Quendra created two files by exporting   .");
  out.push_back("* " + context.df.RecFileName + " .");
  out.push_back("* .");
  out.push_back("* 1. " + commandName + " .");
  out.push_back("*    " + core::Format("is the %s command file", {"SPSS"}) + ".");
  out.push_back("* 2. " + rawName_ + " .");
  out.push_back("*    is an ASCII text file containing the raw data.");
  out.push_back("*");
  out.push_back("* You may modify the commands before running it.");
  out.push_back("* Uncomment (remove the *) the last command (SAVE) if the  .");
  out.push_back("* command file should save the data as a SPSS data file.");
  out.push_back("");
  // Matches the decimal point that WriteRecord puts in place of a comma.
  out.push_back("SET DECIMAL=dot.");
  out.push_back("DATA LIST");
  out.push_back("  FILE = " + Quoted(rawName_));

  // The declarations, in lines of the record and lines of the command.
  int records = 1;
  for (std::size_t i = 1; i < columns_.size(); ++i) records += columns_[i].newLine ? 1 : 0;
  out.push_back("  RECORDS=" + std::to_string(records));
  std::string text = "  / ";
  // k is a rough width of the command line, while j is the column in the data. A declaration wraps
  // once k passes 42 (k + 38 > 80): an 8-letter name over several columns adds 8 + 5 + 3, so 28
  // becomes 44 and the next one wraps.
  int k = 28;
  int j = 1;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    const int w = c.width;
    if (c.newLine) {
      out.push_back(text);
      // In DATA LIST a slash moves on to the next line of the record, where columns count from 1
      // again.
      text = "  / ";
      k = 17;
      j = 1;
    } else if (k + 38 > 80) {
      out.push_back(text);
      text = "    ";
      k = 16;
    }
    std::string decl = c.name + " " + std::to_string(j);
    if (w >= 2) decl += "-" + std::to_string(j + w - 1);
    const int t = c.field->Felttype;
    // Year-first dates share ADATE because WriteRecord has already rewritten them month first.
    if (IsMdy(t) || IsYmd(t)) decl += "(ADATE)";
    else if (IsDmy(t)) decl += "(EDATE)";
    else if (!core::IsNumericType(t)) decl += "(A)";
    // SPSS takes this number as implied decimals; a decimal point present in the data overrides
    // it.
    if (t == core::ftFloat && c.field->FNumDecimals > 0) decl += "(" + std::to_string(c.field->FNumDecimals) + ")";
    text += decl + " ";
    k += static_cast<int>(c.name.size()) + (w < 2 ? 1 : 5) + 3;
    j += w;
  }
  if (!text.empty()) text.back() = '.';
  out.push_back(text);
  out.push_back("");

  const std::string label = core::Trim(context.df.FileLabel);
  if (!label.empty()) {
    // "FILE LABEL " takes 11 of the 61 characters, which leaves 50 for the label.
    out.push_back(("FILE LABEL " + label).substr(0, 61) + ".");
    out.push_back("");
  }

  // text holds back one line until the next is known, so that the last one can take the closing
  // period. If it still holds the heading at the end, no field had a label and nothing is written.
  text = "VARIABLE LABELS";
  for (const Column& c : columns_) {
    if (!HasVariableLabel(*c.field, c.name)) continue;
    out.push_back(text);
    char buf[32];
    std::snprintf(buf, sizeof buf, "  %12s ", c.name.c_str());
    text = buf + Quoted(core::Trim(c.field->FVariableLabel));
  }
  if (text != "VARIABLE LABELS") {
    out.push_back(text + ".");
    out.push_back("");
  }

  // Value label sets in order of first use, each with the fields using it.
  struct Set {
    std::string key;
    std::string names;
    const core::TeField* field;
  };
  std::vector<Set> sets;
  for (const Column& c : columns_) {
    if (!HasValueLabels(*c.field)) continue;
    // Names that differ only in case share one set, whose entries come from the first field using
    // it.
    const std::string key = Upper(core::Trim(c.field->FValueLabel));
    auto it = std::find_if(sets.begin(), sets.end(), [&](const Set& s) { return s.key == key; });
    if (it == sets.end()) sets.push_back({key, c.name, c.field});
    else it->names += " " + c.name;
  }
  if (!sets.empty()) {
    out.push_back("VALUE LABELS");
    for (std::size_t s = 0; s < sets.size(); ++s) {
      std::string names = (s == 0 ? "  " : " /") + sets[s].names;
      while (names.size() > 80) {
        const std::size_t blank = names.find_last_of(' ', names.size() - 2);
        // A blank before position 3 is the indent. Splitting there would give back a string of the
        // same length, and the loop would not end.
        if (blank == std::string::npos || blank < 3) break;
        out.push_back(names.substr(0, blank + 1));
        names = "  " + names.substr(blank + 1);
      }
      out.push_back(names);
      for (const core::ValueLabelItem* item : Entries(*sets[s].field))
        out.push_back("    " + core::Trim(item->value) + "  " + Quoted(core::Trim(item->label)));
    }
    out.back() += ".";
    out.push_back("");
  }

  std::string sav = commandName;
  const std::size_t dot = sav.find_last_of('.');
  const std::size_t slash = sav.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) sav.resize(dot);
  // SPSS only notes the DATA LIST and reads the data when a procedure or EXECUTE asks for it.
  out.push_back("execute.");
  out.push_back("*********** Uncomment next line to save file ******************.");
  out.push_back("* SAVE OUTFILE=" + Quoted(sav + ".sav") + ".");
  out.push_back("*" + std::string(62, '*') + ".");
  out.push_back("*.");
  out.push_back("");
  return out;
}

std::vector<std::string> CommandFileWriter::SasCommands(const ExportContext& context) const {
  std::vector<std::string> out;
  // A SAS comment statement runs to the next semicolon, so this block is one comment closed at the
  // end of its last line.
  out.push_back("* Quendra created two files by exporting");
  out.push_back("* " + context.df.RecFileName);
  out.push_back("*");
  out.push_back("* 1. " + context.options.outputFile);
  out.push_back("*    " + core::Format("is the %s command file", {"SAS"}));
  out.push_back("* 2. " + rawName_);
  out.push_back("*    is an ASCII text file containing the raw data.");
  out.push_back("*");
  out.push_back("* You may modify the command file before submitting them.   ;");
  out.push_back("");

  // Formats: one per label name; a name SAS cannot take becomes LabelKn,
  // counted per field, so a set met through two such fields gets two formats.
  std::vector<std::string> fieldFormat(columns_.size());
  struct Format {
    std::string name;
    const core::TeField* field;
  };
  std::vector<Format> formats;
  int replaced = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const core::TeField& f = *columns_[i].field;
    if (!HasValueLabels(f)) continue;
    std::string name = Upper(core::Trim(f.FValueLabel));
    // A SAS format name may not end in a digit, hence the "n" after the number: Label1n, Label2n.
    if (name.find(' ') != std::string::npos || name.size() > 8) name = "Label" + std::to_string(++replaced) + "n";
    // Runs parallel to columns_; an empty entry means no value labels, which the FORMAT statement
    // below tests.
    fieldFormat[i] = name;
    if (std::none_of(formats.begin(), formats.end(), [&](const Format& x) { return x.name == name; }))
      formats.push_back({name, &f});
  }
  if (!formats.empty()) {
    out.push_back("PROC FORMAT;");
    for (const Format& fm : formats) {
      out.push_back("  VALUE " + fm.name);
      for (const core::ValueLabelItem* item : Entries(*fm.field))
        out.push_back("    " + core::Trim(item->value) + "=" + Quoted(core::Trim(item->label)));
      out.back() += ";";
    }
    out.push_back("");
    out.push_back("run;");
    out.push_back("");
  }

  std::string base = BaseName(context.df.RecFileName);
  // The name ends at the first dot; a file name without a dot, or starting with one, gives
  // NEWDATA.
  const std::size_t dot = base.find('.');
  base = dot == std::string::npos ? std::string() : base.substr(0, dot);
  if (base.empty()) base = "NEWDATA";
  std::string dataset;
  // Only the first 8 characters are looked at, and dropped ones are not made up for: "first-visit"
  // gives "firstvi".
  for (std::size_t i = 0; i < base.size() && i < 8; ++i)
    if (IsDigitChar(base[i]) || IsLetterChar(base[i])) dataset += base[i];
  if (dataset.empty()) dataset = "NEWDATA";
  const std::string label = core::Trim(context.df.FileLabel);
  if (!label.empty()) dataset += "(LABEL=" + Quoted(label) + ")";
  out.push_back("DATA " + dataset + ";");
  out.push_back("  INFILE " + Quoted(rawName_) + ";");
  out.push_back("  INPUT");

  std::string text = "    ";
  int k = 28;
  int col = 1;
  bool anyDate = false;
  for (const Column& c : columns_) {
    const int w = c.width;
    if (c.newLine) {
      out.push_back(text);
      text = "  / ";
      k = 17;
      col = 1;
    }
    if (k + 38 > 80) {
      out.push_back(text);
      text = "    ";
      k = 16;
    }
    const int t = c.field->Felttype;
    if (core::IsDateType(t)) {
      anyDate = true;
      // SAS column input cannot carry an informat, so a date is placed by a pointer, as in "@12
      // VISIT ddmmyy10.", and other fields by their column range.
      text += "@" + std::to_string(col) + " " + c.name;
      text += IsMdy(t) ? " mmddyy10." : IsDmy(t) ? " ddmmyy10." : " yymmdd10.";
      k += 10;
    } else {
      text += c.name + (IsSasText(t) ? " $ " : " ") + std::to_string(col);
      k += static_cast<int>(c.name.size()) + 1;
      if (w > 1) {
        text += "-" + std::to_string(col + w - 1);
        k += 4;
      }
      k += 2;
      // SAS applies these decimals only to values that have no decimal point of their own.
      if (t == core::ftFloat && c.field->FNumDecimals > 0) text += " ." + std::to_string(c.field->FNumDecimals);
    }
    text += " ";
    k += 1;
    col += w;
  }
  if (!text.empty() && text.back() == ' ') text.back() = ';';
  else text += ";";
  out.push_back(text);
  out.push_back("");

  text = "LABEL";
  for (const Column& c : columns_) {
    if (!HasVariableLabel(*c.field, c.name)) continue;
    out.push_back(text);
    text = "  " + c.name + "=" + Quoted(core::Trim(c.field->FVariableLabel));
  }
  if (text != "LABEL") {
    out.push_back(text + ";");
    out.push_back("");
  }

  // SAS keeps dates as day counts and would print them as plain numbers without a format. Value
  // labels are taken from numeric fields only, so they do not compete with a date format.
  if (!formats.empty() || anyDate) {
    out.push_back("FORMAT");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const Column& c = columns_[i];
      const int t = c.field->Felttype;
      if (!fieldFormat[i].empty()) out.push_back("  " + c.name + " " + fieldFormat[i] + ".");
      else if (IsMdy(t)) out.push_back("  " + c.name + " mmddyy10.");
      else if (IsDmy(t)) out.push_back("  " + c.name + " ddmmyy10.");
      else if (IsYmd(t)) out.push_back("  " + c.name + " yymmdd10.");
    }
    out.back() += ";";
  }
  out.push_back("");
  out.push_back("run;");
  return out;
}

}  // namespace quendra::exchange

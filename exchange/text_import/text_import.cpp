// Text file import: see text_import.h.

#include "exchange/text_import/text_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/files/durable_file.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/notes.h"
#include "core/rec/rec_file.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/tools/make_datafile.h"
#include "core/values/values.h"
#include "exchange/export_error.h"

namespace quendra::exchange {
namespace {

// Reads an unsigned number made of digits only; -1 when the text is anything else.
int Digits(std::string_view text) {
  // Six digits is the limit, so n stays at or below 999999 and cannot overflow an int. Longer text
  // gives -1 just as empty text does, which leaves callers a single test, below zero, for every
  // unusable part.
  if (text.empty() || text.size() > 6) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A number between separators: blanks around it and a leading "+" are allowed.
int SeparatedNumber(const std::string& text) {
  std::string t = core::Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  return Digits(t);
}

// Thrown by Stop and caught in Run, so a bad value deep inside a line ends the whole import at
// once. It carries the line number separately from the message, because Run also hands the number
// back in the result.
class LineError {
 public:
  LineError(int line, std::string message) : line(line), message(std::move(message)) {}
  int line;
  std::string message;
};

// State of one import. Run sets rest_ to each line in turn, and ImportValue eats from its front,
// field by field. line_ counts up from 0 and is not reset, so an object serves for one Run. The
// request is held by reference and must outlive the object.
class TextImportRun {
 public:
  TextImportRun(core::Interaction& ui, const TextImportRequest& request, const core::TextMeasure& measure)
      : ui_(ui), request_(request), measure_(measure) {}
  TextImportResult Run();

 private:
  // Cuts the value of field f from the front of rest_ and leaves it in f.FFieldText.
  void ImportValue(core::TeField& f);
  std::string CutDelimited(const core::TeField& f);
  [[noreturn]] void Stop(const std::string& message) const {
    // The line number goes in twice, as a number for the result and inside the text shown to the
    // user. The return carriage starts the second line of the message.
    throw LineError(line_, core::Format("Error in line %d in file %s:", {std::to_string(line_), request_.textFile}) +
                               "\r" + message);
  }

  core::Interaction& ui_;
  const TextImportRequest& request_;
  const core::TextMeasure& measure_;
  // Initialised from request_, so it must stay declared after it: members are set up in the order
  // of declaration.
  const TextImportOptions& o_ = request_.options;
  std::string_view rest_;
  int line_ = 0;
  std::string value_;  // reused for every value
};

// An encrypted field may have an entry length of its own, and that length then counts for imported
// text instead of FLength. ImportValue uses this width both to cut fixed columns and to refuse
// values that are too wide.
int ImportWidth(const core::TeField& f) {
  if (f.Felttype == core::ftCrypt && f.FCryptEntryLength > 0) return f.FCryptEntryLength;
  return f.FLength;
}

// Takes one value and the delimiter behind it off rest_. Once rest_ is empty, further calls return
// a blank, so a line with too few values leaves its last fields empty, while surplus values at the
// end are never looked at.
std::string TextImportRun::CutDelimited(const core::TeField& f) {
  const char d = o_.delimiter;
  // An empty value needs no quotes, even where the options ask for them, so this test comes before
  // the one for the start quote.
  if (!rest_.empty() && rest_[0] == d) {
    rest_.remove_prefix(1);
    return {};
  }
  const bool quoted = !rest_.empty() && (o_.quotes == TextQuotes::AllFields ||
                                         (o_.quotes == TextQuotes::TextFields && core::IsTextType(f.Felttype)));
  // A blank stands in for an exhausted line; ImportValue trims it to an empty value. It is never
  // treated as quoted, because quoted requires a non-empty rest_.
  const std::string_view line = rest_.empty() ? std::string_view(" ") : rest_;
  if (quoted && line[0] != '"') Stop(core::Format("Missing start quote for the field %s.", {core::Trim(f.FName)}));
  std::size_t i = 0;
  while (i < line.size() && line[i] != d) {
    if (quoted && line[i] == '"') {
      // Jumps from one quote to the next, so a delimiter between them does not end the value. A
      // doubled quote simply closes one stretch and opens another: in "a"";b" the first stretch
      // ends at index 2, the second runs from 3 to 6, and the semicolon at 4 is skipped.
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos)
        Stop(core::Format("Missing end quote for the field %s.", {core::Trim(f.FName)}));
      i = close + 1;
    } else {
      ++i;
    }
  }
  std::string_view value = line.substr(0, i);
  // Skips the delimiter too. The minimum covers the last value of a line, where i is already the
  // end and i + 1 would lie beyond it, making substr throw.
  rest_ = rest_.empty() ? rest_ : rest_.substr(std::min(i + 1, rest_.size()));
  if (!quoted) return std::string(value);
  value = value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string_view();
  // A double quote inside a quoted value is written twice by the text export.
  std::string out;
  out.reserve(value.size());
  for (std::size_t k = 0; k < value.size(); ++k) {
    out += value[k];
    // Copies the first quote of a pair and steps over the second, so say ""hi"" comes out as say
    // "hi".
    if (value[k] == '"' && k + 1 < value.size() && value[k + 1] == '"') ++k;
  }
  return out;
}

// Cuts, trims, checks and converts one value. An empty value skips every check and is stored as
// empty, whatever the field type. Any failure leaves through Stop, so FFieldText is set only with
// an accepted value.
void TextImportRun::ImportValue(core::TeField& f) {
  if (o_.fixedFormat) {
    const std::size_t width = static_cast<std::size_t>(ImportWidth(f));
    // Every fixed column must be there in full, the last one included: a line whose trailing
    // blanks were stripped stops the import.
    if (rest_.size() < width)
      Stop(core::Format("The data ('%s') for field %s is too short.", {std::string(rest_), core::Trim(f.FName)}));
    value_.assign(rest_.substr(0, width));
    rest_.remove_prefix(width);
  } else {
    value_ = CutDelimited(f);
  }
  // Trimming also removes the padding of fixed columns and blanks just inside the quotes, so the
  // checks and the width test below see the bare value.
  value_ = core::Trim(value_);
  if (!value_.empty()) {
    bool ok = true;
    switch (f.Felttype) {
      case core::ftInteger:
      case core::ftIdNum: ok = core::IsValidInteger(value_); break;
      case core::ftUpperText: value_ = core::UpperCase(value_); break;  // as typed in entry
      case core::ftText:
      case core::ftSoundex:
      case core::ftCrypt: break;
      case core::ftFloat: ok = core::IsValidFloat(value_) && value_.find(' ') == std::string::npos; break;
      case core::ftBoolean:
        value_ = core::UpperCase(value_);
        if (value_ == "Y" || value_ == "1" || value_ == "T") value_ = "Y";
        else if (value_ == "N" || value_ == "0" || value_ == "F") value_ = "N";
        break;
      default:
        // Dates are rewritten from the order and separator of the text file into the form of the
        // field type. A type that is neither listed above nor a date takes empty values only.
        if (core::IsDateType(f.Felttype)) {
          auto date = ConvertImportDate(value_, f.Felttype, o_);
          ok = date.has_value();
          if (ok) value_ = *date;
        } else {
          ok = false;
        }
    }
    if (!ok)
      Stop(core::Format("Data ('%s') cannot be imported to field %s (%s) - incompatible type.",
                        {value_, core::Trim(f.FName), core::FieldTypeName(f.Felttype)}));
    // Tested after conversion, because a date may change its length on the way. A value that is
    // too wide stops the import instead of being cut.
    if (value_.size() > static_cast<std::size_t>(ImportWidth(f)))
      Stop(core::Format("Data ('%s') too wide to fit field %s", {value_, core::Trim(f.FName)}));
  }
  f.FFieldText = value_;
}

// Copies the records of `from` (after its header of `offset` bytes) to the end of `to`.
void AppendRecords(const std::string& from, std::int64_t offset, const std::string& to) {
  // Both files are opened in binary so that the record bytes pass unchanged, and the target in
  // append mode so that the header already in it is kept.
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::app);
  in.seekg(offset);
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and sets the fail state, yet its bytes still count: gcount
    // gives the number to write, and the loop ends afterwards.
    out.write(buffer.data(), in.gcount());
  }
  out.flush();
  // Reaching the end of the source is the only good way out of the loop. A source that did not
  // open or a failed seek leaves eof unset, and a failed write shows in out; both throw.
  if (!in.eof() || !out) throw core::CoreError(0, core::Format("Error writing to disk  (I/O error %d)", {"0"}));
}

// Checks the questionnaire and reads the whole text before anything is created, then builds the
// data file under a work name and commits it last. Each early return before Commit therefore
// leaves the replacement undone. The status becomes Imported only after the commit.
TextImportResult TextImportRun::Run() {
  TextImportResult result;
  auto qes = core::ReadQuestionnaireFile(request_.qesFile);
  if (!qes) {
    core::ErrorMsg(ui_, core::Format("The .QES file %s cannot be found or opened.", {request_.qesFile}));
    return result;
  }
  auto df = core::NewDataFileInfo();
  if (!df) {
    core::ErrorMsg(ui_, core::TooManyDataFilesMessage());
    return result;
  }
  df->AutoFieldNames = request_.autoFieldNames;
  df->UpdFieldNameInQuest = request_.updFieldNameInQuest;
  // A copy, since the parser gets it to work on: after a failed parse its content is what goes
  // back as the error report.
  std::string qesText = *qes;
  if (!core::ParseQuestionnaire(*df, qesText, request_.qesSettings, measure_)) {
    result.status = TextImportStatus::QesErrors;
    result.errorReport = qesText;
    return result;
  }
  if (df->NumFields == 0) {
    core::ErrorMsg(ui_, core::Format(core::GetText(20414), {request_.qesFile}));
    return result;
  }
  if (int bad = core::FirstUnstorableLine(*df)) {
    core::ErrorMsg(ui_, core::UnstorableLineMessage(request_.qesFile, bad));
    return result;
  }

  std::string bytes;
  {
    std::ifstream file(request_.textFile, std::ios::binary);
    if (!file) {
      core::ErrorMsg(ui_, core::Format("The file %s does not exist.", {request_.textFile}));
      return result;
    }
    // Read whole in one go when the size is known (not byte by byte, and
    // without the string growing and copying itself on the way).
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    // tellg gives -1 when the position cannot be told. The other branch then clears the error
    // state, without which nothing more could be read, and reads to the end.
    if (size >= 0 && file) {
      bytes.resize(static_cast<std::size_t>(size));
      file.read(bytes.data(), static_cast<std::streamsize>(size));
      // Cuts the buffer to what really arrived, so a short read leaves no zero bytes at the end to
      // be taken for data.
      bytes.resize(static_cast<std::size_t>(file.gcount()));
    } else {
      file.clear();
      bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    if (file.bad()) {
      core::ErrorMsg(ui_, core::Format("The file %s cannot be read.", {request_.textFile}));
      return result;
    }
  }
  core::DecodedText decoded = core::DecodeTextFile(bytes);
  bytes.clear();
  bytes.shrink_to_fit();
  if (!decoded.unconvertibleLines.empty()) {
    result.errorLine = decoded.unconvertibleLines.front();
    core::ErrorMsg(ui_, core::Format("Error in line %d in file %s:", {std::to_string(result.errorLine), request_.textFile}) +
                            "\r" + "The line holds characters that Windows-1252 cannot hold (the file is UTF-8).");
    return result;
  }

  // Importing over a data file that keeps an audit trail is a run on it.
  core::audit::AuditToolRun audit(ui_, request_.dataFile, "import", request_.textFile);
  if (!audit.ready()) return result;
  // The new file is written to the work path, and RecFileName points there while CreateDataFile
  // and the writer run. An existing data file of the same name is to be replaced only by Commit.
  core::DurableReplace swap(request_.dataFile);
  df->RecFileName = swap.WorkPath();
  switch (core::CreateDataFile(ui_, *df)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: result.status = TextImportStatus::Cancelled; return result;
    case core::CreateResult::Failed: return result;
  }
  auto writer = core::RecWriter::Append(*df);
  if (!writer) {
    core::ErrorMsg(ui_, core::Format("A data file with the name %s cannot be created.", {request_.dataFile}) + "\r" +
                            "Please check if the file name is legal or if the disk is write protected or full.");
    return result;
  }
  std::vector<core::TeField*> fields;
  // Question fields hold no data, so they take no value from the line. The pointers belong to
  // df->FieldList, which must not change while the records are read.
  for (auto& f : df->FieldList)
    if (f->Felttype != core::ftQuestion) fields.push_back(f.get());

  const std::string_view text = decoded.text;
  const long long total = static_cast<long long>(text.size());
  ui_.progressBegin("Import from text file", total < 3 ? 2 : total);
  // Ends the progress display on every way out of Run from here on, exceptions included.
  struct ProgressEnd {
    core::Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui_};
  std::size_t pos = 0;
  bool cancelArmed = true;
  try {
    bool first = true;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(pos, end - pos);
      pos = end;
      // CR, LF and the pair CR LF each end one line. A break at the very end of the text adds no
      // record, and a last line without a break is still imported.
      if (pos < text.size()) pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
      // Counted before the skip below, so a heading line counts and error messages give the line
      // number as seen in the text file.
      ++line_;
      if (first && o_.skipFirstLine) {
        first = false;
        continue;
      }
      first = false;
      rest_ = line;
      for (core::TeField* f : fields) ImportValue(*f);
      df->CurRecDeleted = false;
      core::WriteNextRecord(*df, *writer);
      ++result.records;
      if (core::IsProgressStep(total, static_cast<long long>(pos)))
        ui_.progressStep(static_cast<long long>(pos), core::Format("Importing line %d", {std::to_string(line_)}));
      // Asks once for each cancel request. After a "no" the question stays away while the request
      // is still set, and is armed again once cancelRequested has gone back to false.
      if (!ui_.cancelRequested()) {
        cancelArmed = true;
      } else if (cancelArmed) {
        cancelArmed = false;
        if (core::WarningYesNo(ui_, "Abort import?") == core::mbYes) {
          result.status = TextImportStatus::Cancelled;
          return result;
        }
      }
    }
  } catch (const LineError& e) {
    result.errorLine = e.line;
    // Records read before the bad line are not kept, as the work file is not committed, so the
    // count goes back to zero.
    result.records = 0;
    core::ErrorMsg(ui_, e.message);
    return result;
  }
  // Both branches below use the finished work file, either committing it or copying from it, so
  // the writer must be closed first.
  writer->Close();
  writer.reset();

  std::string label;
  if (request_.label) {
    label = *request_.label;
  } else {
    core::TextRequest ask;
    ask.caption = "Data file label for " + std::filesystem::path(request_.dataFile).filename().string();
    ask.prompt = "Enter description of data file (data file label)";
    // No answer leaves the label empty, which takes the simple path: the file is committed as it
    // stands.
    if (auto answer = ui_.askText(ask)) label = *answer;
  }
  label = core::Trim(label).substr(0, core::kMaxFileLabelLength);
  if (label.empty()) {
    if (!swap.Commit()) throw core::CoreError(0, swap.Error());
  } else {
    // The header holds the label: write it anew and move the records behind it.
    const std::int64_t oldOffset = df->Offset;
    core::DurableReplace labelled(request_.dataFile);
    df->RecFileName = labelled.WorkPath();
    df->FileLabel = label;
    if (core::CreateDataFile(ui_, *df) != core::CreateResult::Created) return result;
    // Only the labelled file is committed here; the first work file serves just as the source of
    // the records.
    AppendRecords(swap.WorkPath(), oldOffset, labelled.WorkPath());
    if (!labelled.Commit()) throw core::CoreError(0, labelled.Error());
  }
  // Back to the real name, now that the file is in place, since df is passed on to AddToNotes.
  df->RecFileName = request_.dataFile;
  result.status = TextImportStatus::Imported;
  audit.finish(ui_, result.records);
  core::AddToNotes(ui_, *df, core::Format("Data file created by importing text file %s", {request_.textFile}));
  std::string done = core::Format("Text file %s imported~to %s~~%d records were imported",
                                  {request_.textFile, request_.dataFile, std::to_string(result.records)});
  for (char& c : done)
    if (c == '~') c = '\r';
  core::InfoMsg(ui_, done);
  return result;
}

}  // namespace

// Turns a date from the text into the form of the field type, or returns nothing if it does not
// fit the options or is not a day in the calendar.
std::optional<std::string> ConvertImportDate(const std::string& input, int fieldType,
                                             const TextImportOptions& options) {
  const std::string text = core::Trim(input);
  int a = -1, b = -1, c = -1;  // in the order of the text
  if (options.dateSeparator != 0) {
    const std::size_t s1 = text.find(options.dateSeparator);
    if (s1 == std::string::npos) return std::nullopt;
    const std::size_t s2 = text.find(options.dateSeparator, s1 + 1);
    // Exactly two separators are required. An empty part, as in 1//2024, passes here but becomes
    // -1 and is refused below.
    if (s2 == std::string::npos || text.find(options.dateSeparator, s2 + 1) != std::string::npos) return std::nullopt;
    a = SeparatedNumber(text.substr(0, s1));
    b = SeparatedNumber(text.substr(s1 + 1, s2 - s1 - 1));
    c = SeparatedNumber(text.substr(s2 + 1));
  } else {
    std::string t = text;
    const bool ymd = options.dateOrder == DateOrder::YMD;
    if (!options.zeroPrefix) {
      // Restores a leading zero lost from the first number: 1022024 becomes 01022024, in DMY order
      // 1 February 2024. Four-digit years in YMD order are left out, because there the text starts
      // with the year.
      if ((options.fourDigitYears && !ymd && t.size() == 7) || (!options.fourDigitYears && t.size() == 5)) t = "0" + t;
    }
    if (t.size() != (options.fourDigitYears ? 8u : 6u)) return std::nullopt;
    const std::string_view v(t);
    const std::size_t y = options.fourDigitYears ? 4 : 2;
    if (ymd) {
      a = Digits(v.substr(0, y));
      b = Digits(v.substr(y, 2));
      c = Digits(v.substr(y + 2, 2));
    } else {
      a = Digits(v.substr(0, 2));
      b = Digits(v.substr(2, 2));
      c = Digits(v.substr(4));
    }
  }
  if (a < 0 || b < 0 || c < 0) return std::nullopt;
  int day = 0, month = 0, year = 0;
  switch (options.dateOrder) {
    case DateOrder::DMY: day = a, month = b, year = c; break;
    case DateOrder::MDY: month = a, day = b, year = c; break;
    case DateOrder::YMD: year = a, month = b, day = c; break;
  }
  if (options.fourDigitYears) {
    if (year < 1000 || year > 9999) return std::nullopt;
  } else {
    // Two-digit years fall between 1950 and 2049: 49 becomes 2049 and 50 becomes 1950. A longer
    // year such as 2024, possible with separators, is refused here.
    if (year < 50) year += 2000;
    else if (year <= 99) year += 1900;
    else return std::nullopt;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  // The month is checked first, as it indexes the table. 29 February passes for 2024 (28 + 1) and
  // is refused for 2023.
  if (day > kDays[month - 1] + (month == 2 && core::IsLeapYear(year) ? 1 : 0)) return std::nullopt;
  return core::DateValueToText(fieldType, core::EncodeDate(year, month, day));
}

TextImportResult ImportTextFile(core::Interaction& ui, const TextImportRequest& request,
                                const core::TextMeasure& measure) {
  try {
    // Errors in the data are dealt with inside Run; what arrives here are failures such as a
    // commit that did not succeed. Each is shown to the user and a fresh default result is
    // returned, so no partial count gets out.
    return TextImportRun(ui, request, measure).Run();
  } catch (const ExportError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, core::Format(core::GetText(20204), {"751"}));
  }
  return {};
}

}  // namespace quendra::exchange

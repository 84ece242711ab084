/*
 * Imports a dBase III or IV table into a new data file. ParseDBaseHeader turns the header into a
 * checked list of columns; ImportRun::Run creates one field per column in the same order, then
 * cuts each fixed-width record into slices that ConvertValue turns into field text. The output is
 * built under a temporary path and committed only after the last record. Exceptions raised on the
 * way end in ImportDBaseFile, which shows their text.
 */
#include "exchange/dbase/dbase_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/rec/data_file_limit.h"
#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "core/rec/notes.h"
#include "core/rec/rec_file.h"
#include "core/text/texts.h"
#include "core/values/values.h"
#include "exchange/export_error.h"
#include "exchange/output_file.h"

namespace quendra::exchange {
namespace {

// Reads n bytes with the lowest first: 2C 01 gives 1 * 256 + 44 = 300. The cast to uint8_t keeps
// bytes from 80 hex up from being sign-extended. The caller must make sure that pos + n lies
// within b.
std::uint32_t LE(std::string_view b, std::size_t pos, int n) {
  std::uint32_t v = 0;
  for (int i = n; i-- > 0;) v = (v << 8) | static_cast<std::uint8_t>(b[pos + static_cast<std::size_t>(i)]);
  return v;
}

// 0 gives upper case, 1 lower case, and other values leave the name as it is. Only ASCII letters
// change.
std::string CaseName(std::string name, int nameCase) {
  for (char& c : name) {
    if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    else if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The head must start at the file's first byte and reach at least to the end of the column list;
// bytes after that are ignored. fileSize is the size of the whole file, needed for the record
// count check at the end.
DBaseTable ParseDBaseHeader(std::string_view head, std::uint64_t fileSize, DBaseDateStyle dates, int nameCase,
                            const std::string& fileName) {
  const std::string notDBase = core::Format("%s is not a dBase III or IV file.", {fileName}) + "~Import terminates";
  if (head.empty()) Fail(notDBase);
  // The low bits hold the version; the high bit marks a table with a memo file.
  const int version = static_cast<std::uint8_t>(head[0]) & 0x07;
  // Bits 4 to 6 must be clear: 03 and 83 hex pass, 43 hex is refused. Bit 3 is not tested, so 8B
  // hex passes as well.
  const int flags = static_cast<std::uint8_t>(head[0]) & 0x70;
  if ((version != 3 && version != 4) || flags != 0) Fail(notDBase);
  if (head.size() < 32) Fail(core::Format("The dBase file %s ends inside its header.", {fileName}) + "~Import terminates");
  DBaseTable t;
  // A count above 2147483647 turns negative here and is refused by the last check.
  t.records = static_cast<std::int32_t>(LE(head, 4, 4));
  t.headerSize = LE(head, 8, 2);
  t.recordSize = LE(head, 10, 2);
  const std::string corrupt = core::Format("The dBase file %s is damaged: ", {fileName});

  // Descriptors until the one starting with 13; none may reach past the header.
  auto df = core::NewDataFileInfo();
  if (!df) Fail(core::TooManyDataFilesMessage());
  std::size_t pos = 32;
  // Starts at 1 for the deletion mark before the columns: widths of 10, 8 and 5 need a record size
  // of 24.
  std::uint32_t sum = 1;
  for (;;) {
    if (pos >= head.size()) Fail(corrupt + "its list of columns has no end.~Import terminates");
    if (head[pos] == 13) break;
    // Guarantees a full 32-byte descriptor, so the fixed offsets read from d below stay in range.
    if (pos + 32 > head.size() || pos + 32 > t.headerSize)
      Fail(corrupt + "its columns run past the header.~Import terminates");
    const std::string_view d = head.substr(pos, 32);
    // The name ends at the first zero byte or after 11 bytes; whatever follows the zero is
    // ignored.
    std::size_t n = 0;
    while (n < 11 && d[n] != '\0') ++n;
    std::string name = core::Trim(std::string(d.substr(0, n)));
    for (char& c : name)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
    if (name.size() > 10) name.resize(10);
    // Cleaning keeps the length, so "NO. 1" became "NO__1". Only a blank name gets here empty, and
    // the third column is then called V3.
    if (name.empty()) name = "V" + std::to_string(t.columns.size() + 1);
    name = CaseName(name, nameCase);
    // The loop has no body, so it relies on MakeUniqueName changing the name itself whenever it
    // returns false.
    while (!core::MakeUniqueName(name, *df, 10)) {
    }
    DBaseColumn c;
    c.name = name;
    c.type = d[11];
    c.width = static_cast<std::uint8_t>(d[16]);
    c.decimals = static_cast<std::uint8_t>(d[17]);
    const std::string typeText(1, c.type);
    switch (c.type) {
      case 'C':
        if (c.width > 80)
          Fail(core::Format("The text variable %s is wider than 80 characters.", {name}) +
               "~This variable cannot be imported into Quendra.");
        c.fieldType = core::ftText, c.length = c.width;
        break;
      case 'D':
        c.fieldType = dates == DBaseDateStyle::European  ? core::ftDateDMY
                      : dates == DBaseDateStyle::Reverse ? core::ftDateYMD
                                                         : core::ftDateMDY;
        // Eight digits plus the two slashes that ConvertValue inserts.
        c.length = 10;
        if (c.width != 8) Fail(corrupt + core::Format("the date column %s is not 8 bytes wide.", {name}) + "~Import terminates");
        break;
      case 'N':
      case 'F':
        // Whole numbers up to 4 wide become integers; a width of 5 without decimals already
        // becomes a float field.
        if (c.decimals > 0 || c.width > 4) {
          c.fieldType = core::ftFloat, c.length = std::min(c.width, 16), c.fieldDecimals = c.decimals;
          // Keeps the decimals below the field length: width 20 with 18 decimals gives length 16
          // and 14 decimals.
          if (c.fieldDecimals >= c.length) c.fieldDecimals = std::max(0, c.length - 2);
        } else {
          c.fieldType = core::ftInteger, c.length = c.width;
        }
        break;
      case 'L': c.fieldType = core::ftBoolean, c.length = 1; break;
      default:
        Fail(core::Format("The variable %s is of the type %s.~This variable type is not supported by Quendra.",
                          {name, typeText}));
    }
    if (c.width == 0) Fail(corrupt + core::Format("the column %s has no width.", {name}) + "~Import terminates");
    sum += static_cast<std::uint32_t>(c.width);
    // This field list serves only to hold the names taken so far, against which the next column's
    // name is made unique.
    auto f = std::make_unique<core::TeField>();
    f->FName = name;
    df->FieldList.push_back(std::move(f));
    t.columns.push_back(c);
    pos += 32;
  }
  if (t.columns.empty()) Fail(corrupt + "it has no columns.~Import terminates");
  // pos stands on the closing 13, which belongs to the header: two columns end at 32 + 64 = 96, so
  // the header size must be at least 97.
  if (t.headerSize < pos + 1)
    Fail(corrupt + "its header size is smaller than its list of columns.~Import terminates");
  // This equality also keeps the slices in Run inside the record buffer, as they start at 1 and
  // advance by the same widths.
  if (t.recordSize != sum)
    Fail(corrupt + core::Format("its record size %d differs from the %d bytes its columns take.",
                                {std::to_string(t.recordSize), std::to_string(sum)}) +
         "~Import terminates");
  // Worked out in 64 bits because the product can exceed 32: a 97-byte header with 100 records of
  // 24 bytes needs 2497 bytes. A longer file is accepted.
  const std::uint64_t needed = t.headerSize + static_cast<std::uint64_t>(t.recordSize) * static_cast<std::uint32_t>(t.records);
  if (t.records < 0 || needed > fileSize)
    Fail(corrupt + core::Format("its header announces %d records, but the file ends before them.",
                                {std::to_string(static_cast<std::uint32_t>(t.records))}) +
         "~Import terminates");
  return t;
}

DBaseTable ParseDBaseHeader(std::string_view head, std::uint64_t fileSize, DBaseDateStyle dates, int nameCase) {
  return ParseDBaseHeader(head, fileSize, dates, nameCase, "The table");
}

namespace {

// The value of one column as the field takes it; false when invalid.
bool ConvertValue(const DBaseColumn& c, std::string_view raw, std::string& out) {
  // Looks at the untrimmed first byte and only for number and logical columns, so a text value
  // starting with '*' is kept.
  if ((c.fieldType == core::ftInteger || c.fieldType == core::ftFloat || c.fieldType == core::ftBoolean) &&
      !raw.empty() && raw[0] == '*') {
    out.clear();  // a dBase overflow marker
    return true;
  }
  out = core::Trim(std::string(raw));
  // A blank value is valid for every type and leaves the field empty.
  if (out.empty()) return true;
  switch (c.fieldType) {
    case core::ftInteger: return core::IsValidInteger(out);
    case core::ftFloat: return core::IsValidFloat(out);
    case core::ftBoolean: {
      // Only the first character decides, in either case: "t" and "y" become "Y", while "?" means
      // no value.
      const char ch = static_cast<char>(out[0] >= 'a' && out[0] <= 'z' ? out[0] - 32 : out[0]);
      if (ch == 'T' || ch == 'Y') out = "Y";
      else if (ch == 'F' || ch == 'N') out = "N";
      else if (ch == '?') out.clear();
      else return false;
      return true;
    }
    case core::ftText:
      // A data file line cannot hold control characters.
      for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 32) ch = ' ';
      return true;
    default: {  // dates, yyyymmdd
      if (out == "00000000") {  // written by some programs for "no date"
        out.clear();
        return true;
      }
      if (out.size() != 8 || !AllDigits(out)) return false;
      const std::string y = out.substr(0, 4), m = out.substr(4, 2), d = out.substr(6, 2);
      // "20240315" becomes 15/03/2024, 2024/03/15 or 03/15/2024 by field type. So far only the
      // digits were tested; IsValidDate decides whether the date itself is acceptable.
      if (c.fieldType == core::ftDateDMY) out = d + "/" + m + "/" + y;
      else if (c.fieldType == core::ftDateYMD) out = y + "/" + m + "/" + d;
      else out = m + "/" + d + "/" + y;
      return core::IsValidDate(out, c.fieldType);
    }
  }
}

// Keeps references only, so the interaction and the request must outlive the run.
class ImportRun {
 public:
  ImportRun(core::Interaction& ui, const DBaseImportRequest& request) : ui_(ui), request_(request) {}
  DBaseImportResult Run();

 private:
  core::Interaction& ui_;
  const DBaseImportRequest& request_;
};

// The result keeps its default status until a cancellation or the completed import sets it, so the
// early returns need not set one.
DBaseImportResult ImportRun::Run() {
  DBaseImportResult result;
  std::ifstream file(request_.dbaseFile, std::ios::binary);
  struct stat st {};
  if (!file || ::stat(request_.dbaseFile.c_str(), &st) != 0) {
    core::ErrorMsg(ui_, core::Format(core::GetText(22126), {request_.dbaseFile}));
    return result;
  }
  const auto fileSize = static_cast<std::uint64_t>(st.st_size);
  // The header: at most 65535 bytes by its size field.
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 65535 + 1)), '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to what was really read, so that the filler zeros are not parsed as header bytes.
  head.resize(static_cast<std::size_t>(file.gcount()));
  const DBaseTable t = ParseDBaseHeader(head, fileSize, request_.dates, request_.nameCase, request_.dbaseFile);

  auto df = core::NewDataFileInfo();
  if (!df) Fail(core::TooManyDataFilesMessage());
  // Importing over a data file that keeps an audit trail is a run on it.
  core::audit::AuditToolRun audit(ui_, request_.dataFile, "import", request_.dbaseFile);
  // Reached only once the header has been accepted, so a damaged table never starts an audit run.
  if (!audit.ready()) return result;
  OutputFile out(request_.dataFile);
  // Records go to the temporary path; each return or exception before Commit leaves the output
  // uncommitted.
  df->RecFileName = out.tempPath();
  df->AutoFieldNames = true;
  int line = 1;
  for (const DBaseColumn& c : t.columns) {
    auto f = std::make_unique<core::TeField>();
    f->FName = c.name;
    f->Felttype = c.fieldType;
    f->FLength = static_cast<std::uint8_t>(c.length);
    f->FNumDecimals = static_cast<std::uint8_t>(c.fieldDecimals);
    f->FQuestion = f->FOriginalQuest = c.name;
    f->FQuestX = 1;
    f->FQuestY = f->FFieldY = line++;
    // A name of up to 10 characters starting in column 1 ends in column 10, which leaves one
    // column free before the entry.
    f->FFieldX = 12;
    df->FieldList.push_back(std::move(f));
  }
  switch (core::CreateDataFile(ui_, *df)) {
    case core::CreateResult::Created: break;
    case core::CreateResult::Cancelled: result.status = DBaseImportStatus::Cancelled; return result;
    case core::CreateResult::Failed: return result;  // CreateDataFile showed why
  }
  auto writer = core::RecWriter::Append(*df);
  if (!writer)
    Fail(core::Format("A data file with the name %s cannot be created.", {request_.dataFile}) + "~Import terminates");

  const std::int64_t total = t.records;
  ui_.progressBegin("Import from dBase", total < 3 ? 2 : total - 2);
  // Its destructor ends the progress display on every way out, including a cancelled import and an
  // exception.
  struct ProgressEnd {
    core::Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui_};
  // If the header read came up short, the stream is in a failed state in which seekg and read do
  // nothing. Seeking to headerSize also skips any bytes between the column list and the first
  // record.
  file.clear();
  file.seekg(static_cast<std::streamoff>(t.headerSize));
  std::string record(t.recordSize, '\0');
  // Allows one question per cancel request: after an answer other than yes it stays false until
  // cancelRequested has been false again, so the user is not asked after every record.
  bool cancelArmed = true;
  for (std::int32_t r = 1; r <= t.records; ++r) {
    if (core::IsProgressStep(total, r))
      ui_.progressStep(r, core::Format(" Importing record no. %d of %d", {std::to_string(r), std::to_string(total)}));
    if (!file.read(record.data(), static_cast<std::streamsize>(record.size())))
      Fail(core::Format("Error reading record %d of the dBase file %s.", {std::to_string(r), request_.dbaseFile}) +
           "~Import terminates");
    // Byte 0 is the deletion mark. Widths of 10 and 8 give slices at offsets 1 and 11.
    std::size_t pos = 1;
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      const DBaseColumn& c = t.columns[i];
      core::TeField& f = *df->FieldList[i];
      const std::string_view raw(record.data() + pos, static_cast<std::size_t>(c.width));
      pos += static_cast<std::size_t>(c.width);
      std::string value;
      const bool valid = ConvertValue(c, raw, value);
      const std::string shown = core::Trim(std::string(raw));
      // Tested on the converted text, since conversion changes the length: a date grows from 8 to
      // 10. A float column 20 wide has its field capped at 16, so a 17-character number stops the
      // import.
      if (valid && value.size() > static_cast<std::size_t>(c.length))
        Fail(core::Format("Error in record %d, variable %s.~The data ('%s') is too wide to fit this field.",
                          {std::to_string(r), c.name, shown}) +
             "~~Import terminates");
      if (!valid)
        Fail(core::Format("Error in record %d, variable %s.~Incompatible data ('%s') for this field",
                          {std::to_string(r), c.name, shown}) +
             "~~Import terminates");
      f.FFieldText = std::move(value);
    }
    // Deleted records are imported too, keep their mark and are included in the count.
    df->CurRecDeleted = record[0] == '*';
    core::WriteNextRecord(*df, *writer);
    ++result.records;
    if (!ui_.cancelRequested()) {
      cancelArmed = true;
    } else if (cancelArmed) {
      cancelArmed = false;
      if (core::WarningYesNo(ui_, "Abort import?") == core::mbYes) {
        result.status = DBaseImportStatus::Cancelled;
        // The records written so far stay uncommitted, though result.records still tells how many
        // there were.
        return result;
      }
    }
  }
  // The writer must be closed before Commit, so that the data is complete when the file takes its
  // final name.
  writer->Close();
  writer.reset();
  out.Commit();
  // The temporary name no longer applies after Commit, and AddToNotes below is given this df.
  df->RecFileName = request_.dataFile;
  result.status = DBaseImportStatus::Imported;
  audit.finish(ui_, result.records);
  core::AddToNotes(ui_, *df, core::Format("Data file created by importing dBase file %s", {request_.dbaseFile}));
  core::InfoMsg(ui_, core::WithLineBreaks(core::Format("The dBase file %s imported~to %s~~%d records were imported",
                                         {request_.dbaseFile, request_.dataFile, std::to_string(result.records)})));
  return result;
}

}  // namespace

// After a caught exception the caller gets a fresh default result, so the count of records read
// before the failure is dropped. Other exception types pass through to the caller.
DBaseImportResult ImportDBaseFile(core::Interaction& ui, const DBaseImportRequest& request) {
  try {
    return ImportRun(ui, request).Run();
  } catch (const ExportError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const core::CoreError& e) {
    core::ErrorMsg(ui, e.what());
  } catch (const std::bad_alloc&) {
    core::ErrorMsg(ui, core::Format(core::GetText(20204), {"831"}));
  }
  return {};
}

}  // namespace quendra::exchange

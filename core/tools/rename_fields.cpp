/*
 * Renames fields by patching the name columns in a data file's header and copying the records
 * unchanged. The names are checked against each other and against the existing fields before a
 * work file is written. When a check file is given, its new text is also written to a work file
 * before the first swap, so an error in preparing either one leaves both originals in place. The
 * data file is swapped in first, then the check file.
 */
#include "core/tools/rename_fields.h"

#include <fstream>
#include <iterator>

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/revise.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

}  // namespace

// Tests run from the name alone to the other new names, then the existing fields, and the first
// failure is returned. The existing names include the row's own, so changing only letter case
// ("age" to "AGE") gives 23818, and two fields cannot trade names in one run.
std::string NewFieldNameError(const TDatafileInfo& df, const std::vector<std::string>& newNames, std::size_t row) {
  if (row >= newNames.size()) return "";
  std::string name = Trim(newNames[row]);
  if (name.empty()) return "";
  if (name.size() > static_cast<std::size_t>(kMaxFieldNameLength)) return GetText(23810);
  if (!IsLetter(name[0])) return GetText(23812);
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c)) return GetText(23814);
  for (std::size_t i = 0; i < newNames.size(); ++i)
    if (i != row && EqualIgnoringCase(Trim(newNames[i]), name)) return Format(GetText(23816), {name});
  for (const auto& f : df.FieldList)
    if (f->Felttype != ftQuestion && EqualIgnoringCase(Trim(f->FName), name))
      return Format(GetText(23818), {name});
  return "";
}

// Scans once, tracking quotes and comments, and looks up whole words in `upper`, whose keys must
// be in upper case. With AGE mapped to years, the line: if age>5 "age @age" becomes: if years>5
// "age @years". An asterisk outside quotes starts a comment, copied as it is to the end of the
// line.
std::string RenameInCheckText(const std::string& text, const std::map<std::string, std::string>& upper) {
  std::string out;
  out.reserve(text.size());
  bool quoted = false, comment = false;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    // A line end closes an open quote as well as a comment, so an unpaired quote affects only its
    // own line.
    if (c == '\r' || c == '\n') {
      quoted = comment = false;
      out += c;
      ++i;
      continue;
    }
    if (comment) {
      out += c;
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == '*' && !quoted) comment = true;
    bool wordStart = IsWordChar(c) && (i == 0 || !IsWordChar(text[i - 1]));
    if (!wordStart) {
      out += c;
      ++i;
      continue;
    }
    // Underscore and dot belong to a word, so "age.x" is looked up whole and does not match a
    // field named age.
    std::size_t end = i;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    bool named = !quoted || (i > 0 && text[i - 1] == '@');
    auto it = named ? upper.find(UpperCase(word)) : upper.end();
    out += it == upper.end() ? word : it->second;
    i = end;
  }
  return out;
}

RenameResult RenameFields(Interaction& ui, const RenameRequest& request) {
  RenameResult result;
  const std::string& rec = request.recFileName;
  auto df = OpenToolDataFile(ui, rec, false);
  if (!df) return result;
  std::string renamed;
  for (const auto& [oldName, newName] : request.renames)
    renamed += (renamed.empty() ? "" : " ") + oldName + "=" + newName;
  audit::AuditToolRun audit(ui, rec, "rename-fields", renamed);
  if (!audit.ready()) return result;

  // One new name per row of the field list, in the grid's order.
  std::vector<std::string> newNames(df->FieldList.size());
  // Keyed by the stored field name in upper case, the form in which RenameInCheckText looks up
  // each word.
  std::map<std::string, std::string> upper;
  for (const auto& [oldName, newName] : request.renames) {
    int k = df->GetFieldNumber(oldName);
    // Entries of type ftQuestion have a row in the field list but are refused here like unknown
    // names.
    if (k < 0 || df->FieldList[static_cast<std::size_t>(k)]->Felttype == ftQuestion) {
      ErrorMsg(ui, "There is no field named " + oldName + " in " + rec);
      return result;
    }
    newNames[static_cast<std::size_t>(k)] = Trim(newName);
    upper[UpperCase(Trim(df->FieldList[static_cast<std::size_t>(k)]->FName))] = Trim(newName);
  }
  for (std::size_t row = 0; row < newNames.size(); ++row) {
    std::string error = NewFieldNameError(*df, newNames, row);
    if (!error.empty()) {
      ErrorMsg(ui, error);
      return result;
    }
  }

  const std::string work = ReviseWorkFileName(rec);
  WorkFileGuard guard(work);
  const std::string chkWork = request.chkFileName.empty() ? "" : request.chkFileName + ".re$";
  WorkFileGuard chkGuard(chkWork);
  try {
    auto file = RecStream::Open(rec, RecStream::Mode::Read);
    if (!file) throw CoreError(20108, Format(GetText(20108), {rec}));
    std::string head(static_cast<std::size_t>(df->Offset), '\0');
    if (!file->ReadAt(0, head.data(), head.size())) throw CoreError(20112, Format(GetText(20112), {rec}));

    // Field lines follow the header line, one per entry of the field list.
    std::size_t pos = head.find('\n');
    // `pos` is the line break before field line i, so the loop steps through the lines in field
    // list order and must advance even for fields that keep their name.
    for (std::size_t i = 0; i < df->FieldList.size() && pos != std::string::npos; ++i) {
      std::size_t line = pos + 1;
      pos = head.find('\n', line);
      if (newNames[i].empty()) continue;
      // The line must hold its first character plus the full name column, or the replacement would
      // run into the next line.
      if (pos == std::string::npos || pos - line < 1 + static_cast<std::size_t>(kMaxFieldNameLength))
        throw CoreError(20112, Format(GetText(20112), {rec}));
      head.replace(line + 1, kMaxFieldNameLength, FitText(newNames[i], kMaxFieldNameLength));
    }

    WorkFileWriter out(work);
    out.Write(head);
    std::string chunk(1 << 20, '\0');
    const std::int64_t size = file->Size();
    // Everything from Offset on is copied in blocks of at most 1 MiB: 2.5 MiB of records take
    // blocks of 1, 1 and 0.5 MiB.
    for (std::int64_t at = df->Offset; at < size;) {
      std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(size - at, chunk.size()));
      if (!file->ReadAt(at, chunk.data(), take)) throw CoreError(20108, Format(GetText(20108), {rec}));
      out.Write(std::string_view(chunk.data(), take));
      at += static_cast<std::int64_t>(take);
    }
    out.Finish();

    if (!chkWork.empty()) {
      std::ifstream in(request.chkFileName, std::ios::binary);
      if (!in) throw CoreError(20130, Format(GetText(20130), {request.chkFileName}));
      std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      WorkFileWriter chk(chkWork, 1 << 16);
      chk.Write(RenameInCheckText(text, upper));
      chk.Finish();
    }
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return result;
  }

  // Closes the data file before the swap renames it.
  df.reset();
  const std::string old = OldDataFileName(rec);
  if (!SwapInKeepingBackup(rec, work, old)) {
    ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + GetText(20206));
    return result;
  }
  guard.release();
  result.status = ToolStatus::Done;
  result.oldFileName = old;
  audit.finish(ui, 0);  // names change, values stay
  std::string message = Format(GetText(23806), {rec, old});
  if (!chkWork.empty()) {
    std::string bak = WithExtension(request.chkFileName, ".bak");
    // The renamed data file is already in place here, so a failed swap only adds to the message:
    // the status stays Done and checkBackup stays empty.
    if (SwapInKeepingBackup(request.chkFileName, chkWork, bak)) {
      chkGuard.release();
      result.checkBackup = bak;
      message += "\r\r" + Format(GetText(23808), {request.chkFileName, bak});
    } else {
      message += "\r\r" + Format(GetText(20416), {request.chkFileName}) + "\r" + GetText(20206);
    }
  }
  InfoMsg(ui, message);
  return result;
}

}  // namespace quendra::core

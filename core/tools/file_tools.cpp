/*
 * Whole-file jobs on a data file and its companions: copying the structure without records, making
 * a questionnaire, changing the label and setting the check file aside. The structure copy and the
 * label change work on the raw header text, whose first line holds the field count, marks and
 * label and is followed by one line per field. New contents go to a work file first and replace
 * the target only when complete. Each job reports its own errors through `ui` and returns Failed,
 * or Cancelled when the user declines.
 */
#include "core/tools/file_tools.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/audit/audit_tool_run.h"
#include "core/error.h"
#include "core/qes/qes_writer.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/tools/open_tool_file.h"
#include "core/tools/work_file.h"
#include "core/values/values.h"

namespace quendra::core {

namespace fs = std::filesystem;

namespace {

bool HasExtension(const std::string& path) { return fs::path(path).has_extension(); }

// The first `size` bytes of a file, or nullopt.
std::optional<std::string> ReadHead(const std::string& path, std::int64_t size) {
  auto file = RecStream::Open(path, RecStream::Mode::Read);
  if (!file) return std::nullopt;
  std::string head(static_cast<std::size_t>(size), '\0');
  // A file shorter than `size` counts as a failure; no partial head is returned.
  if (!file->ReadAt(0, head.data(), head.size())) return std::nullopt;
  return head;
}

// Splits text into lines, each keeping its line end.
std::vector<std::string> LinesWithEnds(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t nl = text.find('\n', at);
    // "a\r\nb" gives "a\r\n" and "b": a last line without a line end is kept as it is, and empty
    // text gives no lines.
    std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

bool ConfirmOverwrite(Interaction& ui, const std::string& path, bool confirmed) {
  // No question is asked when the caller already has consent or there is nothing to overwrite.
  if (confirmed || !FileExists(path)) return true;
  return WarningYesNo(ui, Format(GetText(21500), {path})) == mbYes;
}

// Writes `text` to `path` through a flushed work file.
bool WriteWholeFile(const std::string& path, const std::string& text) {
  // The work file lies beside the target with ".re$" added to the full name, as in
  // "study.qes.re$". The target is untouched until the work file is finished, and the caller shows
  // the message when this returns false.
  const std::string work = path + ".re$";
  WorkFileGuard guard(work);
  try {
    WorkFileWriter out(work, 1 << 16);
    out.Write(text);
    out.Finish();
  } catch (const CoreError&) {
    return false;
  }
  if (!ReplaceWithWorkFile(path, work)) return false;
  guard.release();
  return true;
}

std::size_t FindIgnoringCase(const std::string& text, const std::string& upperWord) {
  // The word must be given in upper case, or it is never found. Callers use the position on the
  // original text, so UpperCase has to keep the length.
  return UpperCase(text).find(upperWord);
}

}  // namespace

std::string HeaderLabel(const std::string& headerLine) {
  std::string line = WithoutLineEnd(headerLine);
  std::size_t at = FindIgnoringCase(line, "FILELABEL: ");
  // The label runs from behind the 11 characters of the mark to the end of the line: in "5 1
  // Filelabel: Survey" the mark is at 4, so the label starts at 15.
  return at == std::string::npos ? std::string() : Trim(line.substr(at + 11));
}

std::string HeaderWithLabel(const std::string& headerLine, const std::string& label) {
  std::string line = WithoutLineEnd(headerLine);
  std::size_t at = FindIgnoringCase(line, "FILELABEL: ");
  // Everything from the old mark on is dropped. "5 1 VLAB Filelabel: Old" with the label "New"
  // keeps "5 1 VLAB " and becomes "5 1 VLAB Filelabel: New".
  std::string kept = at == std::string::npos ? line + " " : line.substr(0, at);
  std::string text = Trim(label).substr(0, std::min<std::size_t>(Trim(label).size(), kMaxFileLabelLength));
  // An empty label removes the mark as well, and the spaces before it, so the line ends after the
  // last remaining entry. The result has no line end; the caller adds it.
  if (text.empty()) {
    while (!kept.empty() && kept.back() == ' ') kept.pop_back();
    return kept;
  }
  return kept + "Filelabel: " + text;
}

ToolStatus CopyDataFileStructure(Interaction& ui, const CopyStructureRequest& request) {
  const std::string& oldName = request.oldFileName;
  std::string newName = request.newFileName;
  if (Trim(newName).empty()) {
    ErrorMsg(ui, GetText(21008));
    return ToolStatus::Failed;
  }
  // "study" becomes "study.rec", while a name with any extension keeps it.
  if (!HasExtension(newName)) newName += ".rec";
  auto df = OpenToolDataFile(ui, oldName, false);
  if (!df) return ToolStatus::Failed;
  // The records begin at Offset, so the bytes before it are the header line and the field lines.
  std::optional<std::string> head = ReadHead(oldName, df->Offset);
  if (!head) {
    ErrorMsg(ui, Format(GetText(20108), {oldName}) + "\r" + GetText(20208));
    return ToolStatus::Failed;
  }
  // Compared as resolved paths, so that another spelling of the same file, such as "./study.rec"
  // for "study.rec", is caught before it is overwritten. The weak form also accepts a new file
  // that does not exist yet.
  if (fs::weakly_canonical(fs::path(newName)) == fs::weakly_canonical(fs::path(oldName))) {
    ErrorMsg(ui, Format(GetText(21006), {newName}));
    return ToolStatus::Failed;
  }
  if (!ConfirmOverwrite(ui, newName, request.overwriteConfirmed)) return ToolStatus::Cancelled;

  std::vector<std::string> lines = LinesWithEnds(*head);
  const std::string oldHeader = lines.empty() ? std::string() : WithoutLineEnd(lines[0]);
  std::string fieldLines;
  std::size_t count = 0;
  for (std::size_t i = 0; i < df->FieldList.size() && i + 1 < lines.size(); ++i) {
    int type = df->FieldList[i]->Felttype;
    if (!request.copyTextFields && (type == ftText || type == ftUpperText)) continue;
    std::string line = lines[i + 1];
    // A field line ending in a bare LF, or in nothing, gets CR LF, to match the header line
    // written below.
    if (line.size() < 2 || line[line.size() - 2] != '\r') line = WithoutLineEnd(line) + "\r\n";
    fieldLines += line;
    ++count;
  }
  // The count is that of the lines copied: 12 fields with 2 text fields left out give "10 1".
  std::string header = std::to_string(count) + " 1";
  const HeaderMarks marks = ReadHeaderMarks(oldHeader);
  if (marks.vlab) header += " VLAB";
  if (!marks.checkValue.empty()) header += " ~kq:" + marks.checkValue + ":kq~";
  // The old label is not carried over; without a new one the copy has no label.
  std::string label = Trim(request.newLabel).substr(0, std::min<std::size_t>(Trim(request.newLabel).size(), kMaxFileLabelLength));
  if (!label.empty()) header += " Filelabel: " + label;
  // Taken before df is released, as the check file's name may come from it.
  std::string chkOld = df->HasCheckFile ? df->ChkFileName : CompanionFile(oldName, ".chk");
  df.reset();

  if (!WriteWholeFile(newName, header + "\r\n" + fieldLines)) {
    ErrorMsg(ui, Format(GetText(21006), {newName}));
    return ToolStatus::Failed;
  }
  if (request.copyCheckFile && !chkOld.empty()) {
    std::ifstream in(chkOld, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string chkNew = WithExtension(newName, ".chk");
    // A stream that could not be opened is neither good nor at its end. Trouble with the check
    // file only gives a warning: the new data file is already in place, so the job still counts as
    // done.
    if (!in.good() && !in.eof()) {
      WarningDlg(ui, Format(GetText(21002), {chkOld}));
    } else if (!WriteWholeFile(chkNew, text)) {
      ShowMessageDlg(ui, Format(GetText(21002), {chkOld}), MsgKind::Warning, mbOK);
    }
  }
  InfoMsg(ui, Format(GetText(21004), {oldName, newName}));
  return ToolStatus::Done;
}

ToolStatus MakeQesFromDataFile(Interaction& ui, const std::string& rec, const std::string& qes,
                               bool overwriteConfirmed) {
  auto df = OpenToolDataFile(ui, rec, false);
  if (!df) return ToolStatus::Failed;
  std::optional<std::string> text = FieldsToQuestionnaire(*df, true);
  if (!text) {
    ErrorMsg(ui, Format(GetText(20112), {rec}));
    return ToolStatus::Failed;
  }
  // The text has been built by now, so the data file is let go before the user is asked about
  // overwriting.
  df.reset();
  if (!ConfirmOverwrite(ui, qes, overwriteConfirmed)) return ToolStatus::Cancelled;
  if (!WriteWholeFile(qes, QuestionnaireFileBytes(*text))) {
    ErrorMsg(ui, Format(GetText(22352), {qes}) + "\r\r" + GetText(20206));
    return ToolStatus::Failed;
  }
  InfoMsg(ui, Format(GetText(22350), {qes}));
  return ToolStatus::Done;
}

ToolStatus SetDataFileLabel(Interaction& ui, const std::string& rec, const std::string& label) {
  if (!CheckFileCanOpen(ui, rec)) return ToolStatus::Failed;
  auto file = RecStream::Open(rec, RecStream::Mode::Read);
  if (!file) {
    ErrorMsg(ui, Format(GetText(20108), {rec}));
    return ToolStatus::Failed;
  }
  const std::int64_t size = file->Size();
  // The header line ends within its first few hundred bytes.
  std::string start(static_cast<std::size_t>(std::min<std::int64_t>(size, 4096)), '\0');
  // An empty file, or one without a line feed in its first 4096 bytes, has no usable header line
  // and is refused.
  if (!file->ReadAt(0, start.data(), start.size()) || start.find('\n') == std::string::npos) {
    ErrorMsg(ui, Format(GetText(20112), {rec}));
    return ToolStatus::Failed;
  }
  std::size_t lineEnd = start.find('\n') + 1;
  // The file's own style of line end is kept. In "5 1\r\n" the LF is at index 4, so lineEnd is 5
  // and index 3 holds the CR.
  std::string eol = lineEnd >= 2 && start[lineEnd - 2] == '\r' ? "\r\n" : "\n";
  std::string header = HeaderWithLabel(start.substr(0, lineEnd), label) + eol;
  // The label is in the data file's first line: a new label changes its bytes.
  audit::AuditToolRun audit(ui, rec, "label", label);
  // The audit run starts after the checks above, so a file that cannot be read or has no header
  // line does not begin one.
  if (!audit.ready()) return ToolStatus::Failed;

  const std::string work = WithExtension(rec, ".re$");
  WorkFileGuard guard(work);
  ui.progressBegin(GetText(20758), size);
  // A local guard, so that the progress display ends on the error returns too.
  struct ProgressEnd {
    Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui};
  try {
    WorkFileWriter out(work);
    out.Write(header);
    std::string chunk(1 << 20, '\0');
    // Copies the rest byte for byte in pieces of at most 1 MiB, starting right after the old
    // header line. A new label of another length just shifts what follows.
    for (std::int64_t at = static_cast<std::int64_t>(lineEnd); at < size;) {
      std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(size - at, chunk.size()));
      if (!file->ReadAt(at, chunk.data(), take)) throw CoreError(20108, Format(GetText(20108), {rec}));
      out.Write(std::string_view(chunk.data(), take));
      at += static_cast<std::int64_t>(take);
    }
    out.Finish();
  } catch (const CoreError& e) {
    ErrorMsg(ui, e.what());
    return ToolStatus::Failed;
  }
  // The source is closed before it is replaced, since an open handle can block that on Windows.
  file.reset();
  if (!ReplaceWithWorkFile(rec, work)) {
    ErrorMsg(ui, Format(GetText(20416), {rec}) + "\r" + GetText(20206));
    return ToolStatus::Failed;
  }
  guard.release();
  audit.finish(ui, 0);
  InfoMsg(ui, Format(GetText(20760), {rec}));
  return ToolStatus::Done;
}

ToolStatus ClearAllChecks(Interaction& ui, const std::string& rec) {
  std::string chk = CompanionFile(rec, ".chk");
  if (chk.empty()) {
    ErrorMsg(ui, Format(GetText(22114), {WithExtension(rec, ".chk")}));
    return ToolStatus::Failed;
  }
  // Both warnings must be answered with OK, and the second appears only after the first was
  // accepted.
  if (WarningDlg(ui, GetText(20508) + " " + rec + "\r\r" + GetText(20510)) != mbOK ||
      WarningDlg(ui, GetText(20512) + "\r" + rec + "\r\r" + GetText(20510)) != mbOK)
    return ToolStatus::Cancelled;
  std::error_code ec;
  // The check file is renamed, not deleted: "study.chk" lives on as "study.bak", taking the place
  // of an earlier file of that name.
  fs::rename(fs::path(chk), fs::path(WithExtension(chk, ".bak")), ec);
  if (ec) {
    ErrorMsg(ui, Format(GetText(20416), {WithExtension(chk, ".bak")}) + "\r" + GetText(20206));
    return ToolStatus::Failed;
  }
  return ToolStatus::Done;
}

}  // namespace quendra::core

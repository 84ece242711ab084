/*
 * Turns the text of a check file into settings, label sets and command lists on an open data file,
 * and gathers a report of what went wrong on the way. ParseChecks splices INCLUDE files into the
 * line list, hands the result to a TParser and lets ReadTopLevel send each block to its reader;
 * the readers pull tokens from that shared parser, so each must leave it just past its own block.
 * CloseKeyGaps runs last, once the key slots are filled. Errors go through ReportAt, which uses
 * the origin kept for each expanded line to name the place the user sees. A failed INCLUDE ends
 * the read early, while other errors are noted and reading goes on.
 */
#include "checks/check_obj.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checks/reader_util.h"
#include "core/clock.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks {
namespace {

namespace fs = std::filesystem;

using detail::Lower;

std::string RevisedStamp() {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  core::DateTime now = core::Now();
  // The month is turned into a zero-based index, so 3 gives index 2, "Mar"; a month outside 1 to
  // 12 falls back to "Jan" instead of reading past the table.
  int m = now.month >= 1 && now.month <= 12 ? now.month - 1 : 0;
  return core::TwoDigits(now.day) + " " + kMonths[static_cast<std::size_t>(m)] + " " +
         std::to_string(now.year) + " " + core::TwoDigits(now.hour) + ":" +
         core::TwoDigits(now.minute);
}

// Check files are small text files; anything far larger is not one.
constexpr std::uintmax_t kMaxIncludeBytes = 64u * 1024u * 1024u;

// Reads a whole regular file; nullopt when it cannot be opened or read, or is
// no regular file of a sensible size (a device or pipe could never end).
std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  // The type test comes first, so the size is asked only of a regular file. When file_size fails
  // it returns the largest possible value and sets ec, so a file that vanishes between the two
  // calls is refused as well. A file of exactly 64 MiB is still read.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxIncludeBytes || ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // Copying an empty file sets the fail bit of out, not the bad bit of in, so an empty file comes
  // back as an empty string and not as nullopt.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace

TCheckObj::TCheckObj(core::Interaction* ui) : ui_(ui) {}
TCheckObj::~TCheckObj() = default;

// CR LF stands only between lines, so the text has no line break after the last one and an empty
// report gives an empty string.
std::string TCheckObj::ErrorText() const {
  std::string out;
  for (std::size_t i = 0; i < report_.size(); ++i) {
    if (i) out += "\r\n";
    out += report_[i];
  }
  return out;
}

std::vector<std::string> TCheckObj::Lines() const {
  // There is no parser before the first read or after a failed INCLUDE, and the list is then
  // empty.
  return parser_ ? parser_->Lines() : std::vector<std::string>{};
}

TCheckObj::LineOrigin TCheckObj::ReportOrigin() const {
  if (!parser_) return {};
  int n = parser_->LineNumber();
  if (n < 0) return {};
  if (n < static_cast<int>(lineOrigin_.size())) return lineOrigin_[static_cast<std::size_t>(n)];
  return {mainLineCount_ + 1, -1};  // past the last line
}

// Reports at the parser's current position, so call it before reading on to another line. With
// fails false the message still counts in ErrorCount but leaves the result of ParseChecks as it
// was.
void TCheckObj::Report(const std::string& message, bool fails) {
  LineOrigin origin = ReportOrigin();
  std::string text = parser_ ? parser_->CurrentLine() : std::string();
  ReportAt(origin, text, message);
  if (fails) {
    result_ = false;
    ++failures_;
  }
}

// Lines of an included file are reported as "file name, line n" of that file,
// so the number matches what the user sees when opening it.
void TCheckObj::ReportAt(LineOrigin origin, const std::string& lineText,
                         const std::string& message) {
  ++errorCount_;
  const std::string number = std::to_string(origin.line);
  const std::string place =
      origin.file >= 0 && origin.file < static_cast<int>(includeNames_.size())
          ? includeNames_[static_cast<std::size_t>(origin.file)] + ", line " + number
          : std::string();
  if (ShowLines) {
    report_.push_back(place.empty() ? core::Format(core::GetText(22700), {message, number})
                                    : message + " in " + place + ":");
    report_.push_back(lineText);
    report_.push_back("");
  } else {
    report_.push_back(place.empty() ? core::Format(core::GetText(22702), {number, message})
                                    : place + ": " + message);
  }
}

// Takes 1-based line numbers and passes the origin explicitly, because it runs before the parser
// exists. It must be called while the lines still hold their text; a number outside the list is
// reported with an empty line. The read then fails, but goes on so that later errors join the same
// report.
void TCheckObj::ReportUnconvertible(const std::vector<int>& lines,
                                    const std::vector<std::string>& text, int file) {
  for (int line : lines) {
    const std::string shown = line >= 1 && line <= static_cast<int>(text.size())
                                  ? text[static_cast<std::size_t>(line - 1)]
                                  : std::string();
    ReportAt({line, file}, shown, "A character that Windows-1252 cannot hold (shown as \"?\")");
    result_ = false;
    ++failures_;
  }
}

// The user is asked at most once per read and the answer then holds for every further unknown
// block. Without a ui the answer is No. ParseChecks clears both flags for the next read.
bool TCheckObj::AskKeepUnknownBlock() {
  if (!askedBlock_) {
    askedBlock_ = true;
    std::string text = core::Format(core::GetText(22788), {CheckFileName}) + "\r\r" +
                       core::GetText(22790) + "\r\r" + core::GetText(22792);
    keepBlock_ = ui_ && core::WarningYesNo(*ui_, text) == core::mbYes;
  }
  return keepBlock_;
}

// Works like AskKeepUnknownBlock but keeps its own answer, so blocks and commands can be decided
// differently.
bool TCheckObj::AskKeepUnknownCommand() {
  if (!askedCommand_) {
    askedCommand_ = true;
    std::string text = core::Format(core::GetText(22820), {CheckFileName}) + "\r\r" +
                       core::GetText(22822) + "\r" + core::GetText(22824) + "\r\r" +
                       core::GetText(22826) + "\r" + core::GetText(22828);
    keepCommand_ = ui_ && core::WarningYesNo(*ui_, text) == core::mbYes;
  }
  return keepCommand_;
}

// fieldNames_ runs parallel to FieldList, so the index found is the field number. The first of two
// equal names wins, and a blank name is turned away early so that it cannot match a field without
// a name.
int TCheckObj::FieldNumber(const std::string& name) const {
  std::string wanted = core::UpperCase(core::Trim(name));
  if (wanted.empty()) return -1;
  for (std::size_t i = 0; i < fieldNames_.size(); ++i)
    if (fieldNames_[i] == wanted) return static_cast<int>(i);
  return -1;
}

bool TCheckObj::IsFieldOrVariable(const std::string& name) const {
  return FieldNumber(name) >= 0 || GetDefVar(*df_, name) != nullptr;
}

std::string TCheckObj::DataFileFolder() const {
  fs::path p(df_->RecFileName);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

bool TCheckObj::ParseChecks(core::TDatafileInfo& df, const std::string& text) {
  core::DecodedText decoded = core::DecodeTextFile(text);
  std::vector<int> unconvertible = std::move(decoded.unconvertibleLines);
  std::vector<std::string> lines = SplitLines(decoded.text);
  // The line numbers are only stored here, because the other overload clears the report before it
  // starts; it reports them and then empties the list, so they cannot leak into a later read of
  // plain lines.
  unconvertible_ = std::move(unconvertible);
  return ParseChecks(df, std::move(lines));
}

bool TCheckObj::ParseChecks(core::TDatafileInfo& df, std::vector<std::string> lines) {
  df_ = &df;
  data_ = &EnsureCheckData(df);
  if (CheckFileName.empty()) CheckFileName = df.ChkFileName;
  report_.clear();
  errorCount_ = failures_ = 0;
  // Dropping the old parser keeps Lines from returning the previous file when this read stops at
  // an INCLUDE line.
  parser_.reset();
  // This heading is in the report even when nothing is wrong, so ErrorCount tells whether there
  // were errors, not the size of the report.
  if (ShowLines) {
    report_.push_back("");
    report_.push_back(core::Format(core::GetText(22794), {CheckFileName}));
    report_.push_back("");
    report_.push_back("");
  }
  // From here the order matters: result_ must be true before the first report can clear it, the
  // line count must be taken before includes lengthen the list, and the unconvertible lines must
  // be reported before ExpandIncludes moves their text away.
  result_ = true;
  mainLineCount_ = static_cast<int>(lines.size());
  includeNames_.clear();
  ReportUnconvertible(unconvertible_, lines, -1);
  unconvertible_.clear();
  if (!ExpandIncludes(lines)) return false;

  parser_ = std::make_unique<TParser>(std::move(lines));
  askedBlock_ = keepBlock_ = askedCommand_ = keepCommand_ = unknownSeen_ = false;
  blockField_ = -1;
  block_ = BlockKind::None;
  ifDepth_ = 0;
  endSeen_ = false;
  fieldNames_.clear();
  // Question fields are listed too, so that positions stay equal to those in FieldList.
  for (const auto& f : df.FieldList) fieldNames_.push_back(core::UpperCase(core::Trim(f->FName)));

  // The stamp is added before reading starts, so it comes ahead of the comments this read
  // collects.
  if (ReviseMode && data_->TopComments)
    data_->TopComments->push_back("* " + core::GetText(22796) + " " + RevisedStamp());

  ReadTopLevel();
  CloseKeyGaps();
  return result_;
}

// INCLUDE lines are replaced by the lines of the named file, one level deep:
// include lines inside an included file stay as they are (and fail later as
// unknown commands), so a file that includes itself cannot loop. Every line
// keeps its own file and line number for the error report.
bool TCheckObj::ExpandIncludes(std::vector<std::string>& lines) {
  std::vector<std::string> out;
  lineOrigin_.clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    std::string trimmed = TrimControl(lines[i]);
    // The blank is part of the match, so a line such as "INCLUDES x" is left for the parser.
    if (core::UpperCase(trimmed.substr(0, 8)) != "INCLUDE ") {
      out.push_back(std::move(lines[i]));
      lineOrigin_.push_back({lineNo, -1});
      continue;
    }
    // Set before the revise test, so the data file records the INCLUDE line even when the read is
    // refused because of it.
    data_->HasIncludeCmd = true;
    if (ReviseMode) {
      ReportAt({lineNo, -1}, lines[i], core::GetText(22868));
      result_ = false;
      return false;
    }
    std::string name = TrimControl(trimmed.substr(8));
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing quote.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    // A relative name is looked up beside the check file first, then in the
    // current folder; any letter case is accepted for files made on Windows.
    std::string path;
    fs::path given(name);
    std::vector<std::string> folders;
    if (given.is_relative()) {
      fs::path chk(CheckFileName);
      if (chk.has_parent_path()) folders.push_back(chk.parent_path().string());
      folders.push_back(".");
    } else {
      // An absolute name is split into folder and file name, so that it too gets the lookup that
      // ignores letter case.
      folders.push_back(given.parent_path().string());
      given = given.filename();
    }
    for (const auto& folder : folders) {
      // An empty name skips the search and is reported below as not found.
      if (name.empty()) break;
      fs::path candidate = fs::path(folder) / given;
      std::error_code ec;
      if (fs::is_regular_file(candidate, ec)) {
        path = candidate.string();
        break;
      }
      // Only a bare file name is matched in any letter case; a relative name such as
      // "sub/codes.inc" must be spelled exactly. Each folder is finished before the next, so a
      // match in another case beside the check file wins over an exact one in the current folder.
      if (!given.has_parent_path()) {
        path = core::FindFileIgnoringCase(folder, given.string());
        if (!path.empty()) break;
      }
    }
    if (path.empty()) {
      ReportAt({lineNo, -1}, lines[i], core::Format(core::GetText(22870), {name}));
      result_ = false;
      return false;
    }
    auto content = ReadWholeFile(path);
    if (!content) {
      ReportAt({lineNo, -1}, lines[i], core::Format(core::GetText(22872), {name}));
      result_ = false;
      return false;
    }
    // The index is taken before the name is added, and the name must be in the list before
    // ReportUnconvertible uses it to name the place.
    const int file = static_cast<int>(includeNames_.size());
    includeNames_.push_back(name);
    core::DecodedText decoded = core::DecodeTextFile(*content);
    std::vector<std::string> included = SplitLines(decoded.text);
    ReportUnconvertible(decoded.unconvertibleLines, included, file);
    for (std::size_t k = 0; k < included.size(); ++k) {
      out.push_back(std::move(included[k]));
      lineOrigin_.push_back({static_cast<int>(k) + 1, file});
    }
  }
  lines = std::move(out);
  return true;
}

void TCheckObj::ReadTopLevel() {
  while (true) {
    std::string token = parser_->NextToken(tokAny);
    if (parser_->EndOfText()) break;
    if (token.empty()) continue;
    std::string upper = core::UpperCase(token);
    // Field names are tested before the keywords, so a field named like a keyword opens a field
    // block. The name of a question field opens none and falls through to the keyword tests.
    int fieldNo = FieldNumber(token);
    if (token[0] == '*') {
      if (ReviseMode && data_->TopComments) data_->TopComments->push_back(parser_->PeekLine());
    } else if (fieldNo >= 0 && df_->FieldList[static_cast<std::size_t>(fieldNo)]->Felttype != core::ftQuestion) {
      ReadFieldBlock(fieldNo);
    } else if (upper == "LABELBLOCK") {
      ReadLabelBlocks();
    } else if (upper == "CONSISTENCYBLOCK") {
      ReadConsistencyBlock();
    } else if (upper == "BEFORE" || upper == "AFTER") {
      std::string what = parser_->NextTokenUpper(tokLine);
      bool before = upper == "BEFORE";
      if (what == "FILE") {
        ReadCommandBlock(before ? data_->BeforeFileCmds : data_->AfterFileCmds,
                         before ? BlockKind::BeforeFile : BlockKind::AfterFile);
      } else if (what == "RECORD") {
        ReadCommandBlock(before ? data_->BeforeRecordCmds : data_->AfterRecordCmds,
                         before ? BlockKind::BeforeRecord : BlockKind::AfterRecord);
      } else {
        Report(core::GetText(before ? 22798 : 22800));
      }
    } else if (upper == "AUDITREASON") {
      data_->AuditReason = true;
    } else if (upper == "RECODEBLOCK") {
      ReadCommandBlock(data_->RecodeCmds, BlockKind::Recode);
    } else {
      ReadUnknownBlock();
    }
  }
}

void TCheckObj::ReadCommandBlock(std::shared_ptr<CommandList>& list, BlockKind kind) {
  // The outer kind is put back at the end, so a block read inside another one does not change what
  // the outer block's commands are taken to belong to.
  BlockKind outer = block_;
  block_ = kind;
  endSeen_ = false;
  while (true) {
    std::string token = parser_->NextToken(tokAny);
    if (parser_->EndOfText()) break;
    std::string upper = core::UpperCase(token);
    if (upper == "END") break;
    if (token.empty() || upper == "ENDIF" || upper == "ELSE") continue;
    if (auto cmd = ParseCommand(token)) {
      // The list is made at the first command, so a block without commands leaves the pointer null
      // and is not written back. A second block of the same kind adds to the same list.
      if (!list) list = std::make_shared<CommandList>();
      list->Items.push_back(std::move(*cmd));
    }
    if (endSeen_) break;
  }
  // Cleared so that an END which closed this block does not close the one around it as well.
  endSeen_ = false;
  block_ = outer;
}

void TCheckObj::ReadConsistencyBlock() {
  // The list exists even when the block is empty, and a second block adds to it.
  if (!data_->ConsistencyList) data_->ConsistencyList.emplace();
  while (true) {
    std::string token = parser_->NextTokenUpper(tokAny);
    if (parser_->EndOfText() || token == "END") break;
    // The whole line is kept as text and later written back unchanged; lines starting with another
    // word are ignored.
    if (token == "CHECK" || token == "REPORT") data_->ConsistencyList->push_back(parser_->CurrentLine());
  }
}

void TCheckObj::ReadLabelBlocks() {
  while (true) {
    std::string token = parser_->NextTokenUpper(tokAny);
    if (parser_->EndOfText() || token == "END") return;
    if (token != "LABEL") continue;
    std::string name =
        detail::WithoutSetMarkers(TrimControl(Lower(core::Trim(parser_->NextToken(tokLine))).substr(0, 80)));
    // A set without a name, or with a name the data file already has, is read through to its END
    // but not stored, so the first definition wins.
    bool passOver = name.empty();
    for (const auto& set : df_->ValueLabels)
      if (set && Lower(set->name) == name) passOver = true;
    parser_->RestOfLine();

    auto set = std::make_shared<core::ValueLabelSet>();
    set->name = name;
    // Unlike passOver, dropped lets the lines go on being parsed and only prevents the set from
    // being stored.
    bool dropped = passOver;
    bool complete = false;
    while (true) {
      std::string value = parser_->NextToken(tokAny);
      if (parser_->EndOfText()) break;
      if (core::UpperCase(value) == "END") {
        complete = true;
        break;
      }
      if (passOver || value.empty()) {
        parser_->RestOfLine();
        continue;
      }
      if (value[0] == '*') {
        if (!ReviseMode || dropped) continue;
        std::string line = detail::ValueListComment(parser_->PeekLine());
        // 110 is the 30 characters of a value plus the 80 of a label. A comment is split over
        // both: one of 45 characters puts 30 in the value and 15 in the label, and the writer
        // joins them again.
        if (line.size() > 110) {
          Report(core::GetText(22874));
          dropped = true;
          continue;
        }
        set->items.push_back({line.substr(0, 30), line.size() > 30 ? line.substr(30, 80) : ""});
        continue;
      }
      // Quotes are no part of a label, so a label of quotes alone is none.
      std::string label = detail::WithoutQuotes(parser_->NextToken(tokLine));
      parser_->RestOfLine();
      if (label.empty()) {
        dropped = true;  // a line without a label drops the whole set
        continue;
      }
      set->items.push_back({value.substr(0, 30), label.substr(0, 80)});
    }
    // A set is stored only when its END was found; one cut off by the end of the text is
    // discarded.
    if (complete && !dropped) df_->ValueLabels.push_back(std::move(set));
    if (!complete) return;  // end of text
  }
}

void TCheckObj::ReadUnknownBlock() {
  // The unknown block fails the read except in revise mode with ShowLines, where the user is asked
  // about it instead; it is reported either way.
  bool fails = !(ReviseMode && ShowLines);
  bool keep = false;
  if (ReviseMode && ShowLines) keep = AskKeepUnknownBlock();
  unknownSeen_ = true;
  std::string firstLine = parser_->PeekLine();
  Report(core::GetText(22732), fails);
  // A kept line is commented out in the parser's own lines, so Lines shows it that way, and is
  // copied to the top comments.
  auto keepLine = [this, keep](const std::string& line) {
    if (!keep) return;
    parser_->CommentOutLine();
    if (data_->TopComments) data_->TopComments->push_back("* " + line);
  };
  keepLine(firstLine);
  while (true) {
    std::string token = parser_->NextTokenUpper(tokAny);
    if (parser_->EndOfText()) return;
    // The text must be fetched before RestOfLine moves the parser on.
    std::string line = parser_->PeekLine();
    parser_->RestOfLine();
    keepLine(line);
    if (token == "END") return;
  }
}

// Keys may be numbered with gaps in the check file; afterwards they are
// numbered 1 .. IndexCount in the same order, and every field's FIndex
// follows its slot.
void TCheckObj::CloseKeyGaps() {
  // The keys are collected first because the same slots are cleared and refilled below. Fields 4
  // and 7 on keys 2 and 5 end up on keys 1 and 2 with an IndexCount of 2. Slot 0 is not used, and
  // slots without a valid field number are left out.
  std::vector<std::pair<std::int32_t, bool>> keys;
  for (int k = 1; k <= core::kMaxKeys; ++k) {
    std::int32_t f = df_->IndexFields[static_cast<std::size_t>(k)];
    if (f >= 0 && f < static_cast<std::int32_t>(df_->FieldList.size()))
      keys.push_back({f, df_->IndexIsUnique[static_cast<std::size_t>(k)]});
  }
  // Fields without a key must end at 0, which the writer takes as no KEY line.
  for (auto& field : df_->FieldList) field->FIndex = 0;
  df_->IndexFields.fill(-1);
  df_->IndexIsUnique.fill(false);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::size_t slot = i + 1;
    df_->IndexFields[slot] = keys[i].first;
    df_->IndexIsUnique[slot] = keys[i].second;
    df_->FieldList[static_cast<std::size_t>(keys[i].first)]->FIndex = static_cast<std::uint8_t>(slot);
  }
  df_->IndexCount = static_cast<std::uint8_t>(keys.size());
}

}  // namespace quendra::checks

/*
 * Turns questionnaire text into a data file's field list, line by line. ParseQuestionnaire builds
 * a Parser for one call; its run method decodes and splits the text, and parseLine then finds each
 * code, has ReadCode classify it and passes the text before it to addField. Names come from
 * MakeName, which shares the parser's set of taken names so that new names stay unique. Two
 * positions advance along a line: x in pixels for the form and col in characters for the text.
 * Errors are collected while parsing goes on, and a single one makes the whole run fail.
 */
#include "core/qes/qes_parser.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/clock.h"
#include "core/interaction.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }

// Upper case of a Windows-1252 character, accented letters included.
char UpperAnsi(char c) {
  // Plain char may be signed, so accented letters would compare as negative without this cast.
  auto u = static_cast<unsigned char>(c);
  // 0xF7 is the division sign, which sits among the accented small letters but has no capital.
  // 0xFF is left alone too, as its capital is not 0x20 below it.
  if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
    return static_cast<char>(u - 0x20);
  return c;
}

std::string UpperAnsi(std::string s) {
  for (char& c : s) c = UpperAnsi(c);
  return s;
}

// Changes only A to Z; accented capitals stay as they are, unlike in UpperAnsi.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return s;
}

// Accented letters are dropped along with blanks and punctuation, which is why MakeName runs
// SpellDanish first.
std::string KeepAlnum(const std::string& s) {
  std::string out;
  for (char c : s)
    if (IsAlnum(c)) out += c;
  return out;
}

bool IsBlankText(const std::string& s) { return Trim(s).empty(); }

// The Danish letters are spelled out so they survive in a field name.
std::string SpellDanish(const std::string& q) {
  std::string out;
  out.reserve(q.size());
  for (char c : q) {
    switch (static_cast<unsigned char>(c)) {
      case 0xF8: out += "oe"; break;
      case 0xD8: out += "OE"; break;
      case 0xE6: out += "ae"; break;
      case 0xC6: out += "AE"; break;
      case 0xE5: out += "aa"; break;
      case 0xC5: out += "AA"; break;
      default: out += c;
    }
  }
  return out;
}

// Entries must be in upper case, since they are sought in an upper-cased copy of the question.
// Order matters: "IF NO" stands before "IF", or "If no, why" would lose only its "If" and keep the
// "no".
constexpr std::string_view kIgnoredWords[] = {
    "OF",   "AND",  "IF NO", "IF YES", "WHO",  "WHERE",          "WHAT",       "DID", "WHEN",
    "HOW MANY", "THE", "TO", "IF",     "ARE",  "A",              "AF",         "OG",  "HVIS IKKE",
    "HVIS", "HVEM", "HVOR",  "HVAD",   "HVORN\xC5R", "HVOR MANGE", "EN",       "ET",  "ER"};

// A full stop or question mark is no edge, so "who?" is not taken for the ignored word "WHO".
bool IsWordEdge(char c) { return c == ' ' || c == ',' || c == ':' || c == ';'; }

// Removes the first whole-word occurrence of each ignored word.
void RemoveIgnoredWords(std::string& q) {
  for (std::string_view word : kIgnoredWords) {
    // Stops before a question of one letter, such as "A", could be emptied.
    if (q.size() <= 1) return;
    // Made afresh for each word because q shrinks. Upper-casing keeps the length, so positions in
    // the copy hold for q as well.
    std::string up = UpperAnsi(q);
    std::size_t from = 0;
    while (true) {
      std::size_t pos = up.find(word, from);
      if (pos == std::string::npos) break;
      std::size_t end = pos + word.size();
      bool before = pos == 0 || IsWordEdge(up[pos - 1]);
      bool after = end == up.size() || IsWordEdge(up[end]);
      if (before && after) {
        // One edge character after the word goes with it: "Age of the child" becomes "Age the
        // child" and then "Age child", without double blanks.
        q.erase(pos, word.size() + (end < q.size() ? 1 : 0));
        break;
      }
      // The hit was inside a longer word, so the search goes on one character further.
      from = pos + 1;
    }
  }
}

// The form in which names are compared: two names that differ only in case or outer blanks count
// as the same.
std::string TrimUpperName(const std::string& name) { return UpperAnsi(Trim(name)); }

// Names already taken, kept beside the field list so a long questionnaire
// does not compare every new name with every field.
using NameSet = std::unordered_set<std::string>;

// Where earlier walks through the numbered candidates of a name ended. Names
// are only ever added while a questionnaire is parsed, so a candidate taken
// once stays taken and the next walk from the same name can start where the
// last one ended: many questions of one name cost no more than one each.
struct NameWalks {
  std::unordered_map<std::string, std::string> reached;  // first candidate -> last one reached
  NameSet exhausted;             // first candidates whose walk came round again
  long long nextDummy = 1000;    // DUMMY numbers below it are taken
};

// `scratch` (optional) holds one field: it lets MakeUniqueName step to the
// next candidate without comparing with every field made so far.
std::string MakeName(const std::string& question, const TDatafileInfo& df, int nameCase,
                     const NameSet* taken, TDatafileInfo* scratch, NameWalks* walks = nullptr) {
  // An empty question becomes one blank, so it passes the name rules below and ends up with the
  // name of an earlier field.
  std::string q = SpellDanish(question.empty() ? std::string(" ") : question);
  std::string name;
  if (!df.AutoFieldNames && !IsBlankText(q)) {
    // Without automatic names the first word of the question is the name. A leading digit gets an
    // "N" in front, so "1a" gives "N1a".
    name = KeepAlnum(FirstWord(q));
    if (name.empty())
      name = "FIELD1";
    else if (IsDigit(name[0]))
      name = "N" + name;
  }
  // Letters in braces are joined across all pairs: "{Na}me of {fa}ther" gives "Nafa". Digits count
  // only after a letter, so "{1a2}" gives "a2".
  if (name.empty() && q.find('{') != std::string::npos) {
    bool inBraces = false;
    for (char c : q) {
      if (c == '{') {
        inBraces = true;
      } else if (c == '}') {
        inBraces = false;
      } else if (inBraces && (IsLetter(c) || (IsDigit(c) && !name.empty()))) {
        name += c;
        if (name.size() == static_cast<std::size_t>(kMaxFieldNameLength)) break;
      }
    }
  }
  if (name.empty()) {
    std::string r = q;
    RemoveIgnoredWords(r);
    r = KeepAlnum(r);
    // A question made up of ignored words, such as "Who", would leave nothing, so its full text is
    // used instead.
    if (r.empty()) r = KeepAlnum(q);
    if (!r.empty() && IsDigit(r[0])) r = "n" + r;
    if (!r.empty()) {
      name = r.substr(0, kMaxFieldNameLength);
    } else {
      // Nothing usable in the question: borrow the name of the nearest earlier field that is not a
      // label. The loop further down then makes it unique.
      for (auto it = df.FieldList.rbegin(); it != df.FieldList.rend(); ++it)
        if ((*it)->Felttype != ftQuestion) {
          name = Trim((*it)->FName);
          break;
        }
    }
  }
  if (IsBlankText(name)) name = "FIELD1";
  name = FitText(name, kMaxFieldNameLength);
  // With a set the test is one lookup; without it the field list itself is asked.
  auto isTaken = [&](const std::string& n) {
    return taken ? taken->count(TrimUpperName(n)) > 0 : df.GetFieldNumber(n) >= 0;
  };
  // The numbered candidates run out after 999 (and DUMMY999 leads back to
  // DUMMY1): when a candidate comes round again, a free higher DUMMY number is used.
  const std::string first = name;
  bool cameRound = walks && walks->exhausted.count(first) > 0;
  // Resume at the last name this walk reached instead of passing all earlier candidates again.
  if (walks && !cameRound)
    if (auto it = walks->reached.find(first); it != walks->reached.end()) name = it->second;
  NameSet visited;
  while (!cameRound && isTaken(name)) {
    // A name met twice in this walk means the candidates go in a circle, and without this test the
    // loop would not end.
    if (!visited.insert(TrimUpperName(name)).second) {
      cameRound = true;
      break;
    }
    if (taken && scratch) {
      // The scratch record holds just the taken name, so MakeUniqueName only has to step away from
      // it. Its result is ignored because the loop condition checks the new name against the full
      // set.
      scratch->FieldList.front()->FName = name;
      MakeUniqueName(name, *scratch, kMaxFieldNameLength);
    } else if (MakeUniqueName(name, df, kMaxFieldNameLength)) {
      break;
    }
  }
  if (cameRound) {
    for (long long n = walks ? walks->nextDummy : 1000;; ++n) {
      std::string candidate = "DUMMY" + std::to_string(n);
      // "DUMMY" leaves room for five digits in a ten-character name, so 99999 is followed by
      // "D100000".
      if (candidate.size() > static_cast<std::size_t>(kMaxFieldNameLength))
        candidate = "D" + std::to_string(n);
      if (!isTaken(candidate)) {
        name = candidate;
        // Keeps n and not n + 1, because the name is not in the set until the caller adds it. The
        // next search finds n taken and moves on.
        if (walks) walks->nextDummy = n;
        break;
      }
    }
    if (walks) walks->exhausted.insert(first);
  } else if (walks) {
    walks->reached[first] = name;
  }
  name = Trim(name);
  // Changing the case after the uniqueness test is harmless, as names are compared in upper case.
  // Any other value, such as 2, keeps the name as typed.
  if (nameCase == 0)
    name = UpperAnsi(name);
  else if (nameCase == 1)
    name = LowerAscii(name);
  return name;
}

// Blank lines are kept, so index + 1 is the line number used in error reports and field positions.
// A line end at the very end of the text adds no extra line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string TodayText(int type, int length) {
  DateTime now = Now();
  std::string d = TwoDigits(now.day), m = TwoDigits(now.month);
  std::string y4 = std::to_string(now.year);
  std::string y2 = TwoDigits(now.year % 100);
  switch (type) {
    case ftTodayYMD: return y4 + "/" + m + "/" + d;
    case ftTodayDMY: return d + "/" + m + "/" + y4;
    // Month first: length 5 leaves out the year, 8 gives two digits of it and any other length
    // gives four.
    default:
      if (length == 5) return m + "/" + d;
      if (length == 8) return m + "/" + d + "/" + y2;
      return m + "/" + d + "/" + y4;
  }
}

// What a field code on a line stands for.
struct Code {
  std::size_t size = 0;  // characters of the code on the line
  int type = ftInteger;
  int length = 0;
  int decimals = 0;
  // Characters the user may type in an encrypted field; length holds the larger stored size.
  int cryptEntry = 0;
  int error = 0;         // numbered text of the error, 0 when none
  bool makeField = true; // false: the code is skipped
  bool dropRest = false; // the rest of the line is lost
};

bool StartsWith(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s).substr(0, prefix.size()) == prefix;
}

// `line` from `from` on is the unread rest of the line; its code starts at p.
Code ReadBracketCode(const std::string& line, std::size_t from, std::size_t p, bool datesTo10) {
  const std::string& rest = line;
  Code c;
  std::size_t close = rest.find('>', from);
  if (close == std::string::npos || close < p) {
    // With no closing bracket the end of the code is unknown, so the line is given up. A ">" in
    // the question text ahead of the "<" leads here as well.
    c.error = 20432;
    c.makeField = false;
    c.dropRest = true;
    c.size = rest.size() - p;
    return c;
  }
  c.size = close - p + 1;
  // Codes are matched in upper case, so "<dd/mm>" and "<DD/MM>" are the same.
  std::string code = UpperAnsi(rest.substr(p, c.size));
  // The field length is what stands between the brackets, code letter included: "<A   >" is six
  // characters long and gives a length of 4.
  int inner = static_cast<int>(c.size) - 2;
  if (code == "<Y>") {
    c.type = ftBoolean;
    c.length = 1;
  } else if (StartsWith(code, "<A")) {
    c.type = ftUpperText;
    c.length = inner;
    // A code that is too long is reported but still makes a field of the greatest length. The same
    // goes for the ID number and encrypted codes below.
    if (inner > kMaxTextLength) {
      c.length = kMaxTextLength;
      c.error = 20428;
    }
  } else if (StartsWith(code, "<IDNUM")) {
    c.type = ftIdNum;
    c.length = inner;
    if (inner > kMaxNumericLength) {
      c.length = kMaxNumericLength;
      c.error = 20430;
    }
  } else if (StartsWith(code, "<MM/DD") || StartsWith(code, "<DD/MM") || code == "<YYYY/MM/DD>") {
    c.type = code[1] == 'M' ? ftDateMDY : code[1] == 'D' ? ftDateDMY : ftDateYMD;
    // The length follows the pattern as typed: "<MM/DD>" gives 5 and "<DD/MM/YY>" gives 8.
    c.length = std::min(inner, 10);
  } else if (StartsWith(code, "<TODAY")) {
    c.length = 10;
    if (code == "<TODAY-MDY>" || code == "<TODAY/YYYY>") {
      c.type = ftTodayMDY;
    } else if (code == "<TODAY-YMD>") {
      c.type = ftTodayYMD;
    } else if (code == "<TODAY>") {
      c.type = ftTodayMDY;
      c.length = 5;
    } else if (code == "<TODAY/YY>") {
      c.type = ftTodayMDY;
      c.length = 8;
    } else {
      // Any other code that begins with "<TODAY" is read as day first.
      c.type = ftTodayDMY;
    }
  } else if (StartsWith(code, "<S")) {
    c.type = ftSoundex;
    c.length = std::min(inner, kMaxTextLength);
  } else if (StartsWith(code, "<E")) {
    c.type = ftCrypt;
    int n = inner;
    if (n > kMaxCryptEntryLength) {
      n = kMaxCryptEntryLength;
      c.error = 20429;
    }
    c.cryptEntry = n;
    // Each started group of three typed characters takes four stored ones: an entry length of 4
    // gives (6 / 3) * 4 = 8.
    c.length = ((n + 2) / 3) * 4;
  } else {
    c.error = 20434;
    c.makeField = false;
  }
  // Must come after the branches, as it overrides the length they set: "<MM/DD>" then gives 10
  // instead of 5. The makeField test leaves out codes that were not recognised.
  if (datesTo10 && IsDateType(c.type) && c.makeField) c.length = 10;
  return c;
}

// The caller guarantees that position p holds "#", "_" or "<"; whatever is not one of the last two
// is read as a number.
Code ReadCode(const std::string& rest, std::size_t from, std::size_t p, bool datesTo10) {
  Code c;
  char first = rest[p];
  if (first == '<') return ReadBracketCode(rest, from, p, datesTo10);
  std::size_t e = p;
  if (first == '_') {
    while (e < rest.size() && rest[e] == '_') ++e;
    c.size = e - p;
    c.type = ftText;
    c.length = static_cast<int>(c.size);
    if (c.size > static_cast<std::size_t>(kMaxTextLength)) {
      c.error = 20424;
      c.makeField = false;
    }
    return c;
  }
  int separators = 0;
  // Takes in points and commas too, so a full stop typed straight after a number code becomes part
  // of it and is refused below.
  while (e < rest.size() && (rest[e] == '#' || rest[e] == '.' || rest[e] == ',')) {
    if (rest[e] != '#') ++separators;
    ++e;
  }
  c.size = e - p;
  c.length = static_cast<int>(c.size);
  std::string run = rest.substr(p, c.size);
  if (c.size > static_cast<std::size_t>(kMaxNumericLength)) {
    c.error = 20420;
    c.makeField = false;
  } else if (separators > 1 || run.back() == '.' || run.back() == ',') {
    c.error = 20422;
    c.makeField = false;
  } else if (separators == 0 && c.size <= static_cast<std::size_t>(kMaxIntegerLength)) {
    c.type = ftInteger;
  } else {
    // A run without a separator lands here when it is too long for an integer, and gets no
    // decimals. "###.##" gets length 6, separator included, and 6 - 3 - 1 = 2 decimals.
    c.type = ftFloat;
    std::size_t sep = run.find('.');
    if (sep == std::string::npos) sep = run.find(',');
    c.decimals = sep == std::string::npos ? 0 : static_cast<int>(run.size() - sep - 1);
  }
  return c;
}

std::string RemoveBraces(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '{' && c != '}') out += c;
  return out;
}

// Replaces the first word of `text` (after leading blanks) by `word`.
std::string ReplaceFirstWord(const std::string& text, const std::string& word) {
  std::size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return text;
  std::size_t e = text.find_first_of(" \t", b);
  if (e == std::string::npos) e = text.size();
  return text.substr(0, b) + word + text.substr(e);
}

// Parses one questionnaire. It keeps references to the data file, settings and measure, so these
// must outlive it, and its counters and name sets are not reset between runs.
class Parser {
 public:
  Parser(TDatafileInfo& df, const QesSettings& s, const TextMeasure& m)
      : df_(df), settings_(s), measure_(m), scratch_(NewDataFileInfo()) {
    // Fields that already exist must be known as taken, because MakeName looks only in this set
    // when it is given one.
    for (const auto& f : df.FieldList) taken_.insert(TrimUpperName(f->FName));
    // The single field that MakeName overwrites with each taken name.
    if (scratch_) scratch_->FieldList.push_back(std::make_unique<TeField>());
  }

  bool run(std::string& text) {
    std::vector<int> unconvertible;
    // Decoding comes before splitting, so the lines quoted in the report are the converted ones.
    if (settings_.fileBytes) {
      DecodedText decoded = DecodeTextFile(text);
      text = std::move(decoded.text);
      unconvertible = std::move(decoded.unconvertibleLines);
    }
    std::vector<std::string> lines = SplitLines(text);
    for (int line : unconvertible) {
      error_ = true;
      report_ += "Line " + std::to_string(line) +
                 " holds a character that cannot be stored in a Windows-1252 data file (shown as "
                 "\"?\"):\r\n" +
                 (line <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line - 1)]
                                                         : "") +
                 "\r\n\r\n";
    }
    int h = measure_.textHeight("Wg");
    int y = 30;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      parseLine(lines[i], static_cast<int>(i) + 1, y);
      // Each line advances by half a text height plus the chosen spacing. With h = 16, settings 0,
      // 1 and 2 give 24, 32 and 40 pixels. Blank lines advance y as well, as parseLine leaves it
      // alone.
      int extra = settings_.lineHeight == 0 ? h : settings_.lineHeight == 2 ? 2 * h : (3 * h) / 2;
      y += h / 2 + extra;
    }
    df_.NumFields = 0;
    for (const auto& f : df_.FieldList)
      if (f->Felttype != ftQuestion) ++df_.NumFields;
    // Labels are fields here too: a text without any codes passes, with NumFields at 0.
    if (df_.FieldList.empty()) {
      error_ = true;
      report_ += GetText(20442) + "\r\n";
    }
    if (!error_) return true;
    // The caller's text is overwritten only on failure. Fields made before or after an error stay
    // in the list.
    text = "\r\n" + GetText(20436) + "\r\n" + GetText(20438) + "\r\n\r\n" + report_;
    return false;
  }

 private:
  void addError(int number, int line, const std::string& lineText) {
    error_ = true;
    report_ += Format(GetText(number), {std::to_string(line)}) + "\r\n" + lineText + "\r\n\r\n";
  }

  TeField& newField(const std::string& name) {
    auto f = std::make_unique<TeField>();
    f->ResetCheckProperties();
    f->FName = name;
    // Set and list are extended together; a field added to the list alone could have its name
    // given out again.
    taken_.insert(TrimUpperName(name));
    df_.FieldList.push_back(std::move(f));
    return *df_.FieldList.back();
  }

  std::string name(const std::string& q) {
    return MakeName(q, df_, settings_.nameCase, &taken_, scratch_.get(), &walks_);
  }

  // Label fields of at most 80 characters each.
  void addLabels(const std::string& text, int line, int y, int& x, int& col) {
    // Text longer than the limit is cut into neighbouring labels, each starting where the one
    // before ended.
    for (std::size_t p = 0; p < text.size(); p += kMaxQuestionLength) {
      std::string part = text.substr(p, kMaxQuestionLength);
      TeField& f = newField(name("Label" + std::to_string(labelCounter_++)));
      f.Felttype = ftQuestion;
      f.FLength = 0;
      f.FQuestion = part;
      f.FOriginalQuest = part;
      f.FVariableLabel = Trim(part);
      f.FQuestTop = y + 2;
      f.FQuestLeft = x;
      x += measure_.textWidth(part);
      f.FQuestY = line;
      f.FQuestX = col;
      col += static_cast<int>(part.size());
    }
  }

  // The line is read from an offset (not shortened code by code), so a long
  // line with many codes costs its length once.
  void parseLine(const std::string& lineText, int line, int y) {
    if (IsBlankText(lineText)) return;
    int x = 20, col = 1;
    std::size_t from = 0;
    while (from < lineText.size()) {
      // These three characters start a code wherever they stand, so a "<" in ordinary text is read
      // as one too.
      std::size_t p = lineText.find_first_of("#_<", from);
      if (p == std::string::npos) {
        std::string rest = lineText.substr(from);
        if (!IsBlankText(rest)) addLabels(rest, line, y, x, col);
        return;
      }
      Code code = ReadCode(lineText, from, p, settings_.datesTo10);
      // An error does not exclude a field: a code cut to its greatest length has both an error
      // number and makeField set.
      if (code.error != 0) addError(code.error, line, lineText);
      if (code.dropRest) return;
      if (code.makeField) {
        std::string q = lineText.substr(from, p - from);
        // A question too long to keep goes first as labels, so no text is lost.
        if (q.size() > static_cast<std::size_t>(kMaxQuestionLength)) {
          // The end of the text stays with the field, next to its code. Of 100 characters with a
          // limit of 80, the first 20 become a label.
          std::size_t cut = q.size() - kMaxQuestionLength;
          addLabels(q.substr(0, cut), line, y, x, col);
          q.erase(0, cut);
        }
        addField(q, lineText.substr(p, code.size), code, line, y, x, col);
      }
      // For a skipped code, x and col do not move and the text before it is lost. This has no
      // effect on a valid form, as the error already makes the run fail.
      from = p + code.size;
    }
  }

  void addField(const std::string& q, const std::string& codeText, const Code& code, int line,
                int y, int& x, int& col) {
    // The name is made from the raw question, because the braces that may spell it are removed
    // just below.
    TeField& f = newField(name(q));
    int tabs = 0;
    if (!q.empty()) {
      std::string shown = df_.AutoFieldNames ? RemoveBraces(q) : q;
      f.FOriginalQuest = shown;
      // Trailing "@" signs are tab stops, not text: "Age@@" shows "Age" and sets tabs to 2.
      std::size_t end = shown.find_last_not_of('@');
      end = end == std::string::npos ? 0 : end + 1;
      tabs = static_cast<int>(shown.size() - end);
      f.FQuestion = shown.substr(0, end);
      f.FVariableLabel = Trim(f.FQuestion);
      if (!df_.AutoFieldNames) {
        // The first word served as the name, so it is left out of the label: "V1 Age of child" is
        // labelled "Age of child".
        std::string word = FirstWord(f.FVariableLabel);
        if (f.FVariableLabel.compare(0, word.size(), word) == 0)
          f.FVariableLabel = Trim(f.FVariableLabel.substr(word.size()));
        if (df_.UpdFieldNameInQuest) {
          // The name may differ from the typed word, for example after being made unique, so the
          // question is changed to show the final one.
          f.FQuestion = ReplaceFirstWord(f.FQuestion, Trim(f.FName));
          f.FOriginalQuest = ReplaceFirstWord(f.FOriginalQuest, Trim(f.FName));
        }
      }
      f.FQuestY = line;
      f.FQuestX = col;
      // The column counts the "@" signs, which take up room in the text, while x below grows only
      // by the text that is shown.
      col += static_cast<int>(f.FOriginalQuest.size());
      f.FQuestTop = y + 2;
      f.FQuestLeft = x;
      x += measure_.textWidth(f.FQuestion);
    }
    f.FFieldY = line;
    f.FFieldX = col;
    col += static_cast<int>(codeText.size());

    f.Felttype = static_cast<std::uint8_t>(code.type);
    f.FLength = static_cast<std::uint8_t>(code.length);
    f.FNumDecimals = static_cast<std::uint8_t>(code.decimals);
    f.FCryptEntryLength = static_cast<std::uint8_t>(code.cryptEntry);
    // ID number and today fields start with a text; the date is that of the moment of parsing.
    if (code.type == ftIdNum)
      f.FFieldText = std::to_string(settings_.firstId);
    else if (IsTodayType(code.type))
      f.FFieldText = TodayText(code.type, code.length);

    f.FFieldTop = y;
    // A distance of zero or less would break the division below, so 40 takes its place.
    int tab = settings_.tabValue > 0 ? settings_.tabValue : 40;
    // Goes to the next tab stop, even from a position exactly on one: with stops 40 apart, one tab
    // takes both 80 and 95 to 120.
    if (tabs > 0) x = ((x / tab) + tabs) * tab;
    f.FFieldLeft = x;
    f.FFieldWidth = fieldWidth(f);
    x += f.FFieldWidth;
  }

  // Room for the longest entry in pixels: "9" stands for a digit and "W" for a wide letter, with
  // two characters to spare. If "9" is 7 wide, a number of length 3 gets 7 * 5 + 6 = 41. ID
  // number, text and encrypted fields stop at 450.
  int fieldWidth(const TeField& f) const {
    auto w = [this](const std::string& s) { return measure_.textWidth(s); };
    switch (f.Felttype) {
      case ftInteger:
      case ftFloat: return w("9") * (f.FLength + 2) + 6;
      case ftIdNum: return std::min(w("9") * (f.FLength + 2) + 6, 450);
      case ftText:
      case ftUpperText: return std::min(w("W") * (f.FLength + 2) + 6, 450);
      // Uses the typed length, not the longer stored one.
      case ftCrypt: return std::min(w("W") * (f.FCryptEntryLength + 2) + 6, 450);
      case ftBoolean: return w("W ") + 6;
      case ftSoundex: return w("W-9999") + 4;
      // The remaining types are dates: two slashes and length - 2 digits, so 8 digits for length
      // 10.
      default: return w("//  " + std::string(std::max(f.FLength - 2, 0), '9')) + 10;
    }
  }

  TDatafileInfo& df_;
  const QesSettings& settings_;
  const TextMeasure& measure_;
  // Holds the TrimUpperName form of the names in df_.FieldList.
  NameSet taken_;
  NameWalks walks_;
  std::unique_ptr<TDatafileInfo> scratch_;  // null when no data file record is free
  std::string report_;
  bool error_ = false;
  // Runs on through the whole questionnaire, not per line, so label names rarely need a search.
  int labelCounter_ = 1;
};

}  // namespace

// Checks against the field list directly and does not reserve the name: until the field is added,
// a second call with the same question gives the same name.
std::string MakeFieldName(const std::string& question, const TDatafileInfo& df, int nameCase) {
  return MakeName(question, df, nameCase, nullptr, nullptr);
}

// Counts lines as SplitLines does, so the numbers agree with those of the parser. For "a", an
// empty line and "b" with last = 1, the result is 3.
int FirstNonBlankLineAfter(const std::string& text, int last) {
  int line = 1;
  bool blank = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!blank && line > last) return line;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
      // Control characters and blanks leave a line blank. The cast keeps accented letters, which
      // may be negative as char, from counting as blank.
      blank = true;
    } else if (static_cast<unsigned char>(c) > ' ') {
      blank = false;
    }
  }
  // The last line may have no line end, so it is judged here.
  return !blank && line > last ? line : 0;
}

bool ParseQuestionnaire(TDatafileInfo& df, std::string& text, const QesSettings& settings,
                        const TextMeasure& measure) {
  Parser parser(df, settings, measure);
  return parser.run(text);
}

}  // namespace quendra::core

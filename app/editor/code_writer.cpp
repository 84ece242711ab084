/*
 * Builds the field codes of questionnaire lines in separate ways. Typed characters go through Key,
 * which lets them pass, returns text to insert or asks for a length; the caller then hands the
 * answer to Complete, which builds the missing part of the code. The Pick functions return a whole
 * code with its data file length, or an error. AlignEntryFields works on finished lines and moves
 * their codes to a common column. Only Key depends on earlier calls, through the flag for a begun
 * bracket.
 */
#include "app/editor/code_writer.h"

#include <algorithm>
#include <cctype>

#include "core/values/values.h"

namespace quendra::app {
namespace {

constexpr int kMaxNumericLength = 14;

bool IsAsciiLetter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

char Upper(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// A run of decimal digits as a number; nullopt when empty, not all digits or
// beyond what the code writer would ever insert.
std::optional<int> SmallNumber(const std::string& digits) {
  // Six digits keep n at 999999 or less, so neither this loop nor the sum in Complete can overflow
  // an int.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  int n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// A negative count gives an empty string. The padding functions and Complete rely on this, since a
// negative int cast to size_t would ask for an enormous string.
std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

// Alignment pads but never cuts: a question longer than its room pushes its
// code to the right instead of losing words.
std::string PadLeft(const std::string& text, int width) {
  return Blanks(width - static_cast<int>(text.size())) + text;
}
std::string PadRight(const std::string& text, int width) {
  return text + Blanks(width - static_cast<int>(text.size()));
}

// The question's first word in full (FirstWord stops at 10 characters; the
// rest of a longer word must stay attached to it).
std::string WholeFirstWord(const std::string& trimmedQuestion) {
  std::size_t end = trimmedQuestion.find_first_of(" \t");
  return trimmedQuestion.substr(0, end);
}

PickResult Error(int text, int text2 = 0) {
  PickResult r;
  r.errorText = text;
  r.errorText2 = text2;
  return r;
}

PickResult Code(std::string code, int length) {
  PickResult r;
  r.code = std::move(code);
  r.length = length;
  return r;
}

}  // namespace

CodeWriterStep CodeWriter::Key(char ch) {
  CodeWriterStep step;
  if (ch == '#' || ch == '_') {
    step.kind = CodeWriterStep::Kind::AskLength;
    step.code = ch;
    return step;
  }
  if (ch == '<') {
    // A second "<" clears the flag again, so in "<<A" the letter passes through as plain text.
    bracketOpen_ = !bracketOpen_;
    return step;  // the bracket itself is typed as usual
  }
  if (!bracketOpen_ || !IsAsciiLetter(ch)) return step;

  // Any letter ends the wait, even one that begins no code: in "<xa" the "a" is typed as usual.
  // The "<" is already in the text, so the texts inserted below start after it and bring their own
  // ">".
  bracketOpen_ = false;
  switch (Upper(ch)) {
    case 'A':
    case 'S':
    case 'E':
      step.kind = CodeWriterStep::Kind::AskLength;
      step.code = Upper(ch);
      break;
    case 'I':
      step.kind = CodeWriterStep::Kind::AskLength;
      step.code = 'I';
      step.proposed = "5";
      break;
    case 'D':
      step.kind = CodeWriterStep::Kind::Insert;
      step.text = "dd/mm/yyyy>";
      break;
    case 'M':
      step.kind = CodeWriterStep::Kind::Insert;
      step.text = "mm/dd/yyyy>";
      break;
    case 'Y':
      step.kind = CodeWriterStep::Kind::Insert;
      step.text = "Y>";
      break;
    default:
      break;  // a letter that begins no code is typed as usual
  }
  return step;
}

std::string CodeWriter::Complete(char code, const std::string& rawAnswer) {
  const std::string answer = core::Trim(rawAnswer);
  if (code == '#' || code == '_') {
    const std::size_t mark = answer.find_first_of(".,");
    if (mark == std::string::npos) {
      auto n = SmallNumber(answer);
      if (!n || *n < 1 || *n > kMaxCodeWriterLength) return {};
      return std::string(static_cast<std::size_t>(*n), code);
    }
    auto w = SmallNumber(answer.substr(0, mark));
    auto d = SmallNumber(answer.substr(mark + 1));
    // The decimal mark takes one character, hence the + 1. "3.2" or "3,2" gives w = 3 and d = 2,
    // so "###.##", six characters. A missing side, as in "3." or ".2", makes SmallNumber return
    // nullopt and nothing is inserted.
    if (!w || !d || *w < 1 || *w + *d + 1 > kMaxCodeWriterLength) return {};
    return std::string(static_cast<std::size_t>(*w), '#') + "." +
           std::string(static_cast<std::size_t>(*d), '#');
  }
  auto n = SmallNumber(answer);
  if (!n || *n > kMaxCodeWriterLength) return {};
  switch (code) {
    case 'A':
    case 'S':
    case 'E':
      if (*n < 1) return {};
      // The letter counts as the first character of the field: 5 gives "A", four blanks and ">".
      return std::string(1, code) + Blanks(*n - 1) + ">";
    case 'I':
      // "IDNUM" fills five characters itself, so 8 adds three blanks and answers below 5 add none.
      return "IDNUM" + Blanks(*n - 5) + ">";
    default:
      return {};
  }
}

PickResult PickNumeric(int before, int after) {
  if (before < 1) return Error(22902, 22904);
  if (after < 0) after = 0;
  // The decimal point takes a character of its own: 10 and 3 give 14, which still fits, while 10
  // and 4 give 15 and are refused.
  const int length = before + after + (after > 0 ? 1 : 0);
  if (length > kMaxNumericLength) return Error(22906);
  std::string code(static_cast<std::size_t>(before), '#');
  if (after > 0) code += "." + std::string(static_cast<std::size_t>(after), '#');
  return Code(std::move(code), length);
}

PickResult PickText(PickTextKind kind, int length) {
  if (length < 1 || length > 80) return Error(0);
  switch (kind) {
    case PickTextKind::Text:
      return Code(std::string(static_cast<std::size_t>(length), '_'), length);
    case PickTextKind::UpperText:
      return Code("<A" + Blanks(length - 1) + ">", length);
    case PickTextKind::Encrypt:
      // Base64 turns each started group of three characters into four: 10 becomes 16 and 60
      // becomes 80. At 61 the stored form would take 84, more than the 80 allowed above.
      if (length > 60) return Error(0);
      // The data file stores the Base64 form of the entry.
      return Code("<E" + Blanks(length - 1) + ">", ((length + 2) / 3) * 4);
  }
  return Error(0);
}

PickResult PickDate(PickDateKind kind) {
  switch (kind) {
    case PickDateKind::DMY:
      return Code("<dd/mm/yyyy>", 10);
    case PickDateKind::MDY:
      return Code("<mm/dd/yyyy>", 10);
    case PickDateKind::YMD:
      return Code("<yyyy/mm/dd>", 10);
    case PickDateKind::TodayDMY:
      return Code("<Today-dmy>", 10);
    case PickDateKind::TodayMDY:
      return Code("<Today-mdy>", 10);
    case PickDateKind::TodayYMD:
      return Code("<Today-ymd>", 10);
  }
  return Error(0);
}

PickResult PickIdNumber(int length) {
  if (length < 5 || length > 14) return Error(0);
  return Code("<IDNUM" + Blanks(length - 5) + ">", length);
}

PickResult PickSoundex(int length) {
  if (length < 1 || length > 80) return Error(0);
  return Code("<S" + Blanks(length - 1) + ">", length);
}

PickResult PickBoolean() {
  return Code("<Y>", 1);
}

std::size_t FieldCodePos(const std::string& line) {
  return line.find_first_of("#_<");
}

std::optional<std::vector<std::string>> AlignEntryFields(const std::vector<std::string>& lines,
                                                         std::size_t caretLine,
                                                         bool automaticNames) {
  if (caretLine >= lines.size()) return std::nullopt;
  const std::size_t caretCode = FieldCodePos(lines[caretLine]);
  if (caretCode == std::string::npos) return std::nullopt;
  const int column = static_cast<int>(caretCode) + 1;  // counted from 1

  int longestWord = 0;
  bool anyWord = false;
  if (!automaticNames) {
    for (const std::string& line : lines) {
      const std::size_t pos = FieldCodePos(line);
      if (pos == std::string::npos) continue;
      anyWord = true;
      longestWord =
          std::max(longestWord, static_cast<int>(core::FirstWord(line.substr(0, pos)).size()));
    }
    if (!anyWord) longestWord = 10;
  }

  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    const std::size_t pos = FieldCodePos(line);
    if (pos == std::string::npos) {
      out.push_back(line);
      continue;
    }
    const std::string question = line.substr(0, pos);
    const std::string rest = core::Trim(line.substr(pos));
    std::string rebuilt;
    if (automaticNames) {
      // Braces disappear from the form, so blanks in front keep the codes aligned there.
      const auto braces = std::count_if(question.begin(), question.end(),
                                        [](char ch) { return ch == '{' || ch == '}'; });
      // The question's column - 2 characters and the blank added below put the code back at
      // caretCode. With caretCode 10, column is 11, the question gets 9 characters and the code
      // follows at index 10. Two braces add two blanks, which moves it to 12 until the braces are
      // gone.
      rebuilt = Blanks(static_cast<int>(braces)) + PadLeft(core::Trim(question), column - 2);
    } else {
      std::string remainder = core::Trim(question);
      const std::string word = WholeFirstWord(remainder);
      remainder.erase(0, word.size());
      // Word column, blank, remainder and last blank add up to column - 1: with column 11 and
      // longestWord 4 that is 4 + 1 + 4 + 1 = 10. A width that turns negative adds no blanks, and
      // the code then lands further right.
      rebuilt = PadRight(word, longestWord) + " " +
                PadLeft(core::Trim(remainder), column - longestWord - 3);
    }
    out.push_back(rebuilt + " " + rest);
  }
  return out;
}

}  // namespace quendra::app

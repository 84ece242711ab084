#include "core/qes/qes_writer.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/text/codepage.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Up(x) == Up(y); });
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

std::optional<std::string> DateCode(int length, const char* c5, const char* c8, const char* c10) {
  if (length == 5) return std::string(c5);
  if (length == 8) return std::string(c8);
  if (length == 10) return std::string(c10);
  return std::nullopt;
}

std::optional<std::string> CodeFor(const TeField& f) {
  int len = f.FLength;
  switch (f.Felttype) {
    case ftInteger: return std::string(static_cast<std::size_t>(len), '#');
    case ftText:
    case ftPhoneNum:
    case ftLocalPhone: return std::string(static_cast<std::size_t>(len), '_');
    case ftFloat: {
      int dec = f.FNumDecimals;
      if (dec == 0) return std::string(static_cast<std::size_t>(len), '#');
      int whole = std::max(len - dec - 1, 1);
      return std::string(static_cast<std::size_t>(whole), '#') + "." +
             std::string(static_cast<std::size_t>(dec), '#');
    }
    case ftUpperText: return "<A" + Blanks(len - 1) + ">";
    case ftIdNum: return "<IDNUM" + Blanks(len - 5) + ">";
    case ftSoundex: return "<S" + Blanks(len - 1) + ">";
    case ftCrypt: return "<E" + Blanks(f.FCryptEntryLength - 1) + ">";
    case ftBoolean: return std::string("<Y>");
    case ftDateMDY: return DateCode(len, "<mm/dd>", "<mm/dd/yy>", "<mm/dd/yyyy>");
    case ftDateDMY: return DateCode(len, "<dd/mm>", "<dd/mm/yy>", "<dd/mm/yyyy>");
    case ftTodayMDY: return DateCode(len, "<TODAY>", "<TODAY/YY>", "<TODAY-MDY>");
    case ftTodayDMY:
      if (len == 10) return std::string("<today-dmy>");
      return std::nullopt;
    case ftDateYMD:
      if (len == 10) return std::string("<yyyy/mm/dd>");
      return std::nullopt;
    case ftTodayYMD:
      if (len == 10) return std::string("<TODAY-YMD>");
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Wraps each run of the question's letters that spell `name` in order in
// braces; nullopt when the name's letters do not all occur in order.
std::optional<std::string> BraceName(const std::string& question, const std::string& name) {
  std::vector<bool> hit(question.size(), false);
  std::size_t j = 0;
  for (std::size_t i = 0; i < question.size() && j < name.size(); ++i)
    if (Up(question[i]) == Up(name[j])) {
      hit[i] = true;
      ++j;
    }
  if (j < name.size() || name.empty()) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (hit[i] && (i == 0 || !hit[i - 1])) out += '{';
    out += question[i];
    if (hit[i] && (i + 1 == question.size() || !hit[i + 1])) out += '}';
  }
  return out;
}

// Whether text starting with `next` right after a code of kind `kind` ('#'
// or '_') would be read as part of that code.
bool ContinuesCode(char kind, char next) {
  if (kind == '#') return next == '#' || next == '.' || next == ',';
  return kind == '_' && next == '_';
}

class Lines {
 public:
  // Writes `text` into line `line` from column `col` (both from 1).
  void put(int line, int col, const std::string& text) {
    auto l = static_cast<std::size_t>(std::max(line, 1));
    auto c = static_cast<std::size_t>(std::max(col, 1)) - 1;
    if (lines_.size() < l) lines_.resize(l);
    std::string& s = lines_[l - 1];
    if (s.size() < c + text.size()) s.resize(c + text.size(), ' ');
    s.replace(c, text.size(), text);
  }
  int count() const { return static_cast<int>(lines_.size()); }
  std::string join() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines_[i];
    }
    return out;
  }

 private:
  std::vector<std::string> lines_;
};

}  // namespace

std::optional<std::string> FieldsToQuestionnaire(const TDatafileInfo& df, bool insertNames) {
  Lines lines;
  int shift = 0;
  int lineEnd = 0;  // last column written on the current line
  char codeKind = 0;  // '#' or '_' when the last thing written is such a code
  for (const auto& fp : df.FieldList) {
    const TeField& f = *fp;
    std::string question = f.FOriginalQuest.empty() ? f.FQuestion : f.FOriginalQuest;
    int qy = f.FQuestY, qx = f.FQuestX;
    int added = 0;
    std::string name = Trim(f.FName);
    bool blank = Trim(question).empty();
    if (insertNames && f.Felttype != ftQuestion && !name.empty()) {
      std::string before = question;
      if (blank) {
        question = name + " ";
        qy = f.FFieldY;
        qx = f.FFieldX;
        added = static_cast<int>(question.size());
      } else if (df.AutoFieldNames) {
        if (!EqualIgnoringCase(Trim(question), name)) {
          if (auto braced = BraceName(question, name)) {
            question = *braced;
          } else {
            std::size_t lead = question.find_first_not_of(' ');
            question.insert(lead, "{" + name + "} ");
          }
        }
        added = static_cast<int>(question.size() - before.size());
      } else if (!EqualIgnoringCase(FirstWord(question), name)) {
        std::size_t lead = question.find_first_not_of(' ');
        question.insert(lead, name + " ");
        added = static_cast<int>(question.size() - before.size());
      }
    }
    int lineOfField = !question.empty() && qy > 0 ? qy : f.FFieldY;
    if (lines.count() != lineOfField) {
      shift = 0;
      lineEnd = 0;
      codeKind = 0;
    }
    // A code written longer than it was typed (a short date written with
    // 10 characters) pushes the rest of its line to the right.
    // Text that touches a numeric or text code and would read as more of it
    // (a question that began after braces the reader removed) moves one
    // column on.
    auto place = [&](int line, int col, const std::string& t) {
      if (col + shift <= lineEnd) shift = lineEnd + 1 - col;
      if (col + shift == lineEnd + 1 && !t.empty() && ContinuesCode(codeKind, t[0])) ++shift;
      lines.put(line, col + shift, t);
      lineEnd = col + shift + static_cast<int>(t.size()) - 1;
    };
    // Blank questions are written too: they keep a code apart from the one
    // before it when that one was pushed right.
    if (!question.empty() && qy > 0) {
      place(qy, qx, question);
      codeKind = 0;
    }
    shift += added;
    if (f.Felttype != ftQuestion && f.FLength > 0) {
      auto code = CodeFor(f);
      if (!code) return std::nullopt;
      place(f.FFieldY, f.FFieldX, *code);
      codeKind = (*code)[0] == '#' || (*code)[0] == '_' ? (*code)[0] : 0;
    }
  }
  return lines.join();
}

std::string QuestionnaireFileBytes(const std::string& text) {
  if (!DecodeTextFile(text).utf8) return text;
  return "\xEF\xBB\xBF" + Cp1252ToUtf8(text);
}

}  // namespace quendra::core

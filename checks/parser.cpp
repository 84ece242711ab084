/*
 * Splits a text into lines and hands them out token by token. SplitLines makes the lines, SetRest
 * loads one into rest_, and NextToken cuts tokens off its front, with current_ marking the loaded
 * line. RestOfLine and CurrentLine drop what is left, so the next tokAny call moves to a following
 * line, while PeekLine leaves the position alone.
 */
#include "checks/parser.h"

#include "core/values/values.h"

namespace quendra::checks {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      // CR LF counts as one break. Blank lines are kept, so line numbers stay true to the text,
      // but a break at the very end adds no extra line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The casts keep bytes above 127 from comparing as negative and being trimmed like control
// characters.
std::string TrimControl(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

TParser::TParser(std::vector<std::string> lines) : lines_(std::move(lines)) {}

// Keeps rest_ either empty or trimmed with one space at the end; NextToken needs that space to
// find the end of the last word.
void TParser::SetRest(std::string text) {
  rest_ = TrimControl(text);
  if (!rest_.empty()) rest_ += ' ';
}

// Only tokAny goes on to the next line, skipping blank ones; other modes return an empty token
// once the line is used up. Empty quotes also give an empty token, except with tokLineQuoted.
std::string TParser::NextToken(int mode) {
  if (rest_.empty()) {
    if (mode != tokAny || endOfText_) return {};
    while (rest_.empty()) {
      if (current_ + 1 >= static_cast<long>(lines_.size())) {
        current_ = static_cast<long>(lines_.size());
        endOfText_ = true;
        return {};
      }
      ++current_;
      SetRest(lines_[static_cast<std::size_t>(current_)]);
    }
  }
  std::string token;
  if (rest_[0] == '*') {
    token = TrimControl(rest_);
    rest_.clear();
    return token;
  }
  if (rest_[0] == '"') {
    std::size_t space = rest_.find(' ');  // rest_ always ends with a space
    std::string word = rest_.substr(0, space);
    // A word that ends in a quote is taken whole, so "5"6" gives 5"6. The size test keeps a lone
    // quote from serving as both opening and closing one.
    if (word.size() > 1 && word.back() == '"') {
      token = mode == tokLineQuoted ? word : word.substr(1, word.size() - 2);
      SetRest(rest_.substr(space));
      return token;
    }
    std::size_t close = rest_.find('"', 1);
    if (close == std::string::npos) {
      std::string inner = rest_.substr(1, rest_.size() - 2);  // without the closing space
      token = mode == tokLineQuoted ? "\"" + inner : inner;
      rest_.clear();
      return token;
    }
    token = mode == tokLineQuoted ? rest_.substr(0, close + 1) : rest_.substr(1, close - 1);
    SetRest(rest_.substr(close + 1));
    return token;
  }
  std::size_t space = rest_.find(' ');
  token = rest_.substr(0, space);
  SetRest(rest_.substr(space));
  return token;
}

std::string TParser::NextTokenUpper(int mode) { return core::UpperCase(NextToken(mode)); }

std::string TParser::RestOfLine() {
  std::string rest = TrimControl(rest_);
  rest_.clear();
  return rest;
}

std::string TParser::CurrentLine() {
  rest_.clear();
  if (current_ < 0 || current_ >= static_cast<long>(lines_.size())) return {};
  return lines_[static_cast<std::size_t>(current_)];
}

std::string TParser::PeekLine() const {
  if (current_ < 0 || current_ >= static_cast<long>(lines_.size())) return {};
  return lines_[static_cast<std::size_t>(current_)];
}

// Counts from 0 and equals the number of lines once the text is used up.
int TParser::LineNumber() const { return static_cast<int>(current_); }

// Changes the stored line only; rest_ is a copy, so tokens still to come from this line are
// unaffected.
void TParser::CommentOutLine() {
  if (current_ < 0 || current_ >= static_cast<long>(lines_.size())) return;
  auto& line = lines_[static_cast<std::size_t>(current_)];
  line = "* " + line;
}

}  // namespace quendra::checks

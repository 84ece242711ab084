#pragma once
// TParser: the tokenizer of check files. Works line by line on a list of
// lines; tokens are separated by spaces, "*" starts a comment that runs to
// the end of the line, and double quotes group words.

#include <string>
#include <vector>

namespace quendra::checks {

enum TokenMode {
  tokAny = 0,       // the next token, moving on to following lines when needed
  tokLine = 1,      // the next token of the current line only ("" at its end)
  tokLineQuoted = 2 // as tokLine, but quotes stay around quoted text
};

class TParser {
 public:
  explicit TParser(std::vector<std::string> lines);

  // The next token in `mode`. In tokAny mode, running past the last line sets
  // EndOfText() and gives "".
  std::string NextToken(int mode);
  // As NextToken, in upper case (A-Z).
  std::string NextTokenUpper(int mode);
  // The unread rest of the current line (trimmed); empties it.
  std::string RestOfLine();
  // The whole current line as written; empties the unread rest so reading
  // goes on with the next line.
  std::string CurrentLine();
  // The whole current line as written, leaving the unread rest alone.
  std::string PeekLine() const;
  // 0-based number of the current line: -1 before the first, the number of
  // lines at the end of text.
  int LineNumber() const;
  bool EndOfText() const { return endOfText_; }
  // Replaces the current line in the line list by "* " and the line.
  void CommentOutLine();

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void SetRest(std::string text);

  std::vector<std::string> lines_;
  long current_ = -1;
  std::string rest_;  // non-empty rest always ends with one space
  bool endOfText_ = false;
};

// Splits text at CR LF, LF or CR.
std::vector<std::string> SplitLines(const std::string& text);
// Removes characters at or below the space character from both ends.
std::string TrimControl(const std::string& text);

}  // namespace quendra::checks

#pragma once
// Field codes for questionnaires, written without a screen: what the code
// writer inserts as the user types, what the field pick list builds, and the
// alignment of entry fields. Text is Windows-1252 in std::string.

#include <optional>
#include <string>
#include <vector>

namespace quendra::app {

// Largest run the code writer inserts for one field; bigger answers insert nothing.
constexpr int kMaxCodeWriterLength = 255;

// The code writer's reaction to one typed character.
struct CodeWriterStep {
  enum class Kind {
    PassThrough,  // insert the typed character as it is
    Insert,       // insert `text` instead of the typed character
    AskLength,    // ask for a length (text 22128), then call CodeWriter::Complete
  };
  Kind kind = Kind::PassThrough;
  std::string text;
  char code = 0;         // what AskLength is for: '#', '_', 'A', 'S', 'E' or 'I'
  std::string proposed;  // proposed answer for AskLength
};

// Completes field codes as they are typed. Keeps the one piece of state the
// typing needs: whether a bracket code "<" has been begun.
class CodeWriter {
 public:
  // Decides what typing `ch` does. Only "#", "_", "<" and, after "<", letters
  // are taken over; every other character passes through.
  CodeWriterStep Key(char ch);

  // The text to insert for a length question about `code` answered with
  // `answer`; empty when the answer is not usable (nothing is inserted).
  static std::string Complete(char code, const std::string& answer);

  bool bracketOpen() const { return bracketOpen_; }
  void Reset() { bracketOpen_ = false; }

 private:
  bool bracketOpen_ = false;
};

// What the field pick list builds, or why it cannot (text number, 0 when fine).
struct PickResult {
  std::string code;
  int length = 0;      // characters the field takes in the data file
  int errorText = 0;   // first numbered text of the error; 0 when `code` is usable
  int errorText2 = 0;  // second line of the error, 0 when none
};

enum class PickTextKind { Text, UpperText, Encrypt };
enum class PickDateKind { DMY, MDY, YMD, TodayDMY, TodayMDY, TodayYMD };

PickResult PickNumeric(int before, int after);
PickResult PickText(PickTextKind kind, int length);
PickResult PickDate(PickDateKind kind);
PickResult PickIdNumber(int length);
PickResult PickSoundex(int length);
PickResult PickBoolean();

// Position (0-based) of the first field code ("#", "_" or "<") in `line`, or npos.
std::size_t FieldCodePos(const std::string& line);

// Rebuilds every line holding a field code so that its code starts at the
// column of the code on line `caretLine` (0-based) and the question stands
// right-aligned before it. With first-word names the first word of each
// question stays left. Returns nullopt when the caret's line has no field
// code (the caller shows text 22132); other lines are kept as they are.
std::optional<std::vector<std::string>> AlignEntryFields(const std::vector<std::string>& lines,
                                                         std::size_t caretLine,
                                                         bool automaticNames);

}  // namespace quendra::app

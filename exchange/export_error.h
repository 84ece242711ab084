#pragma once
// The failure type of the export and import library: a numbered text, already
// formatted with its arguments, ready to be shown as an error box.

#include <stdexcept>
#include <string>

namespace quendra::exchange {

class ExportError : public std::runtime_error {
 public:
  ExportError(int textNumber, const std::string& message)
      : std::runtime_error(message), textNumber_(textNumber) {}
  // The numbered text of the message (its first text when several are joined);
  // 0 for a message without a number.
  int textNumber() const { return textNumber_; }

 private:
  int textNumber_;
};

// Fails with a message that has no text number ("~" marks its line breaks).
[[noreturn]] void Fail(const std::string& message);

}  // namespace quendra::exchange

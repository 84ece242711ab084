#pragma once
// The failure type of the core library: a numbered text, already formatted.

#include <stdexcept>
#include <string>

namespace quendra::core {

class CoreError : public std::runtime_error {
 public:
  CoreError(int textNumber, const std::string& message)
      : std::runtime_error(message), textNumber_(textNumber) {}
  int textNumber() const { return textNumber_; }

 private:
  int textNumber_;
};

}  // namespace quendra::core

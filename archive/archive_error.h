#pragma once
// The failure type of the archive library: a numbered text, already formatted
// (number 0 for failures that have no numbered text).

#include <stdexcept>
#include <string>

namespace quendra::archive {

class ArchiveError : public std::runtime_error {
 public:
  ArchiveError(int textNumber, const std::string& message)
      : std::runtime_error(message), textNumber_(textNumber) {}
  int textNumber() const { return textNumber_; }

 private:
  int textNumber_;
};

}  // namespace quendra::archive

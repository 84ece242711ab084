#pragma once
#include <cstddef>

namespace quendra::core {

struct BuiltinText {
  int number;
  const char* text;  // Windows-1252
};

// Sorted by number.
extern const BuiltinText kBuiltinTexts[];
extern const std::size_t kBuiltinTextCount;

}  // namespace quendra::core

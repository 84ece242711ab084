#pragma once
// A fast test of stored field values straight from the record bytes, for
// tools that scan every value of a large file.

#include <cstddef>

namespace quendra::core {

enum class Fit { Yes, No, Unsure };

// Whether the stored text p[0..n) fits field type `type`, with the verdict of
// IsCompliant on the trimmed text (blank text fits). Unsure for the rare
// shapes that only the full test can judge (short or unusual dates).
Fit QuickFit(const char* p, std::size_t n, int type);

}  // namespace quendra::core

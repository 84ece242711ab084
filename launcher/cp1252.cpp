/*
 * Converts between Windows-1252 bytes and UTF-8, with kHigh as the one table for both directions.
 * Decoding to UTF-8 cannot fail, as each byte has a character. Encoding stops at the first
 * malformed sequence or character without a byte and reports where it starts.
 */
#include "launcher/cp1252.h"

#include <cstdint>

namespace kaskader {
namespace {

// Characters of the bytes 0x80..0x9F; the undefined ones keep their number.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough because callers pass only table entries or byte values, all below
    // 0x10000. 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int ByteFor(char32_t c) {
  // Outside 0x80 to 0x9F the byte equals the character number. Undefined bytes such as 0x81 are
  // found in the table under their own number, so they survive a round trip.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (unsigned char b : bytes) {
    if (b >= 0x80 && b < 0xA0) {
      AppendUtf8(out, kHigh[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out, size_t* bad_offset) {
  out.clear();
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    // Kept before `i` moves on, so a failure reports the first byte of the character, not the byte
    // where decoding stopped. On failure `out` still holds the characters converted before it.
    const size_t start = i;
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    int extra = 0;
    if (b0 < 0x80) {
      c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      c = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      c = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      c = b0 & 0x07;
      extra = 3;
    } else {
      if (bad_offset) *bad_offset = start;
      return false;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
      // The bounds test comes first, so a sequence cut off by the end of the text is refused
      // without reading past it.
      if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
        if (bad_offset) *bad_offset = start;
        return false;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    const int byte = ByteFor(c);
    if (byte < 0) {
      if (bad_offset) *bad_offset = start;
      return false;
    }
    out += static_cast<char>(byte);
  }
  return true;
}

}  // namespace kaskader

/*
 * Converts text between Windows-1252 and UTF-8 and works out which of the two a file's bytes hold.
 * One table for bytes 0x80 to 0x9F serves both directions; the other bytes equal their code
 * points. Decoding a file yields Windows-1252 text, a flag for UTF-8 input and the lines that lost
 * characters, and the encoding function takes such a flag to choose the output form.
 */
#include "core/text/codepage.h"

#include <cstdint>

namespace quendra::core {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where Windows-1252 leaves the byte undefined.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes up to three bytes, enough for the code points up to 0xFFFF that the table and single
// bytes can give. The euro sign, 0x20AC, becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The Windows-1252 byte of code point cp, or -1 when it has none.
int Cp1252Byte(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // The zero entries cannot match here, since code point 0 has already returned above.
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == cp) return 0x80 + k;
  // Undefined bytes read as the C1 control of the same value (see Cp1252ToUtf8).
  if (cp >= 0x80 && cp < 0xA0 && kHigh[cp - 0x80] == 0) return static_cast<int>(cp);
  return -1;
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point, or 0.
std::size_t Utf8Sequence(const std::string& text, std::size_t i, std::uint32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t len;
  std::uint32_t min;
  // Lead bytes 0xC0 and 0xC1 could start nothing but overlong forms, and those above 0xF4 would
  // pass 0x10FFFF, so both end in 0 below.
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    cp = c & 0x1F, len = 2, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F, len = 3, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    cp = c & 0x07, len = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
  // 0x110000 and is past the range; surrogates are not characters.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

void AppendCp1252AsUtf8(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    std::uint32_t cp = c;
    // Undefined bytes map to the C1 control of the same value, so nothing is lost.
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) cp = kHigh[c - 0x80];
    AppendUtf8(out, cp);
  }
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  // A guess that leaves room for some bytes to grow; the string still expands if more do.
  out.reserve(text.size() + text.size() / 8);
  AppendCp1252AsUtf8(out, text);
  return out;
}

// Reports no errors: what cannot be decoded or has no Windows-1252 byte becomes a question mark.
std::string Utf8ToCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    if (i + len > text.size()) {
      // The text ends inside a sequence, so one question mark closes the output.
      out += '?';
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // After a broken sequence just the lead byte is skipped, so the bytes behind it are read
    // afresh: E2 41 42 gives ?AB.
    i += ok ? len : 1;
    if (!ok) {
      out += '?';
      continue;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
    // A question mark still in `mapped` means the table had no match; code points 0x80 to 0x9F
    // then keep their value as a byte.
    if (mapped == '?' && cp >= 0x80 && cp < 0xA0) mapped = static_cast<char>(cp);
    out += mapped;
  }
  return out;
}

}  // namespace quendra::core

namespace quendra::core {

// Steps from sequence to sequence until one is malformed. Empty and plain ASCII text count as
// valid.
bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp;
    const std::size_t len = Utf8Sequence(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

DecodedText DecodeTextFile(const std::string& bytes) {
  DecodedText out;
  const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  bool high = false;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) high = true;
  // Without a mark, the bytes count as UTF-8 if at least one is high and all are well formed. An é
  // stored as C3 A9 is converted to E9, while a lone E9 at the end is malformed and leaves the
  // bytes as they are. Pure ASCII needs no conversion.
  if (!bom && (!high || !IsValidUtf8(bytes))) {
    out.text = bytes;
    return out;
  }
  out.utf8 = true;
  out.text.reserve(bytes.size());
  int line = 1;
  for (std::size_t i = bom ? 3 : 0; i < bytes.size();) {
    std::uint32_t cp;
    std::size_t len = Utf8Sequence(bytes, i, cp);
    // A failed call may leave a half-built value in cp, so it is set again.
    if (len == 0) {
      // Only after a byte-order mark can the rest be malformed: keep the byte.
      cp = static_cast<unsigned char>(bytes[i]);
      len = 1;
    }
    // CR LF counts once, at the LF, and a CR standing alone counts as a line end of its own.
    if (cp == '\n' || (cp == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    // A length of 1 means ASCII or a kept malformed byte; both go out unchanged, without a table
    // lookup.
    int b = len == 1 ? static_cast<int>(cp & 0xFF) : Cp1252Byte(cp);
    if (b < 0) {
      // Line numbers never fall, so comparing with the last entry is enough to list a line once.
      if (out.unconvertibleLines.empty() || out.unconvertibleLines.back() != line)
        out.unconvertibleLines.push_back(line);
      b = '?';
    }
    out.text += static_cast<char>(b);
    i += len;
  }
  return out;
}

// Adds no byte-order mark to the UTF-8 form.
std::string EncodeTextFile(const std::string& cp1252, bool utf8) {
  return utf8 ? Cp1252ToUtf8(cp1252) : cp1252;
}

}  // namespace quendra::core

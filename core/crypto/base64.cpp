// Base64 (RFC 4648 alphabet with "=" padding, no line breaks) in the lenient
// reading that stored encrypted values have always been decoded with.

#include <cstdint>
#include <string>

#include "core/crypto/crypto.h"
#include "core/error.h"

namespace quendra::core {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kPad = -1;

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '=') return kPad;
  return 63;  // "/" and every character outside the alphabet
}

}  // namespace

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve(static_cast<std::size_t>(Base64Length(static_cast<int>(bytes.size()))));
  std::size_t i = 0;
  auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = byte(i) << 16 | (rest == 2 ? byte(i + 1) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(const std::string& text) {
  if (text.size() % 4 != 0) throw CoreError(0, "Base64: Incorrect string format");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    for (int j = 0; j < 4; ++j) v[j] = Sextet(text[i + j]);
    // Padding only counts in the last two places of a group.
    for (int j = 0; j < 2; ++j)
      if (v[j] == kPad) v[j] = 63;
    out += static_cast<char>((v[0] << 2 | v[1] >> 4) & 0xFF);
    if (v[2] == kPad) continue;
    out += static_cast<char>((v[1] << 4 | v[2] >> 2) & 0xFF);
    if (v[3] == kPad) continue;
    out += static_cast<char>((v[2] << 6 | v[3]) & 0xFF);
  }
  return out;
}

}  // namespace quendra::core

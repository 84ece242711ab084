/*
 * Adapts field names and Windows-1252 texts to what the .sav, .dta and .xpt formats accept, and
 * brings UTF-8 back to Windows-1252 for the import. The functions share no state beyond constant
 * tables built on first use. NativeVariableNames takes the whole field list in one call, because a
 * name is unique only in relation to the names before it. LimitsOf gives byte counts that suit the
 * `maxBytes` of NativeText.
 */
#include "exchange/readstat/native_names.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "core/text/codepage.h"
#include "core/values/values.h"

namespace quendra::exchange {
namespace {

// Plain ASCII ranges keep the answer independent of the locale, and an accented Windows-1252
// letter does not count as a letter.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

const std::set<std::string>& SpssReserved() {
  static const std::set<std::string> words{"ALL", "AND", "BY", "EQ", "GE", "GT", "LE",
                                           "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
  return words;
}
const std::set<std::string>& StataReserved() {
  static const std::set<std::string> words{
      "_all",  "_b",    "byte",   "_coef", "_cons", "double", "float",  "if",    "in",     "int",
      "long",  "_n",    "_N",     "_pi",   "_pred", "_rc",    "_skip",  "strL",  "using",  "with",
      "str",   "_se",   "e",      "pi",    "strl",  "_in",    "_weight", "global", "local", "quietly"};
  return words;
}

// The length of `k` in decimal: 9 gives 1, 10 gives 2. It tells how much of a name must give way
// to the number.
int Digits(int k) {
  int d = 1;
  while (k >= 10) k /= 10, ++d;
  return d;
}

}  // namespace

std::vector<std::string> NativeVariableNames(const std::vector<const core::TeField*>& fields, NativeFormat format,
                                             int nameCase) {
  const std::size_t maxLen = format == NativeFormat::Sav ? 64 : format == NativeFormat::Dta118 ? 32 : 8;
  const bool foldCase = format != NativeFormat::Dta118;  // uniqueness without regard to case
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const core::TeField* f : fields) {
    std::string name = core::Trim(f->FName);
    // The caller's `nameCase` counts for Dta118 alone; the other two formats overwrite it.
    if (format == NativeFormat::Xpt) nameCase = 0;
    if (format == NativeFormat::Sav) nameCase = 2;
    for (char& c : name) {
      if (nameCase == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (nameCase == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      const bool ok = IsLetter(c) || IsDigit(c) || c == '_' || (format == NativeFormat::Sav && c == '.');
      if (!ok) c = '_';
    }
    if (format == NativeFormat::Sav) {
      // A leading underscore is not enough for .sav: "2nd" becomes "V2nd" and "_x" becomes "V_x".
      if (name.empty() || !IsLetter(name[0])) name = "V" + name;
      while (name.back() == '.') name.back() = '_';
      if (SpssReserved().count(Upper(name))) name += "_";
    } else {
      if (name.empty() || IsDigit(name[0])) name = "_" + name;
      // Stata's words are compared with their case, so "if" becomes "if_" while "IF" stays. The
      // SPSS words above are compared in upper case.
      if (format == NativeFormat::Dta118 && StataReserved().count(name)) name += "_";
    }
    if (name.size() > maxLen) name.resize(maxLen);
    auto key = [&](const std::string& n) { return foldCase ? Upper(n) : n; };
    // Numbers are put on this unnumbered base, so they do not pile up. For Xpt a second "BIRTHDAT"
    // becomes "BIRTHDA1", and with k = 10 the base shrinks to "BIRTHD10".
    const std::string base = name;
    for (int k = 1; taken.count(key(name)); ++k)
      name = base.substr(0, std::min(base.size(), maxLen - static_cast<std::size_t>(Digits(k)))) + std::to_string(k);
    // Numbered names are recorded too, so a later field that really bears such a name is numbered
    // in its turn.
    taken.insert(key(name));
    names.push_back(name);
  }
  return names;
}

const NativeLimits& LimitsOf(NativeFormat format) {
  // .sav: labels of 256 bytes per variable (ReadStat's limit), 120 per value
  // label, 64 for the file label. .dta 118: 80 characters (320 bytes of UTF-8)
  // for variable and file labels, strings up to 2045 bytes. .xpt version 5:
  // 40-byte labels, 200-byte strings, no value labels, no encoding (the bytes
  // are written as they stand, in Windows-1252).
  static const NativeLimits sav{256, 120, 64, 32767, true};
  static const NativeLimits dta{320, 32000, 320, 2045, true};
  static const NativeLimits xpt{40, 0, 40, 200, false};
  return format == NativeFormat::Sav ? sav : format == NativeFormat::Dta118 ? dta : xpt;
}

std::string NativeText(const std::string& text, bool utf8, std::size_t maxBytes, bool& cut) {
  // The limit applies to the converted bytes: a euro sign is one byte in Windows-1252 and three in
  // UTF-8.
  std::string out = utf8 ? core::Cp1252ToUtf8(text) : text;
  if (out.size() <= maxBytes) return out;
  cut = true;
  // out[n] is the first byte to be dropped. With maxBytes 4, "abc" and a euro sign make 6 bytes;
  // byte 4 continues the sign, so n steps back to 3 and "abc" remains.
  std::size_t n = maxBytes;
  if (utf8)
    while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80) --n;  // not inside a character
  out.resize(n);
  return out;
}

// The result can be longer than `text` (0xDF gives "ss"), so a length limit has to be applied
// afterwards. `changed` is never reset here, which lets one flag serve several calls.
std::string AsciiText(const std::string& text, bool& changed) {
  // Windows-1252 0x80 to 0xFF; "?" where the code page has no character.
  static const char* const kSpelling[] = {
      "EUR", "?",  ",",  "f",  "\"", "...", "+",   "+",   "^",   "%o",  "S",   "<",  "OE", "?",  "Z",  "?",
      "?",   "'",  "'",  "\"", "\"", "*",   "-",   "-",   "~",   "TM",  "s",   ">",  "oe", "?",  "z",  "Y",
      " ",   "!",  "c",  "L",  "?",  "Y",   "|",   "S",   "\"",  "(C)", "a",   "<<", "-",  "-",  "(R)", "-",
      "o",   "+/-", "2", "3",  "'",  "u",   "P",   ".",   ",",   "1",   "o",   ">>", "1/4", "1/2", "3/4", "?",
      "A",   "A",  "A",  "A",  "A",  "A",   "AE",  "C",   "E",   "E",   "E",   "E",  "I",  "I",  "I",  "I",
      "D",   "N",  "O",  "O",  "O",  "O",   "O",   "x",   "O",   "U",   "U",   "U",  "U",  "Y",  "TH", "ss",
      "a",   "a",  "a",  "a",  "a",  "a",   "ae",  "c",   "e",   "e",   "e",   "e",  "i",  "i",  "i",  "i",
      "d",   "n",  "o",  "o",  "o",  "o",   "o",   "/",   "o",   "u",   "u",   "u",  "u",  "y",  "th", "y"};
  // The table is indexed with c - 0x80, so a missing entry would shift the spellings after it and
  // leave 0xFF outside the array.
  static_assert(std::size(kSpelling) == 128);
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
      continue;
    }
    changed = true;
    out += c >= 0x80 ? kSpelling[c - 0x80] : " ";
  }
  return out;
}

// A real question mark passes the comparison, since it comes back as itself; one that replaced
// another character does not.
bool Utf8ToCp1252Exact(const std::string& text, std::string& out) {
  if (!core::IsValidUtf8(text)) return false;
  out = core::Utf8ToCp1252(text);
  // A character that could not be held came out as '?': the way back shows it.
  return core::Cp1252ToUtf8(out) == text;
}

}  // namespace quendra::exchange

// Soundex codes, field names, value labels, quotes and "@name" substitution.

#include <string>

#include "core/values/values.h"

namespace quendra::core {

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Expects capitals. Vowels, H, W, Y and anything else not listed give 0, meaning no code.
char SoundexDigit(char c) {
  switch (c) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
      return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
      return '2';
    case 'D':
    case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M':
    case 'N':
      return '5';
    case 'R':
      return '6';
    default:
      return 0;
  }
}

// Cuts before trimming, so leading blanks use up part of `maxlen`, and names that differ only
// beyond it compare as equal.
std::string TrimmedUpper(const std::string& text, std::size_t maxlen) {
  return UpperCase(Trim(text.substr(0, maxlen)));
}

}  // namespace

// Gives a letter, a dash and three digits, or an empty string for blank text. "Ashcraft" becomes
// "A-261": S gives 2, C is skipped as a repeat across the H, then R gives 6 and F gives 1.
std::string Soundex(const std::string& text) {
  std::string s = Trim(UpperCase(text));
  if (s.empty()) return {};
  // Only the last word is coded, so "Anna Berg" gives the code of BERG, "B-620".
  std::size_t blank = s.find_last_of(' ');
  if (blank != std::string::npos) s = s.substr(blank + 1);
  std::string letters;
  for (char c : s)
    if (c >= 'A' && c <= 'Z') letters += c;

  std::string code;
  // Text without letters still gets a code of full length: "123" yields a blank followed by
  // "-000".
  code += letters.empty() ? ' ' : letters[0];
  code += '-';
  for (std::size_t i = 1; i < letters.size() && code.size() < 5; ++i) {
    char digit = SoundexDigit(letters[i]);
    if (!digit) continue;
    // The first letter counts as a predecessor too, so the F in "Pfister" adds nothing after the
    // P.
    if (SoundexDigit(letters[i - 1]) == digit) continue;
    char before = letters[i - 1];
    // H and W do not separate two letters of the same digit, whereas a vowel between them lets the
    // digit be written again.
    if ((before == 'H' || before == 'W') && i >= 2 && SoundexDigit(letters[i - 2]) == digit)
      continue;
    code += digit;
  }
  code.resize(5, '0');
  return code;
}

std::string FirstWord(const std::string& text) {
  std::string s = Trim(text);
  for (char& c : s)
    if (c == '\t') c = ' ';
  // When there is no blank, find returns npos and the whole text is kept.
  s = s.substr(0, s.find(' '));
  return s.substr(0, static_cast<std::size_t>(kMaxFieldNameLength));
}

bool MakeUniqueName(std::string& name, const TDatafileInfo& df, int maxlen) {
  if (maxlen < 1) maxlen = kMaxFieldNameLength;
  auto len = static_cast<std::size_t>(maxlen);
  std::string wanted = TrimmedUpper(name, len);
  bool taken = false;
  // A field already in the list also matches its own name, so test a name before adding its field.
  for (const auto& field : df.FieldList)
    if (field && TrimmedUpper(field->FName, len) == wanted) {
      taken = true;
      break;
    }
  if (!taken) return true;

  std::string padded = name.substr(0, len);
  padded.resize(len, ' ');
  std::string digits;
  // Collects up to three digits from the right and blanks them out, stopping at a letter. "AGE9"
  // leaves "AGE" and continues with 10; "V1234" gives up only "234" and becomes "V1235".
  for (std::size_t i = len; i-- > 0 && digits.size() < 3;) {
    char c = padded[i];
    if (IsDigit(c)) {
      digits.insert(digits.begin(), c);
      padded[i] = ' ';
    } else if (IsAsciiLetter(c)) {
      break;
    }
  }
  int suffix = (digits.empty() ? 0 : std::stoi(digits)) + 1;
  if (suffix >= 1000) {
    name = "DUMMY1";
    // Still false, since DUMMY1 may be taken as well; the caller's next round tests it.
    return false;
  }
  std::string number = std::to_string(suffix);
  std::string stem = Trim(padded);
  // The stem gives way to the number: with a limit of 4, "AGE9" becomes "AG10".
  if (stem.size() + number.size() > len) stem.resize(len > number.size() ? len - number.size() : 0);
  // Returned trimmed: names are compared trimmed, and blanks must not leak
  // into headers or exported variable names.
  name = Trim(stem) + number;
  return false;
}

std::string ValueToLabel(const std::string& value, const ValueLabelSet* set) {
  if (!set) return {};
  std::string wanted = Trim(value);
  for (const auto& item : set->items) {
    // Entries whose value starts with "*" never match. Otherwise the first match wins, and a value
    // without a label gives an empty string.
    if (!item.value.empty() && item.value[0] == '*') continue;
    if (Trim(item.value) == wanted) return item.label;
  }
  return {};
}

std::string LabelToValue(const std::string& label, const ValueLabelSet* set) {
  if (!set) return {};
  std::string wanted = Trim(label);
  for (const auto& item : set->items) {
    if (!item.value.empty() && item.value[0] == '*') continue;
    // Only the comparison is trimmed; the value is returned as stored.
    if (Trim(item.label) == wanted) return item.value;
  }
  return {};
}

// Drops pairs of double quotes except around text holding a comma or blank: `"b","c d"` becomes
// `b,"c d"`.
std::string RemoveQuotes(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('"', i);
    if (open == std::string::npos) break;
    std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    out.append(text, i, open - i);
    std::string inner = text.substr(open + 1, close - open - 1);
    if (inner.find_first_of(", ") != std::string::npos)
      out += '"' + inner + '"';
    else
      out += inner;
    i = close + 1;
  }
  // Copies the rest unchanged, including a quote that has no partner.
  out.append(text, i, std::string::npos);
  return out;
}

std::string DoubleToSingleQuotes(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '"') c = '\'';
  return out;
}

std::string SingleToDoubleQuotes(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\'') c = '"';
  return out;
}

std::string InsertFieldContents(const std::string& text, const TDatafileInfo& df,
                                const VariableLookup& variableValue) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '@') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '@') {
      out += '@';
      i += 2;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && (IsAsciiLetter(text[end]) || IsDigit(text[end]))) ++end;
    if (end == i + 1) {  // a lone "@" is no reference
      out += '@';
      ++i;
      continue;
    }
    // The name is the longest run of letters and digits, so "@AGE1" never means AGE followed by a
    // 1.
    std::string name = text.substr(i + 1, end - i - 1);
    // A field hides a variable of the same name; a name that is neither disappears from the
    // result.
    if (const TeField* field = df.GetField(name)) {
      out += Trim(field->FFieldText);
    } else if (variableValue) {
      std::string value;
      if (variableValue(df, name, value)) out += Trim(value);
    }
    // Continues after the name in the source text, so an "@" inside an inserted value is not
    // expanded again.
    i = end;
  }
  return out;
}

}  // namespace quendra::core

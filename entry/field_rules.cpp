/*
 * Decides which keys an entry field takes, turns typed text into the form its type keeps, and
 * tests values against ranges, legal lists, value labels and missing values. Nothing is remembered
 * between calls: the functions work from the field and data file passed in, and dates also need
 * the clock. The date and float checks first swap a lone "-" for the missing-value code, then let
 * blank and missing values through before testing the content. Their result text is normalised
 * only once those tests pass. Pick-list lines built here are read back by PickListValue, so both
 * must keep the same separator.
 */
#include "entry/field_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::entry {

using core::TeField;
using core::TDatafileInfo;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The "today" types share the layout of their plain counterparts. A date type that is neither YMD
// nor MDY is handled as day before month.
bool IsYmd(int type) { return type == core::ftDateYMD || type == core::ftTodayYMD; }
bool IsMdy(int type) { return type == core::ftDateMDY || type == core::ftTodayMDY; }

// The caller must have checked that month is 1 to 12, because it indexes the table directly. With
// anyLeap set, 29 February passes whatever the year.
int DaysInMonth(int year, int month, bool anyLeap) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && (anyLeap || core::IsLeapYear(year))) return 29;
  return days[month - 1];
}

// Whole number of a part that passed IsValidInteger; huge values count as invalid.
bool PartToInt(const std::string& part, int& value) {
  std::string s = core::Trim(part);
  if (!core::IsValidInteger(s)) return false;
  // For an empty string s[0] is the terminating null, so i stays 0 and the size test below refuses
  // it. The same test refuses a lone sign.
  bool negative = s[0] == '-';
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    v = v * 10 + (s[i] - '0');
    // Testing after each digit keeps v far from overflow however long the text is: 1000000 still
    // passes, 1000001 does not.
    if (v > 1000000) return false;
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

// Blank text, text that TextToFloat throws on, and infinite or NaN results all give false, so
// callers need no exception handling of their own.
bool ToNumber(const std::string& text, double& value) {
  if (!core::IsValidFloat(text) || core::Trim(text).empty()) return false;
  try {
    value = core::TextToFloat(text);
  } catch (const core::CoreError&) {
    return false;
  }
  return std::isfinite(value);
}

// Value of a legal item or bound for the field's type; false when it has none.
bool ValueOf(const std::string& text, int type, double& value) {
  // A date value of 0 means that the text is no date, which is why dates cannot share the plain
  // number path.
  if (core::IsDateType(type)) {
    value = core::DateTextToValue(core::Trim(text), type);
    return value != 0;
  }
  return ToNumber(text, value);
}

// Types outside this set, ID numbers among them, are compared as text by HandleLegal.
bool ComparesByValue(int type) {
  return type == core::ftInteger || type == core::ftFloat || core::IsDateType(type);
}

std::string DatePatternText(int type) {
  if (IsMdy(type)) return core::GetText(21604);
  if (IsYmd(type)) return core::GetText(21607);
  return core::GetText(21606);
}

}  // namespace

bool AcceptsKey(const TeField& field, const TDatafileInfo& df, char ch) {
  if (ch == kBackspace || ch == kCtrlC || ch == kCtrlV) return true;
  if (ch == kTab || ch == kEnter) return false;
  // This comes before the type switch so that "-" can be typed even in a date or Boolean field,
  // where it stands for the first missing value.
  if (ch == '-' && !FirstMissingValue(field, df).empty()) return true;
  switch (field.Felttype) {
    case core::ftInteger:
    case core::ftIdNum:
      return IsDigit(ch) || ch == '+' || ch == '-';
    case core::ftFloat:
      return IsDigit(ch) || ch == '+' || ch == '-' || ch == ',' || ch == '.';
    case core::ftBoolean:
      return ch == '0' || ch == '1' || ch == 'N' || ch == 'Y' || ch == 'n' || ch == 'y';
    case core::ftDateMDY:
    case core::ftDateDMY:
    case core::ftDateYMD:
    case core::ftTodayMDY:
    case core::ftTodayDMY:
    case core::ftTodayYMD:
      return IsDigit(ch) || ch == '/';
    default:
      return true;
  }
}

bool NeedsAutoComma(const TeField& field, const std::string& textSoFar, char ch) {
  if (field.Felttype != core::ftFloat || field.FNumDecimals == 0) return false;
  if (ch == kBackspace || ch == ',' || ch == '.') return false;
  // The whole part is the field length less the decimals and the mark itself. With length 6 and 2
  // decimals it is 3, so after "123" the next digit needs the comma first. A sign counts as one of
  // these characters, and a mark already typed turns the rule off.
  int whole = static_cast<int>(field.FLength) - static_cast<int>(field.FNumDecimals) - 1;
  return static_cast<int>(textSoFar.size()) == whole &&
         textSoFar.find_first_of(",.") == std::string::npos;
}

std::string NormaliseBoolean(const std::string& text) {
  if (text.empty()) return {};
  // Only the first character counts, so "yes" also gives "Y".
  switch (text[0]) {
    case 'y': case 'Y': case '1': return "Y";
    case 'n': case 'N': case '0': return "N";
    default: return {};
  }
}

std::string FirstMissingValue(const TeField& field, const TDatafileInfo& df) {
  // Only the first slot of each list is looked at, whereas HasMissingValues and IsMissingValue go
  // through all the slots.
  if (!field.FMissingValues[0].empty()) return field.FMissingValues[0];
  return df.GlobalMissing[0];
}

bool HasMissingValues(const TeField& field, const TDatafileInfo& df) {
  for (const auto& m : field.FMissingValues)
    if (!m.empty()) return true;
  for (const auto& m : df.GlobalMissing)
    if (!m.empty()) return true;
  return false;
}

bool IsMissingValue(const std::string& text, const TeField& field, const TDatafileInfo& df) {
  // The match is exact, without trimming. Unused slots are empty and must be skipped, or an empty
  // text would count as a missing value.
  for (const auto& m : field.FMissingValues)
    if (!m.empty() && m == text) return true;
  for (const auto& m : df.GlobalMissing)
    if (!m.empty() && m == text) return true;
  return false;
}

std::string SubstituteMissing(const std::string& text, const TeField& field, const TDatafileInfo& df) {
  if (text != "-") return text;
  std::string missing = FirstMissingValue(field, df);
  if (missing.empty()) return text;
  // A code too long for the field becomes empty text, which the checks then accept as a blank
  // entry.
  return missing.size() > field.FLength ? std::string() : missing;
}

// Works in three steps: split the text into parts by layout, fill in what was left out from
// today's date, then validate and write the date out again in the field's format.
CheckResult HandleDates(const std::string& input, const TeField& field, const TDatafileInfo& df) {
  CheckResult r;
  std::string text = SubstituteMissing(input, field, df);
  r.text = text;
  if (core::Trim(text).empty() || IsMissingValue(text, field, df)) return r;

  const int type = field.Felttype;
  const core::DateTime now = core::Now();
  std::string first, second, year;  // mdy/dmy: first, second part; ymd: month, day
  bool onlyFirst = false;
  bool ok = true;
  std::size_t slash = text.find('/');
  if (IsYmd(type)) {
    std::string t = core::Trim(text);
    if (slash != std::string::npos) {
      // Two slashes give year, month and day; one gives month and day. "2024/3/5" splits into
      // 2024, 3 and 5, while "3/5" leaves the year empty so that the current one is used.
      std::size_t slash2 = t.find('/', t.find('/') + 1);
      std::size_t s1 = t.find('/');
      if (slash2 != std::string::npos) {
        year = t.substr(0, s1);
        first = t.substr(s1 + 1, slash2 - s1 - 1);
        second = t.substr(slash2 + 1);
      } else {
        first = t.substr(0, s1);
        second = t.substr(s1 + 1);
      }
    } else if (t.size() == 1 || t.size() == 2) {
      // Without slashes the length decides the layout: one or two digits are a day, "0305" is 5
      // March, and "240305" or "20240305" put the year in front. Other lengths are refused.
      second = t;
      onlyFirst = true;
    } else if (t.size() == 4) {
      first = t.substr(0, 2), second = t.substr(2, 2);
    } else if (t.size() == 6) {
      year = t.substr(0, 2), first = t.substr(2, 2), second = t.substr(4, 2);
    } else if (t.size() == 8) {
      year = t.substr(0, 4), first = t.substr(4, 2), second = t.substr(6, 2);
    } else {
      ok = false;
    }
  } else {
    if (slash != std::string::npos) {
      first = text.substr(0, slash);
      std::size_t slash2 = text.find('/', slash + 1);
      if (slash2 != std::string::npos) {
        second = text.substr(slash + 1, slash2 - slash - 1);
        year = text.substr(slash2 + 1);
      } else {
        second = text.substr(slash + 1);
      }
    } else {
      // Padding to eight characters lets the three substr calls work on short input. "0503" leaves
      // a blank year, and "050324" gives the year part "24" followed by two spaces, which
      // PartToInt trims.
      std::string padded = text.substr(0, std::min<std::size_t>(text.size(), 8));
      padded.resize(8, ' ');
      first = padded.substr(0, 2), second = padded.substr(2, 2), year = padded.substr(4, 4);
    }
    // Both "5" and "5/" end up here as a day on its own.
    onlyFirst = core::Trim(second).empty() && !core::Trim(first).empty();
  }

  // The current year stays in y unless a year was typed, so a short date falls in this year.
  int y = now.year, m = 0, d = 0;
  if (ok) {
    if (IsYmd(type)) {
      // first = month, second = day
      if (onlyFirst) {
        m = now.month;
        ok = PartToInt(second, d);
      } else {
        ok = PartToInt(first, m) && PartToInt(second, d);
      }
    } else if (onlyFirst) {
      // A lone number is the day of this month.
      m = now.month;
      ok = PartToInt(first, d);
    } else if (IsMdy(type)) {
      ok = PartToInt(first, m) && PartToInt(second, d);
    } else {
      ok = PartToInt(first, d) && PartToInt(second, m);
    }
  }
  bool yearGiven = !core::Trim(year).empty();
  if (ok && yearGiven) ok = PartToInt(year, y) && y >= 0;
  if (ok && yearGiven) {
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. Years from 100 upwards are
    // kept as typed.
    if (y <= 49) y += 2000;
    else if (y <= 99) y += 1900;
  }
  // The month must be tested before the day, since DaysInMonth uses it as a table index.
  if (ok) ok = m >= 1 && m <= 12;
  // A field of at most 5 characters has no room for a year, so 29 February is allowed there in any
  // year.
  if (ok) ok = d >= 1 && d <= DaysInMonth(y, m, field.FLength <= 5);
  if (!ok) {
    r.accepted = false;
    r.message = "Illegal date entered.\r\rPlease enter dates in this field as " + DatePatternText(type);
    return r;
  }
  std::string ys = std::to_string(y);
  while (ys.size() < 4) ys.insert(ys.begin(), '0');
  if (IsYmd(type)) {
    r.text = ys + "/" + core::TwoDigits(m) + "/" + core::TwoDigits(d);
  } else {
    r.text = IsMdy(type) ? core::TwoDigits(m) + "/" + core::TwoDigits(d)
                         : core::TwoDigits(d) + "/" + core::TwoDigits(m);
    // For the day and month layouts the length decides how much of the year is written: 8 gives
    // "05/03/24", 10 or more gives "05/03/2024", and other lengths leave it out.
    if (field.FLength == 8) r.text += "/" + ys.substr(ys.size() - 2);
    else if (field.FLength >= 10) r.text += "/" + ys;
  }
  return r;
}

// Accepted text is handed back exactly as typed; signs, spaces and leading zeros are not
// normalised.
CheckResult HandleInteger(const std::string& text) {
  CheckResult r;
  r.text = text;
  if (core::Trim(text).empty() || core::IsValidInteger(text)) return r;
  r.accepted = false;
  r.message = core::Format(core::GetText(21610), {text});
  return r;
}

CheckResult HandleFloat(const std::string& input, const TeField& field, const TDatafileInfo& df) {
  CheckResult r;
  std::string text = SubstituteMissing(input, field, df);
  // Text longer than the field is emptied and so passes as blank. The missing-value test that
  // follows must run before the number tests, because a missing code need not be a number.
  if (text.size() > field.FLength) text.clear();
  r.text = text;
  if (core::Trim(text).empty() || IsMissingValue(text, field, df)) return r;
  // The lambda changes r in place and returns a copy, so a refused result still carries the typed
  // text.
  auto fail = [&r](int number) {
    r.accepted = false;
    r.message = core::GetText(number);
    return r;
  };
  // At most one comma or point may occur, so grouped digits such as "1.234,5" are refused with a
  // message of their own.
  if (std::count_if(text.begin(), text.end(), [](char c) { return c == ',' || c == '.'; }) > 1)
    return fail(21612);
  // This character filter also keeps out exponent forms such as "1e5", whatever the conversion
  // would make of them.
  for (char c : core::Trim(text))
    if (!IsDigit(c) && c != '+' && c != '-' && c != ',' && c != '.') return fail(21614);
  double value = 0;
  if (!ToNumber(text, value)) return fail(21614);
  if (field.FNumDecimals > 0) {
    // With length 6 and 2 decimals there are 3 whole digits and the limit is 999. 999.5 passes
    // because only its truncated part, 999, is compared; 1000 is refused.
    int wholeDigits = static_cast<int>(field.FLength) - static_cast<int>(field.FNumDecimals) - 1;
    double limit = std::pow(10.0, wholeDigits) - 1;
    if (std::fabs(std::trunc(value)) > limit) return fail(21616);
  }
  char buf[64];
  // Rounds to the field's decimals and pads to its length; the padding is then trimmed off. With 2
  // decimals, 1.5 becomes "1.50". The C locale decides which decimal mark is printed.
  std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(field.FLength),
                static_cast<int>(field.FNumDecimals), value);
  r.text = core::Trim(buf);
  return r;
}

std::string HandleSoundex(const std::string& text, const TeField& field, const TDatafileInfo& df) {
  // "-" has to be caught before it is coded as a word. When there is no missing value,
  // SubstituteMissing returns the "-" itself and that is kept.
  std::string result = text == "-" ? SubstituteMissing(text, field, df) : core::Soundex(text);
  if (result.size() > field.FLength) result.clear();
  return result;
}

bool HandleLegal(const std::string& text, const TeField& field) {
  std::string legal;
  for (char c : field.FLegal)
    if (c != '"') legal += c;
  std::vector<std::string> items;
  std::size_t start = 0;
  // The "<=" lets the loop run once more after a trailing comma, which gives an empty last item;
  // an empty list likewise gives one empty item.
  while (start <= legal.size()) {
    std::size_t comma = legal.find(',', start);
    if (comma == std::string::npos) comma = legal.size();
    items.push_back(core::Trim(legal.substr(start, comma - start)));
    start = comma + 1;
  }
  // When a range is defined, the first item is the range text itself. Its bounds are read from
  // FMin and FMax, so it must not stay in the list as a value.
  if (field.FRangeDefined && !items.empty()) items.erase(items.begin());

  const int type = field.Felttype;
  std::string value = core::Trim(text);
  if (ComparesByValue(type)) {
    double v = 0;
    if (!ValueOf(value, type, v)) return true;
    if (field.FRangeDefined) {
      double bound = 0;
      bool inRange = true;
      // An empty bound leaves that side open. A bound that cannot be read as a value makes the
      // range test fail, and the list below then decides.
      if (!core::Trim(field.FMin).empty()) inRange = ValueOf(field.FMin, type, bound) && v >= bound;
      if (inRange && !core::Trim(field.FMax).empty())
        inRange = ValueOf(field.FMax, type, bound) && v <= bound;
      // A value outside the range is not refused yet. With bounds 1 and 5 and a further item 9,
      // the value 9 passes through the list while 7 matches nothing.
      if (inRange) return true;
    }
    for (const auto& item : items) {
      double iv = 0;
      // Comparing values instead of text lets a float typed as "1.0" match the item "1".
      if (ValueOf(item, type, iv) && iv == v) return true;
    }
    return false;
  }
  if (field.FRangeDefined) {
    std::string lo = core::Trim(field.FMin), hi = core::Trim(field.FMax);
    // Text is compared character by character, so "2" lies between "10" and "20".
    if ((lo.empty() || value >= lo) && (hi.empty() || value <= hi)) return true;
  }
  return std::find(items.begin(), items.end(), value) != items.end();
}

bool HandleCommentLegal(const std::string& text, const TeField& field) {
  if (!field.FValueLabelRec) return false;
  std::string value = core::Trim(text);
  // Entries whose value starts with "*" are not accepted as codes, and PickListItems leaves them
  // out too. The comparison is by text even in numeric fields, so "01" does not match the code
  // "1".
  for (const auto& item : field.FValueLabelRec->items)
    if (!item.value.empty() && item.value[0] != '*' && core::Trim(item.value) == value) return true;
  return false;
}

CheckResult CheckLegalValues(const std::string& input, const TeField& field, const TDatafileInfo& df) {
  CheckResult r;
  const bool hasLegal = !field.FLegal.empty();
  const bool hasLabels = field.FValueLabelRec != nullptr;
  std::string text = input;
  const int type = field.Felttype;
  // In Boolean, ID number and "today" fields a "-" is not replaced here, and a missing code gets
  // no exemption from the legal check.
  const bool missingApplies = type != core::ftBoolean && type != core::ftIdNum && !core::IsTodayType(type);
  if (missingApplies && HasMissingValues(field, df)) text = SubstituteMissing(text, field, df);
  r.text = text;
  if ((!hasLegal && !hasLabels) || core::Trim(text).empty()) return r;
  if (missingApplies && IsMissingValue(text, field, df)) return r;
  // Passing either check is enough: a value absent from the legal list is still accepted when it
  // is a value label code.
  bool legalOk = hasLegal && HandleLegal(text, field);
  bool commentOk = hasLabels && HandleCommentLegal(text, field);
  if (legalOk || commentOk) return r;
  r.accepted = false;
  r.message = core::GetText(21644) + "\r\r";
  if (hasLegal) {
    std::string shown = core::RemoveQuotes(field.FLegal);
    // Lists over 50 characters are cut to 47 plus three dots, so the shown text is at most 50
    // long.
    if (shown.size() > 50) shown = shown.substr(0, 47) + "...";
    r.message += core::Format(core::GetText(21646), {shown});
    if (hasLabels) r.message += "\r" + core::GetText(21648);
  } else {
    r.message += core::GetText(21640);
  }
  return r;
}

std::string TypeHint(const TeField& field) {
  int number = 0;
  switch (field.Felttype) {
    case core::ftInteger: number = 21618; break;
    case core::ftText: number = 21622; break;
    case core::ftDateMDY: case core::ftTodayMDY: number = 21630; break;
    case core::ftUpperText: number = 21624; break;
    case core::ftBoolean: number = 21628; break;
    case core::ftFloat: number = 21620; break;
    case core::ftDateDMY: case core::ftTodayDMY: number = 21632; break;
    case core::ftIdNum: number = 21626; break;
    case core::ftSoundex: number = 21634; break;
    case core::ftCrypt: number = 21635; break;
    case core::ftDateYMD: case core::ftTodayYMD: number = 21633; break;
    default: return {};
  }
  std::string hint = core::GetText(number);
  auto cut = [&hint]() {
    // Keeps the hint up to the colon and the one character after it, so "Text: abc" becomes "Text:
    // ". The size test stops resize from lengthening the hint with null characters when the colon
    // comes last.
    std::size_t colon = hint.find(':');
    if (colon != std::string::npos && colon + 2 <= hint.size()) hint.resize(colon + 2);
  };
  // When a field has both a legal list and value labels, the hint shows the legal list.
  if (!field.FLegal.empty()) {
    cut();
    hint += field.FLegal + " " + core::GetText(21636);
  } else if (field.FValueLabelRec) {
    cut();
    hint += " " + core::GetText(21640);
  }
  return hint;
}

std::vector<std::string> SplitCommaText(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  for (char c : text) {
    // The quotes stay in the item, so "a,b",c gives "a,b" with its quotes and then c. After a
    // quote that is not closed, the rest of the text is one item.
    if (c == '"') {
      quoted = !quoted;
      item += c;
    } else if (c == ',' && !quoted) {
      items.push_back(core::Trim(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // The last item has no comma after it and is added here, so even an empty text gives one empty
  // item.
  items.push_back(core::Trim(item));
  return items;
}

std::vector<std::string> PickListItems(const TeField& field) {
  std::vector<std::string> list;
  if (!field.FLegal.empty()) {
    auto items = SplitCommaText(field.FLegal);
    // The range text at the front is no value that can be picked.
    if (field.FRangeDefined && !items.empty()) items.erase(items.begin());
    for (auto& item : items) {
      std::string plain;
      for (char c : item)
        if (c != '"') plain += c;
      if (!plain.empty()) list.push_back(plain);
    }
  }
  // The width must be known over all labels and missing codes before the first line is built, or
  // the codes would not line up.
  std::size_t width = 0;
  if (field.FValueLabelRec)
    for (const auto& item : field.FValueLabelRec->items)
      if (!item.value.empty() && item.value[0] != '*') width = std::max(width, item.value.size());
  std::vector<std::string> missing;
  for (const auto& m : field.FMissingValues) {
    // Stops at the first empty slot, so codes behind a gap are not listed. The file's own missing
    // values are not added either.
    if (m.empty()) break;
    missing.push_back(m);
    width = std::max(width, m.size());
  }
  // With codes "1" and "10" the width is 2, so "1" gets one space after it; PickListValue trims it
  // off again.
  auto aligned = [width](std::string code) {
    if (code.size() < width) code.append(width - code.size(), ' ');
    return code;
  };
  if (field.FValueLabelRec)
    for (const auto& item : field.FValueLabelRec->items)
      if (!item.value.empty() && item.value[0] != '*')
        list.push_back(aligned(item.value) + "  -  " + item.label);
  for (const auto& m : missing) list.push_back(aligned(m) + "  -  " + core::GetText(20838));
  return list;
}

std::string PickListValue(const std::string& item) {
  // The five-character separator must match the one PickListItems writes. Plain legal items have
  // none and are returned whole, apart from trimming.
  std::size_t sep = item.find("  -  ");
  return core::Trim(sep == std::string::npos ? item : item.substr(0, sep));
}

}  // namespace quendra::entry

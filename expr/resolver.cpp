/*
 * Turns names met while parsing into value nodes: date, text and range functions, counting
 * functions, special names, fields, variables and library functions. DataFileResolver tries them
 * in that order, and the first source that knows a name ends the search. Field and variable values
 * pass through ClassifySnapshot, which judges the stored text, and SnapshotNode, which counts the
 * reference and builds a literal or throws. The date functions read their parameters when
 * evaluated, whereas COUNTMISSING and SUM read fields and counters during resolution, so their
 * results are fixed once the tree exists. The last key press is process-wide state that
 * SetKeyPressResult must set before RESULTVALUE or RESULTLETTER is resolved.
 */
#include "expr/resolver.h"

#include <cmath>

#include "core/clock.h"
#include "core/error.h"
#include "core/rec/field.h"
#include "core/values/values.h"
#include "expr/builtin_functions.h"
#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/literals.h"
#include "expr/missing.h"

namespace quendra::expr {
namespace {

// Holds at most ten characters; gKeyResult is stored unchecked, so whoever indexes gKeys with it
// must test the range first.
std::string gKeys;
int gKeyResult = 0;

// Day numbers of 1 January 1 and 31 December 9999.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

// The upper bound is kLastDay + 1, exclusive, so that a time of day on the last date passes:
// 2958465.75 is accepted and 2958466 is not. The test is written as a negated "in range" so that
// NaN, for which every comparison is false, is rejected too.
double CheckedDay(double day) {
  if (!(day >= kFirstDay && day < kLastDay + 1)) ThrowArithmetic("Invalid date value");
  return day;
}

// Blank: nothing but spaces and control characters (what Trim removes).
bool Blank(std::string_view text) {
  // Through the unsigned cast, bytes above 127 count as visible text; as a signed char they would
  // be negative and look like control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) return false;
  return true;
}

// Spaces around the number are dropped for the conversion, but the error message quotes the text
// untrimmed. The conversion's CoreError is replaced here so that callers get an expression error.
double NumberOf(const std::string& text) {
  try {
    return core::TextToFloat(core::Trim(text));
  } catch (const core::CoreError&) {
    ThrowPlain("%s is not a numeric value", {text});
  }
}

bool IsDateCode(int type) {
  switch (type) {
    case core::ftDateMDY:
    case core::ftDateDMY:
    case core::ftDateYMD:
    case core::ftTodayMDY:
    case core::ftTodayDMY:
    case core::ftTodayYMD:
      return true;
    default:
      return false;
  }
}

bool IsTextCode(int type) {
  return type == core::ftText || type == core::ftUpperText || type == core::ftSoundex ||
         type == core::ftCrypt;
}

// "A-B" with the minus neither first nor last: the two field names of a range.
bool SplitRange(const std::string& text, std::string& first, std::string& last) {
  // Searching from position 1 keeps a negative number such as "-5" from being taken as a range.
  // "V1-V5" gives "V1" and "V5"; "V1-" is refused because its minus is the last character.
  auto inner = text.find('-', 1);
  if (text.size() < 3 || inner == std::string::npos || inner >= text.size() - 1) return false;
  auto at = text.find('-');
  first = text.substr(0, at);
  last = text.substr(at + 1);
  return true;
}

// ---- functions whose value is worked out while the tree is built ----

class TCountedFunction : public TFunction {
 public:
  // The total is handed in ready-made, so evaluating the node again gives the same number even if
  // the fields have changed since. The parameters are kept only as part of the node.
  TCountedFunction(std::string name, ParamsPtr params, ValueType type, double value)
      : TFunction(std::move(name), std::move(params)), type_(type), value_(value) {}
  bool ParamsValid() const override { return ParamCount() >= 1; }
  ValueType ExprType() const override { return type_; }
  double AsFloat() const override { return value_; }
  int AsInteger() const override {
    // Only an Integer result is cut down to int directly; a Float result takes the base class
    // route.
    return type_ == ValueType::Integer ? static_cast<int>(value_) : TExpression::AsInteger();
  }

 private:
  ValueType type_;
  double value_;
};

// ---- date, text and range functions ----

enum class Named {
  Date,
  Year,
  Month,
  Day,
  WeekNum,
  DayOfWeek,
  IsBlank,
  Soundex,
  Time2Num,
  Num2Time,
  Range
};

class TNamedFunction : public TFunction {
 public:
  TNamedFunction(std::string name, ParamsPtr params, Named kind)
      : TFunction(std::move(name), std::move(params)), kind_(kind) {}

  // The parameter count and type are fixed by the kind: three integers for DATE, three numbers for
  // RANGE, one text for ISBLANK and SOUNDEX, one number for the rest. The As... methods index
  // Param without a check of their own and rely on this.
  bool ParamsValid() const override {
    switch (kind_) {
      case Named::Date:
        return ParamsReadableAs(3, ValueType::Integer);
      case Named::Range:
        return ParamsReadableAs(3, ValueType::Float);
      case Named::IsBlank:
      case Named::Soundex:
        return ParamsReadableAs(1, ValueType::String);
      default:
        return ParamsReadableAs(1, ValueType::Float);
    }
  }

  ValueType ExprType() const override {
    // Each type here must have its matching As... override below that handles the same kind; a new
    // kind needs both, as well as an entry in NamedFunctions.
    switch (kind_) {
      case Named::Date:
      case Named::Time2Num:
      case Named::Num2Time:
        return ValueType::Float;
      case Named::IsBlank:
      case Named::Range:
        return ValueType::Boolean;
      case Named::Soundex:
        return ValueType::String;
      default:
        return ValueType::Integer;
    }
  }

  std::string AsString() const override {
    if (kind_ == Named::Soundex) return core::Soundex(Param(0).AsString());
    return TExpression::AsString();
  }

  double AsFloat() const override {
    switch (kind_) {
      case Named::Date: {
        int d = Param(0).AsInteger(), m = Param(1).AsInteger(), y = Param(2).AsInteger();
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The order matters: the month is tested before kDays[m - 1] is read, which keeps the
        // index within the table. February gains a day in leap years, so 29-2-2024 passes and
        // 29-2-2023 throws.
        if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 ||
            d > kDays[m - 1] + (m == 2 && core::IsLeapYear(y) ? 1 : 0))
          ThrowArithmetic(kInvalidDate);
        return core::EncodeDate(y, m, d);
      }
      case Named::Time2Num: {
        // The digits after the point are minutes, not a decimal fraction of an hour: 13.30 gives
        // (13 * 60 + 30) / 1440 = 0.5625 of a day.
        double t = Param(0).AsFloat();
        double whole = std::trunc(t);
        return (whole * 60 + (t - whole) * 100) / 1440;
      }
      case Named::Num2Time: {
        // The reverse of TIME2NUM, using only the fraction of the day number: 0.5625 * 1440 = 810
        // minutes, which is 13 hours and 30 minutes, returned as 13.30. The rounding works on
        // whole minutes, the second decimal of the result.
        double x = Param(0).AsFloat();
        double minutes = (x - std::trunc(x)) * 1440;
        double hours = std::trunc(minutes / 60);
        double r = std::nearbyint((hours + (minutes - hours * 60) / 100) * 100) / 100;
        if (r - std::trunc(r) > 0.59) r = std::trunc(r + 1);
        return r;
      }
      default:
        return TExpression::AsFloat();
    }
  }

  int AsInteger() const override {
    int year = 0, month = 0, day = 0;
    switch (kind_) {
      case Named::Year:
      case Named::Month:
      case Named::Day:
        core::DecodeDate(CheckedDay(Param(0).AsFloat()), year, month, day);
        return kind_ == Named::Year ? year : kind_ == Named::Month ? month : day;
      case Named::WeekNum:
        return core::WeekNumber(CheckedDay(Param(0).AsFloat()));
      case Named::DayOfWeek:
        return core::DayOfWeekISO(CheckedDay(Param(0).AsFloat()));
      default:
        return TExpression::AsInteger();
    }
  }

  bool AsBoolean() const override {
    switch (kind_) {
      case Named::IsBlank: {
        std::string scratch;
        return Blank(Param(0).StringView(scratch));
      }
      case Named::Range: {
        double x = Param(0).AsFloat();
        // Both bounds are included, so RANGE(5, 1, 5) is true. With the lower bound above the
        // upper one the result is false for every value.
        return Param(1).AsFloat() <= x && x <= Param(2).AsFloat();
      }
      default:
        return TExpression::AsBoolean();
    }
  }

 private:
  Named kind_;
};

// Shared by ResolveSpecial and KindOfName, so a name added here is known to both. Keys are upper
// case because names arrive that way and the lookup is exact.
const std::unordered_map<std::string, Named>& NamedFunctions() {
  static const std::unordered_map<std::string, Named> kNamed = {
      {"DATE", Named::Date},         {"YEAR", Named::Year},       {"MONTH", Named::Month},
      {"DAY", Named::Day},           {"WEEKNUM", Named::WeekNum}, {"DAYOFWEEK", Named::DayOfWeek},
      {"ISBLANK", Named::IsBlank},   {"SOUNDEX", Named::Soundex}, {"TIME2NUM", Named::Time2Num},
      {"NUM2TIME", Named::Num2Time}, {"RANGE", Named::Range}};
  return kNamed;
}

// The result points into the caller's characters and must not outlive them.
std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// NumberOf without the exception: false when the text is not a number.
bool NumberOfText(std::string_view text, double& value) {
  // On failure `value` keeps what it held before, since the assignment is never reached.
  try {
    value = core::TextToFloat(std::string(text));
    return true;
  } catch (const core::CoreError&) {
    return false;
  }
}

}  // namespace

// The clock is read once, so the date and the time belong to the same moment even around midnight.
// At 18:00:00 the fraction is 64800 / 86400 = 0.75.
double NowAsDay() {
  core::DateTime now = core::Now();
  return core::EncodeDate(now.year, now.month, now.day) +
         (now.hour * 3600.0 + now.minute * 60.0 + now.second) / 86400.0;
}

void SetKeyPressResult(const std::string& keys, int result) {
  gKeys = keys.substr(0, 10);
  gKeyResult = result;
}
const std::string& KeyPressKeys() {
  return gKeys;
}
int KeyPressResult() {
  return gKeyResult;
}

// The blank test comes before the look at the type, so an empty question is Missing, not NoValue.
// Failures to read a number are returned as kinds rather than thrown, leaving the throwing to
// SnapshotNode. The returned text is a view, so the classified text must stay alive and unchanged
// while the snapshot is used.
Snapshot ClassifySnapshot(int type, int length, int decimals, std::string_view text) {
  Snapshot s;
  if (Blank(text)) return s;  // Missing
  if (IsTextCode(type)) {
    s.kind = SnapshotKind::String;  // as it stands
    s.text = text;
    return s;
  }
  std::string_view v = TrimmedView(text);
  auto notNumeric = [&]() {
    s.kind = SnapshotKind::NotNumeric;
    s.text = v;
    return s;
  };
  switch (type) {
    case core::ftInteger:
    case core::ftIdNum:
      if (ParseIntegerText(v, s.integer)) {
        s.kind = SnapshotKind::Integer;
        return s;
      }
      // Longer numbers than 32 bits hold keep their value as a Float.
      if (!NumberOfText(v, s.number)) return notNumeric();
      s.kind = SnapshotKind::Float;
      return s;
    case core::ftBoolean:
      s.kind = SnapshotKind::Boolean;
      // Any other text that is not blank, such as "N" or "1", reads as false instead of failing.
      s.boolean = v == "Y" || v == "y";
      return s;
    case core::ftFloat:
      if (!NumberOfText(v, s.number)) return notNumeric();
      // A number field without decimals and at most nine wide is treated as an Integer, since nine
      // digits (999999999) fit in 32 bits. A wider field stays Float.
      if (decimals == 0 && length <= 9) {
        try {
          s.integer = RoundToInt(s.number);
        } catch (const EExpression&) {
          s.kind = SnapshotKind::TooLarge;
          return s;
        }
        s.kind = SnapshotKind::Integer;
        return s;
      }
      s.kind = SnapshotKind::Float;
      return s;
    default:
      if (IsDateCode(type)) {
        s.kind = SnapshotKind::Date;
        s.number = core::DateTextToValue(std::string(v), type);
        return s;
      }
      s.kind = SnapshotKind::NoValue;
      return s;
  }
}

// RefCount goes up before the switch, so values that yield no node or throw are counted as well;
// MissingRefCount goes up only for blank ones.
IValue SnapshotNode(const Snapshot& snapshot) {
  MissingCounters& counters = Missing();
  ++counters.RefCount;
  switch (snapshot.kind) {
    case SnapshotKind::Missing:
      ++counters.MissingRefCount;
      return std::make_unique<TMissingLiteral>();
    case SnapshotKind::String:
      return std::make_unique<TStringLiteral>(std::string(snapshot.text));
    case SnapshotKind::Integer:
      return std::make_unique<TIntegerLiteral>(snapshot.integer);
    case SnapshotKind::Float:
      return std::make_unique<TFloatLiteral>(snapshot.number);
    case SnapshotKind::Boolean:
      return std::make_unique<TBooleanLiteral>(snapshot.boolean);
    case SnapshotKind::Date:
      return std::make_unique<TDateLiteral>(snapshot.number);
    case SnapshotKind::NoValue:
      return nullptr;
    case SnapshotKind::NotNumeric:
      ThrowPlain("%s is not a numeric value", {std::string(snapshot.text)});
    case SnapshotKind::TooLarge:
      ThrowArithmetic(kIntegerOverflow);
  }
  return nullptr;
}

IValue ValueSnapshot(int type, int length, int decimals, const std::string& text) {
  return SnapshotNode(ClassifySnapshot(type, length, decimals, text));
}

// The map is filled once and stores list positions, which is why the field list must stay as it
// is. Names are trimmed and upper-cased to match the form Resolve receives. Without a data file
// the map stays empty and FieldNumber gives -1.
DataFileResolver::DataFileResolver(const core::TDatafileInfo* datafile,
                                   const VariableSource* variables,
                                   const TQenExternalUDFList* library)
    : datafile_(datafile), variables_(variables), library_(library) {
  if (!datafile_) return;
  for (std::size_t i = 0; i < datafile_->FieldList.size(); ++i) {
    std::string key = core::UpperCase(core::Trim(datafile_->FieldList[i]->FName));
    fieldNumbers_.emplace(std::move(key), static_cast<int>(i));  // the first of a name wins
  }
}

// The name is tried as given first, which avoids making a normalised copy for names already in
// upper case. The second lookup serves names such as " v1 ", which can come from the range texts
// of COUNTMISSING and SUM.
int DataFileResolver::FieldNumber(const std::string& name) const {
  auto it = fieldNumbers_.find(name);
  if (it != fieldNumbers_.end()) return it->second;
  std::string key = core::UpperCase(core::Trim(name));
  it = fieldNumbers_.find(key);
  return it == fieldNumbers_.end() ? -1 : it->second;
}

IValue DataFileResolver::Resolve(const std::string& name, ParamsPtr& params) {
  // Special names come first, so a field called SUM or TODAY cannot be reached by its name.
  if (IValue special = ResolveSpecial(name, params)) return special;

  if (datafile_) {
    int n = FieldNumber(name);
    if (n >= 0) {
      const core::TeField& f = *datafile_->FieldList[static_cast<std::size_t>(n)];
      // The snapshot is returned even when it is null: a field of a type without a value ends the
      // search, and no variable or library function of that name is tried.
      return ValueSnapshot(f.Felttype, f.FLength, f.FNumDecimals, f.FFieldText);
    }
  }
  VariableValue var;
  if (variables_ && variables_->FindVariable(name, var))
    return ValueSnapshot(var.type, var.length, var.decimals, var.text);
  if (library_) {
    if (const ExternalFunction* f = library_->Find(name))
      return MakeExternalCall(*f, name, std::move(params));
  }
  return nullptr;
}

// Must stay in step with ResolveSpecial and Resolve, or a compiled expression would treat a name
// differently from a parsed one. The special names are therefore tested before the fields, with
// the same data file conditions.
DataFileResolver::NameKind DataFileResolver::KindOfName(const std::string& name) const {
  // In the order Resolve tries them.
  if (NamedFunctions().count(name) || name == "MISSING" || name == "_M") return NameKind::Function;
  if (name == "TODAY") return NameKind::Today;
  if (name == "NOW") return NameKind::Now;
  if (datafile_ && (name == "RECORDNUMBER" || name == "RECNUMBER")) return NameKind::RecordNumber;
  if (datafile_ && name == "RECORDCOUNT") return NameKind::RecordCount;
  if (name == "COUNTMISSING" || name == "SUM" || name == "RESULTVALUE" || name == "RESULTLETTER")
    return NameKind::Volatile;
  if (datafile_ && FieldNumber(name) >= 0) return NameKind::Field;
  return NameKind::Volatile;
}

// Kinds without a special value give 0, as do the record kinds when there is no data file.
double DataFileResolver::SpecialValue(NameKind kind) const {
  switch (kind) {
    case NameKind::RecordNumber:
      return datafile_ ? datafile_->CurRecord : 0;
    case NameKind::RecordCount:
      return datafile_ ? datafile_->NumRecords : 0;
    case NameKind::Today:
      return core::Today();
    case NameKind::Now:
      return NowAsDay();
    default:
      return 0;
  }
}

// Returns null without having touched `params`, so Resolve can still pass them to a library
// function.
IValue DataFileResolver::ResolveSpecial(const std::string& name, ParamsPtr& params) {
  const auto& kNamed = NamedFunctions();
  if (auto it = kNamed.find(name); it != kNamed.end())
    return std::make_unique<TNamedFunction>(name, std::move(params), it->second);

  if (name == "COUNTMISSING" || name == "SUM") {
    bool sum = name == "SUM";
    MissingCounters& counters = Missing();
    double total = 0;
    // A parameter whose text looks like "V1-V3" stands for all fields between those two in list
    // order. If the three number fields hold 2, blank and 3, SUM gives 5 and COUNTMISSING gives 1.
    // Both raise RefCount by 3, but only SUM raises MissingRefCount, by 1.
    for (int i = 0; params && i < params->Count(); ++i) {
      const TExpression& p = (*params)[i];
      std::string text = p.AsString();
      std::string first, last;
      if (SplitRange(text, first, last)) {
        int a = datafile_ ? FieldNumber(first) : -1;
        int b = datafile_ ? FieldNumber(last) : -1;
        // A range with an unknown field name, or with its ends in reverse order, adds nothing and
        // raises no error.
        if (a < 0 || b < 0 || a > b) continue;
        for (int k = a; k <= b; ++k) {
          const core::TeField& f = *datafile_->FieldList[static_cast<std::size_t>(k)];
          if (!sum) {
            if (f.Felttype == core::ftQuestion) continue;
            ++counters.RefCount;
            if (Blank(f.FFieldText)) total += 1;
            continue;
          }
          int t = f.Felttype;
          bool number = t == core::ftInteger || t == core::ftFloat || t == core::ftIdNum;
          // SUM passes over text fields and other types without a numeric reading before counting
          // them, so they leave the counters alone.
          if (!number && !IsDateCode(t) && t != core::ftBoolean) continue;
          ++counters.RefCount;
          if (Blank(f.FFieldText)) {
            ++counters.MissingRefCount;
          } else if (number) {
            total += NumberOf(f.FFieldText);
          } else if (t == core::ftBoolean) {
            total += core::Trim(f.FFieldText) == "Y" ? 1 : 0;
          } else {
            total += core::DateTextToValue(core::Trim(f.FFieldText), t);
          }
        }
      } else if (sum) {
        // Outside a range, a parameter that cannot be read as a number is left out of the sum
        // silently.
        if (p.CanReadAs(ValueType::Float)) total += p.AsFloat();
      } else if (Blank(text)) {
        total += 1;
        --counters.MissingRefCount;  // counted when the name was resolved
      }
    }
    // The parameters are moved only now, because the loop above still reads them.
    return std::make_unique<TCountedFunction>(name, std::move(params),
                                              sum ? ValueType::Float : ValueType::Integer, total);
  }

  // Names without parameters.
  auto noParams = [&]() {
    // Called before each node is built, so a parameter list on one of these names raises error
    // 23056 instead of being ignored.
    if (params) ThrowText(23056, {name});
  };
  if (name == "MISSING" || name == "_M") {
    noParams();
    return std::make_unique<TStringLiteral>(std::string());
  }
  if (name == "TODAY") {
    noParams();
    return std::make_unique<TDateLiteral>(core::Today());
  }
  if (name == "NOW") {
    noParams();
    return std::make_unique<TDateLiteral>(NowAsDay());
  }
  // Without a data file the record names are not special and fall through to null, leaving them
  // free for a variable or library function.
  if (datafile_ && (name == "RECORDNUMBER" || name == "RECNUMBER")) {
    noParams();
    return std::make_unique<TIntegerLiteral>(datafile_->CurRecord);
  }
  if (datafile_ && name == "RECORDCOUNT") {
    noParams();
    return std::make_unique<TIntegerLiteral>(datafile_->NumRecords);
  }
  if (name == "RESULTVALUE") {
    noParams();
    if (gKeyResult == 0) return std::make_unique<TStringLiteral>(std::string());
    return std::make_unique<TIntegerLiteral>(gKeyResult);
  }
  if (name == "RESULTLETTER") {
    noParams();
    // The position counts from 1 and may exceed the stored keys, which were cut to ten characters.
    // With keys "YN", result 2 gives "N".
    if (gKeyResult < 1 || gKeyResult > static_cast<int>(gKeys.size()))
      return std::make_unique<TStringLiteral>(std::string());
    return std::make_unique<TStringLiteral>(
        std::string(1, gKeys[static_cast<std::size_t>(gKeyResult - 1)]));
  }
  return nullptr;
}

}  // namespace quendra::expr

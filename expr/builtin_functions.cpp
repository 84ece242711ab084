/*
 * Supplies the expression language's built-in functions as tree nodes. ResolveBuiltin picks the
 * node class and kind by name and hands it the parameters; ParamsValid checks their number and
 * types, and ExprType tells which type the node yields. Nothing is computed in advance: each As...
 * call reads the parameters anew, so a node follows values that change beneath it. A reading that
 * a node does not handle itself goes to the base class. The case conversion and number parsing at
 * the end serve the casts and text functions.
 */
#include "expr/builtin_functions.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/literals.h"

namespace quendra::expr {
namespace {

// Turns the silent NaN and infinity of floating-point arithmetic into expression errors, so they
// do not travel on through a formula.
double CheckedFloat(double value) {
  if (std::isnan(value)) ThrowArithmetic(kInvalidFloatOp);
  if (std::isinf(value)) ThrowArithmetic(kFloatOverflow);
  return value;
}

// Strips control characters as well as spaces. The casts to unsigned char keep accented bytes,
// which may be negative as char, from counting as blanks.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

// ---- IF ----

class TIfFunction : public TFunction {
 public:
  TIfFunction(std::string name, ParamsPtr params) : TFunction(std::move(name), std::move(params)) {}
  // Both branches must have the same type, because ExprType reports that of the second parameter
  // without knowing which branch will be chosen.
  bool ParamsValid() const override {
    if (ParamCount() != 3) ThrowText(23030);
    if (Param(0).ExprType() != ValueType::Boolean) ThrowText(23032);
    if (Param(1).ExprType() != Param(2).ExprType()) ThrowText(23034);
    return true;
  }
  ValueType ExprType() const override {
    return ParamCount() >= 2 ? Param(1).ExprType() : ValueType::Missing;
  }
  std::string AsString() const override { return Chosen().AsString(); }
  std::string_view StringView(std::string& scratch) const override {
    return Chosen().StringView(scratch);
  }
  double AsFloat() const override { return Chosen().AsFloat(); }
  int AsInteger() const override { return Chosen().AsInteger(); }
  bool AsBoolean() const override { return Chosen().AsBoolean(); }

 private:
  // Only the chosen branch is read, so IF(X > 0, LN(X), 0) gives 0 for X = 0 instead of failing in
  // LN. The condition is evaluated again on each reading.
  const TExpression& Chosen() const { return Param(0).AsBoolean() ? Param(1) : Param(2); }
};

// ---- Type casts ----

class TCastFunction : public TFunction {
 public:
  TCastFunction(std::string name, ParamsPtr params, ValueType target)
      : TFunction(std::move(name), std::move(params)), target_(target) {}

  bool ParamsValid() const override {
    // ENUMERATED is thus a known name that always ends in this message, whatever its parameters.
    if (target_ == ValueType::Enumerated) ThrowPlain("Cannot cast to enumerated");
    if (ParamCount() != 1) ThrowText(23028);
    ValueType source = Param(0).ExprType();
    bool sourceObject = source == ValueType::Object;
    // An object can be cast to an object or a string and to nothing else, and no other type can
    // become an object.
    if ((sourceObject && target_ != ValueType::Object && target_ != ValueType::String) ||
        (!sourceObject && target_ == ValueType::Object))
      ThrowText(23002, {expr::TypeName(target_), expr::TypeName(source)});
    return true;
  }
  ValueType ExprType() const override { return target_; }

  std::string AsString() const override {
    if (target_ == ValueType::String) return Param(0).AsString();
    return TExpression::AsString();
  }
  std::string_view StringView(std::string& scratch) const override {
    // Passes the parameter's view through, which spares the string that AsString would build.
    if (target_ == ValueType::String) return Param(0).StringView(scratch);
    return TExpression::StringView(scratch);
  }

  double AsFloat() const override {
    // A cast to Missing yields a neutral value without evaluating its parameter; AsInteger and
    // AsBoolean do the same.
    if (target_ == ValueType::Missing) return 0;
    if (target_ != ValueType::Float) return TExpression::AsFloat();
    const TExpression& x = Param(0);
    // Text needs parsing here, with an error that quotes it; other types already know how to read
    // themselves as a float.
    if (x.ExprType() != ValueType::String) return x.AsFloat();
    std::string text = x.AsString();
    double value = 0;
    if (!ParseFloatText(text, value)) ThrowText(23022, {text});
    return value;
  }

  int AsInteger() const override {
    if (target_ == ValueType::Missing) return 0;
    if (target_ != ValueType::Integer) return TExpression::AsInteger();
    const TExpression& x = Param(0);
    switch (x.ExprType()) {
      case ValueType::String: {
        std::string text = x.AsString();
        int value = 0;
        if (!ParseIntegerText(text, value)) ThrowText(23024, {text});
        return value;
      }
      case ValueType::Float: {
        double f = x.AsFloat();
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too. 2147483647.9 passes, 2147483648 does not. The check has to precede the
        // conversion to int.
        if (!(std::fabs(f) < 2147483648.0)) ThrowText(23024, {FloatToText(f)});
        return TruncToInt(f);
      }
      default:
        return x.AsInteger();
    }
  }

  bool AsBoolean() const override {
    if (target_ == ValueType::Missing) return false;
    if (target_ != ValueType::Boolean) return TExpression::AsBoolean();
    const TExpression& x = Param(0);
    switch (x.ExprType()) {
      case ValueType::String: {
        std::string text = x.AsString();
        // Any mix of upper and lower case is accepted, but surrounding blanks are not removed as
        // they are for numbers: " true" is an error.
        std::string upper = UpperCase1252(text);
        if (upper == "TRUE") return true;
        if (upper == "FALSE") return false;
        ThrowText(23026, {text});
      }
      case ValueType::Float:
        // Values this close to zero count as false: 1e-31 is false, 0.001 and -0.001 are true.
        return std::fabs(x.AsFloat()) > 1e-30;
      case ValueType::Integer:
        return x.AsInteger() != 0;
      default:
        return x.AsBoolean();
    }
  }

 private:
  ValueType target_;
};

// ---- Math ----

enum class Math { Trunc, Round, Abs, ArcTan, Cos, Exp, Frac, Int, Ln, Pi, Sin, Sqr, Sqrt, Power };

// One class covers all the math functions, with kind_ selecting the formula. A new kind needs its
// case in AsFloat, where the default quietly returns 0, and its name in ResolveBuiltin.
class TMathFunction : public TFunction {
 public:
  TMathFunction(std::string name, ParamsPtr params, Math kind)
      : TFunction(std::move(name), std::move(params)), kind_(kind) {}

  bool ParamsValid() const override {
    // Parameters given to PI are not checked; AsFloat does not read them either.
    if (kind_ == Math::Pi) return true;
    return ParamsReadableAs(kind_ == Math::Power ? 2 : 1, ValueType::Float);
  }
  ValueType ExprType() const override {
    // TRUNC and ROUND are the two with an integer result; even ABS of an integer yields a float.
    return kind_ == Math::Trunc || kind_ == Math::Round ? ValueType::Integer : ValueType::Float;
  }

  int AsInteger() const override {
    if (kind_ == Math::Trunc) return TruncToInt(Param(0).AsFloat());
    if (kind_ == Math::Round) return RoundToInt(Param(0).AsFloat());
    return TExpression::AsInteger();
  }

  double AsFloat() const override {
    // Has to come before Param(0) is read, since PI normally has no parameter.
    if (kind_ == Math::Pi) return 3.141592653589793;
    // Goes through AsInteger so that both readings of TRUNC and ROUND agree.
    if (kind_ == Math::Trunc || kind_ == Math::Round) return AsInteger();
    double x = Param(0).AsFloat();
    switch (kind_) {
      case Math::Abs:
        return std::fabs(x);
      case Math::ArcTan:
        return std::atan(x);
      case Math::Cos:
        return CheckedFloat(std::cos(x));
      case Math::Exp:
        // EXP(710) exceeds the range of a double and is reported as an overflow.
        return CheckedFloat(std::exp(x));
      case Math::Frac:
        // Keeps the sign of x: FRAC(-2.75) is -0.75 and INT(-2.75) is -2, so the two add up to x
        // again.
        return x - std::trunc(x);
      case Math::Int:
        return std::trunc(x);
      case Math::Ln:
        // Tested beforehand, so LN(0) is reported as an invalid operation; the logarithm itself
        // would give minus infinity.
        if (x <= 0) ThrowArithmetic(kInvalidFloatOp);
        return std::log(x);
      case Math::Sin:
        return CheckedFloat(std::sin(x));
      case Math::Sqr:
        return CheckedFloat(x * x);
      case Math::Sqrt:
        if (x < 0) ThrowArithmetic(kInvalidFloatOp);
        return std::sqrt(x);
      case Math::Power: {
        double y = Param(1).AsFloat();
        // The power is computed through the logarithm of the base, so the base must be positive:
        // POWER(2, -1) gives 0.5, while POWER(-2, 2) and POWER(0, 2) are refused. The exponent may
        // be any sign or fraction.
        if (x <= 0) ThrowArithmetic(kInvalidFloatOp);
        return CheckedFloat(std::exp(y * std::log(x)));
      }
      default:
        return 0;
    }
  }

 private:
  Math kind_;
};

// ---- Text ----

enum class Text { Upper, Lower, Copy, Pos, Length };

class TTextFunction : public TFunction {
 public:
  TTextFunction(std::string name, ParamsPtr params, Text kind)
      : TFunction(std::move(name), std::move(params)), kind_(kind) {}

  // Reports wrong parameters by returning false, whereas IF and the casts throw a specific
  // message. COPY wants true integers for position and count; a float is not accepted there.
  bool ParamsValid() const override {
    switch (kind_) {
      case Text::Copy:
        return ParamCount() == 3 && Param(0).CanReadAs(ValueType::String) &&
               Param(1).ExprType() == ValueType::Integer &&
               Param(2).ExprType() == ValueType::Integer;
      case Text::Pos:
        return ParamsReadableAs(2, ValueType::String);
      default:
        return ParamsReadableAs(1, ValueType::String);
    }
  }
  ValueType ExprType() const override {
    return kind_ == Text::Pos || kind_ == Text::Length ? ValueType::Integer : ValueType::String;
  }

  std::string AsString() const override {
    switch (kind_) {
      case Text::Upper:
        return UpperCase1252(Param(0).AsString());
      case Text::Lower:
        return LowerCase1252(Param(0).AsString());
      case Text::Copy: {
        std::string s = Param(0).AsString();
        long long from = Param(1).AsInteger();
        long long count = Param(2).AsInteger();
        // Positions count from 1. A start below 1 is moved to 1 without shortening the count, so
        // COPY("ABCDE", 0, 2) gives "AB".
        if (from < 1) from = 1;
        // Keeps a negative count from turning into a huge unsigned one, and a start beyond the end
        // from making substr throw.
        if (count <= 0 || from > static_cast<long long>(s.size())) return std::string();
        // COPY("ABCDE", 2, 3) takes 3 characters from index 1, "BCD"; a count running past the end
        // is cut by substr.
        return s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
      }
      default:
        return TExpression::AsString();
    }
  }

  int AsInteger() const override {
    switch (kind_) {
      case Text::Pos: {
        std::string sub = Param(0).AsString();
        std::string s = Param(1).AsString();
        // find would report an empty text at index 0, which would come out as position 1; here it
        // counts as not found.
        if (sub.empty()) return 0;
        auto at = s.find(sub);
        // Shifts the index to a position counted from 1, leaving 0 free for "not found": POS("C",
        // "ABC") is 3.
        return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
      }
      case Text::Length:
        // Counts bytes, which equals characters in Windows-1252.
        return static_cast<int>(Param(0).AsString().size());
      default:
        return TExpression::AsInteger();
    }
  }

 private:
  Text kind_;
};

// Takes params by reference and moves from it only here, once a name has matched; that is how a
// failed lookup leaves the caller's parameters in place.
template <typename T, typename K>
IValue MakeFunction(const std::string& name, ParamsPtr& params, K kind) {
  return std::make_unique<T>(name, std::move(params), kind);
}

}  // namespace

IValue ResolveBuiltin(const std::string& name, ParamsPtr& params) {
  // The bounds are those of the shortest names, such as IF, and the longest, ENUMERATED with 10
  // letters. A built-in with a longer name would need the upper bound raised.
  if (name.size() < 2 || name.size() > 10) return nullptr;
  // Branching on the first letter keeps the comparisons few, so a new name belongs under its own
  // initial. The comparison is exact: a name in lower case finds nothing.
  switch (name[0]) {
    case 'A':
      if (name == "ABS") return MakeFunction<TMathFunction>(name, params, Math::Abs);
      if (name == "ARCTAN") return MakeFunction<TMathFunction>(name, params, Math::ArcTan);
      break;
    case 'B':
      if (name == "BOOLEAN") return MakeFunction<TCastFunction>(name, params, ValueType::Boolean);
      break;
    case 'C':
      if (name == "COS") return MakeFunction<TMathFunction>(name, params, Math::Cos);
      if (name == "COPY") return MakeFunction<TTextFunction>(name, params, Text::Copy);
      break;
    case 'E':
      if (name == "EXP") return MakeFunction<TMathFunction>(name, params, Math::Exp);
      if (name == "ENUMERATED")
        return MakeFunction<TCastFunction>(name, params, ValueType::Enumerated);
      break;
    case 'F':
      if (name == "FLOAT") return MakeFunction<TCastFunction>(name, params, ValueType::Float);
      if (name == "FRAC") return MakeFunction<TMathFunction>(name, params, Math::Frac);
      break;
    case 'I':
      if (name == "IF") return std::make_unique<TIfFunction>(name, std::move(params));
      if (name == "INTEGER") return MakeFunction<TCastFunction>(name, params, ValueType::Integer);
      if (name == "INT") return MakeFunction<TMathFunction>(name, params, Math::Int);
      break;
    case 'L':
      if (name == "LN") return MakeFunction<TMathFunction>(name, params, Math::Ln);
      if (name == "LOWER") return MakeFunction<TTextFunction>(name, params, Text::Lower);
      if (name == "LENGTH") return MakeFunction<TTextFunction>(name, params, Text::Length);
      break;
    case 'M':
      // Without parameters MISSING is left to the resolver (the empty text).
      if (name == "MISSING" && params)
        return MakeFunction<TCastFunction>(name, params, ValueType::Missing);
      break;
    case 'O':
      if (name == "OBJECT") return MakeFunction<TCastFunction>(name, params, ValueType::Object);
      break;
    case 'P':
      if (name == "PI") return MakeFunction<TMathFunction>(name, params, Math::Pi);
      if (name == "POWER") return MakeFunction<TMathFunction>(name, params, Math::Power);
      if (name == "POS") return MakeFunction<TTextFunction>(name, params, Text::Pos);
      break;
    case 'R':
      if (name == "ROUND") return MakeFunction<TMathFunction>(name, params, Math::Round);
      break;
    case 'S':
      if (name == "STRING") return MakeFunction<TCastFunction>(name, params, ValueType::String);
      if (name == "SIN") return MakeFunction<TMathFunction>(name, params, Math::Sin);
      if (name == "SQR") return MakeFunction<TMathFunction>(name, params, Math::Sqr);
      if (name == "SQRT") return MakeFunction<TMathFunction>(name, params, Math::Sqrt);
      break;
    case 'T':
      if (name == "TRUNC") return MakeFunction<TMathFunction>(name, params, Math::Trunc);
      break;
    case 'U':
      if (name == "UPPER") return MakeFunction<TTextFunction>(name, params, Text::Upper);
      break;
  }
  return nullptr;
}

// Most accented letters lie 0x20 above their capitals (0xE0 becomes 0xC0), three lie 0x10 above
// (0x9A becomes 0x8A), and 0xFF pairs with 0x9F. 0xF7 is the division sign and stays, as does
// 0xDF, the sharp s, which has no capital in this code page.
std::string UpperCase1252(std::string text) {
  for (char& ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      c = static_cast<unsigned char>(c - 0x20);
    else if (c == 0x9A || c == 0x9C || c == 0x9E)
      c = static_cast<unsigned char>(c - 0x10);
    else if (c == 0xFF)
      c = 0x9F;
    ch = static_cast<char>(c);
  }
  return text;
}

// The reverse of UpperCase1252 with the same pairs; the sign left alone in this range is 0xD7, the
// multiplication sign.
std::string LowerCase1252(std::string text) {
  for (char& ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c = static_cast<unsigned char>(c + 0x20);
    else if (c == 0x8A || c == 0x8C || c == 0x8E)
      c = static_cast<unsigned char>(c + 0x10);
    else if (c == 0x9F)
      c = 0xFF;
    ch = static_cast<char>(c);
  }
  return text;
}

bool ParseFloatText(std::string_view text, double& value) {
  std::string_view s = TrimBlanks(text);
  // from_chars does not accept a leading plus sign, so it is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // The whole text must be used up, so "1.5x" and "1,5" fail. from_chars also reads "inf" and
  // "nan", which isfinite turns away. value may have been written even when the result is false,
  // so callers must test the result first.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

bool ParseIntegerText(std::string_view text, int& value) {
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  // Decimals leave characters unread, so "3.0" is no integer here, and "2147483648" fails as out
  // of range.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace quendra::expr

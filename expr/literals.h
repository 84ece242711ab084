#pragma once
// Literal nodes: texts, numbers, Booleans, dates and the missing value.

#include <string>

#include "expr/expression.h"

namespace quendra::expr {

class TStringLiteral : public TExpression {
 public:
  explicit TStringLiteral(std::string text) : text_(std::move(text)) {}
  ValueType ExprType() const override { return ValueType::String; }
  std::string AsString() const override { return text_; }
  std::string_view StringView(std::string&) const override { return text_; }
  // A compiled expression gives its field nodes each record's value (the
  // text keeps its capacity, so this does not allocate once it is large enough).
  void Set(std::string_view text) { text_.assign(text.data(), text.size()); }
  // Empty text reads as 0; a valid number is converted; otherwise
  // "%s is not a numeric value".
  double AsFloat() const override;

 private:
  std::string text_;
};

class TFloatLiteral : public TExpression {
 public:
  explicit TFloatLiteral(double value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Float; }
  double AsFloat() const override { return value_; }
  void Set(double value) { value_ = value; }

 private:
  double value_;
};

class TIntegerLiteral : public TExpression {
 public:
  explicit TIntegerLiteral(int value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Integer; }
  int AsInteger() const override { return value_; }
  void Set(int value) { value_ = value; }

 private:
  int value_;
};

class TBooleanLiteral : public TExpression {
 public:
  explicit TBooleanLiteral(bool value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Boolean; }
  bool AsBoolean() const override { return value_; }
  std::string AsString() const override { return value_ ? "Y" : "N"; }
  void Set(bool value) { value_ = value; }

 private:
  bool value_;
};

// A date as a Float day number; as text dd/mm/yyyy.
class TDateLiteral : public TExpression {
 public:
  explicit TDateLiteral(double day) : day_(day) {}
  ValueType ExprType() const override { return ValueType::Float; }
  double AsFloat() const override { return day_; }
  int AsInteger() const override;  // rounded
  std::string AsString() const override;
  void Set(double day) { day_ = day; }

 private:
  double day_;
};

// The missing value: empty text, 0, false. Making one while missing-value
// propagation is on sets MissingSeen.
class TMissingLiteral : public TExpression {
 public:
  TMissingLiteral();
  ValueType ExprType() const override { return ValueType::Missing; }
  std::string AsString() const override { return std::string(); }
  std::string_view StringView(std::string&) const override { return {}; }
  double AsFloat() const override { return 0; }
  int AsInteger() const override { return 0; }
  bool AsBoolean() const override { return false; }
};

// Rounds to the nearest integer, halves to the even neighbour. Throws an
// arithmetic EExpression when the result does not fit 32 bits.
int RoundToInt(double value);
// Truncates towards zero, with the same range check.
int TruncToInt(double value);

}  // namespace quendra::expr

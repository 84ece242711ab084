#pragma once
// Literal nodes: texts, numbers, Booleans, dates and the missing value.

#include <cstdint>
#include <string>

#include "expr/expression.h"

namespace quendra::expr {

// The value nodes a compiled expression fills with each record's values are
// "watched": reading one counts here, so that a failure reached without any
// record value being read is known to fail again for every record.
std::uint64_t WatchedReads();
namespace detail {
inline std::uint64_t gWatchedReads = 0;  // the engine runs on one thread
}

// Base of the literals that can be watched.
class TValueLiteral : public TExpression {
 public:
  void Watch() { watched_ = true; }

 protected:
  void NoteRead() const {
    if (watched_) ++detail::gWatchedReads;
  }

 private:
  bool watched_ = false;
};

class TStringLiteral : public TValueLiteral {
 public:
  explicit TStringLiteral(std::string text) : text_(std::move(text)) {}
  ValueType ExprType() const override { return ValueType::String; }
  std::string AsString() const override {
    NoteRead();
    return text_;
  }
  std::string_view StringView(std::string&) const override {
    NoteRead();
    return text_;
  }
  // A compiled expression gives its field nodes each record's value (the
  // text keeps its capacity, so this does not allocate once it is large enough).
  void Set(std::string_view text) { text_.assign(text.data(), text.size()); }
  // Empty text reads as 0; a valid number is converted; otherwise
  // "%s is not a numeric value".
  double AsFloat() const override;

 private:
  std::string text_;
};

class TFloatLiteral : public TValueLiteral {
 public:
  explicit TFloatLiteral(double value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Float; }
  double AsFloat() const override {
    NoteRead();
    return value_;
  }
  void Set(double value) { value_ = value; }

 private:
  double value_;
};

class TIntegerLiteral : public TValueLiteral {
 public:
  explicit TIntegerLiteral(int value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Integer; }
  int AsInteger() const override {
    NoteRead();
    return value_;
  }
  void Set(int value) { value_ = value; }

 private:
  int value_;
};

class TBooleanLiteral : public TValueLiteral {
 public:
  explicit TBooleanLiteral(bool value) : value_(value) {}
  ValueType ExprType() const override { return ValueType::Boolean; }
  bool AsBoolean() const override {
    NoteRead();
    return value_;
  }
  std::string AsString() const override {
    NoteRead();
    return value_ ? "Y" : "N";
  }
  void Set(bool value) { value_ = value; }

 private:
  bool value_;
};

// A date as a Float day number; as text dd/mm/yyyy.
class TDateLiteral : public TValueLiteral {
 public:
  explicit TDateLiteral(double day) : day_(day) {}
  ValueType ExprType() const override { return ValueType::Float; }
  double AsFloat() const override {
    NoteRead();
    return day_;
  }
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

#pragma once
// The failure type of the expression engine.

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace quendra::expr {

// Kinds of failure. Executors show Syntax errors together with the expression
// text; Arithmetic and Library failures are reported like any other run-time error.
enum class ErrorKind {
  Syntax,      // parse, type and parameter errors
  Arithmetic,  // division by zero, invalid floating-point operation, impossible date
  Library,     // loading or calling an external function library
};

class EExpression : public std::runtime_error {
 public:
  EExpression(int textNumber, const std::string& message, ErrorKind kind = ErrorKind::Syntax)
      : std::runtime_error(message), textNumber_(textNumber), kind_(kind) {}
  // The numbered text of the message, 0 for messages without a number.
  int textNumber() const { return textNumber_; }
  ErrorKind kind() const { return kind_; }

 private:
  int textNumber_;
  ErrorKind kind_;
};

// Throws EExpression with numbered text `number` filled with `args`.
[[noreturn]] void ThrowText(int number, std::initializer_list<std::string> args = {});
// Throws EExpression with a fixed (unnumbered) English text filled with `args`.
[[noreturn]] void ThrowPlain(const std::string& pattern,
                             std::initializer_list<std::string> args = {});
// Throws an arithmetic EExpression with a fixed text.
[[noreturn]] void ThrowArithmetic(const std::string& message);

// Fixed texts of arithmetic failures.
inline constexpr const char* kFloatDivideByZero = "Floating point division by zero";
inline constexpr const char* kInvalidFloatOp = "Invalid floating point operation";
inline constexpr const char* kFloatOverflow = "Floating point overflow";
inline constexpr const char* kDivideByZero = "Division by zero";
inline constexpr const char* kIntegerOverflow = "Integer overflow";
inline constexpr const char* kInvalidDate = "Invalid argument to date encode";

}  // namespace quendra::expr

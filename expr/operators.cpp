/*
 * Evaluates operator nodes on demand: making a node settles only its types, and each read goes
 * down to the operands again without caching. A unary or binary node applies its operator in the
 * getter that matches its own type; the other getters hand over to the TExpression base class.
 * Relational nodes instead store the common type in which both operands are read and compared.
 */
#include "expr/operators.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "expr/expression_error.h"
#include "expr/float_text.h"

namespace quendra::expr {
namespace {

[[noreturn]] void InternalError(int code) {
  ThrowText(23004, {IntToText(code)});
}

// Turns a NaN or infinite result into an error at the operation that produced it, before an
// enclosing operator can use it.
double CheckedFloat(double value) {
  if (std::isnan(value)) ThrowArithmetic(kInvalidFloatOp);
  if (std::isinf(value)) ThrowArithmetic(kFloatOverflow);
  return value;
}

// e raised to (y * ln x), as the power operator and POWER are defined.
double Power(double x, double y) {
  // The logarithm needs x above zero, so 0 ^ 2 and (-2) ^ 2 fail as well, although plain
  // multiplication could give a result.
  if (x <= 0) ThrowArithmetic(kInvalidFloatOp);
  return CheckedFloat(std::exp(y * std::log(x)));
}

double Divide(double x, double y) {
  // Tested before dividing so that the two cases get their own errors: 0 / 0 is an invalid
  // operation, 5 / 0 a division by zero.
  if (y == 0) ThrowArithmetic(x == 0 ? kInvalidFloatOp : kFloatDivideByZero);
  return CheckedFloat(x / y);
}

// 32-bit two's complement arithmetic that wraps instead of overflowing.
int Wrap(std::int64_t v) {
  // Keeps the low 32 bits: 2147483647 + 1 is 2147483648 in 64 bits and comes back as -2147483648.
  return static_cast<int>(static_cast<std::uint32_t>(v));
}

[[noreturn]] void MissingOperands(Op op) {
  ThrowPlain("cannot apply %s to missing operands", {OpName(op)});
}

template <typename T>
bool Compare(Op op, const T& a, const T& b) {
  switch (op) {
    case Op::opEq:
      return a == b;
    case Op::opNEq:
      return a != b;
    case Op::opLT:
      return a < b;
    case Op::opGT:
      return a > b;
    case Op::opLTE:
      return a <= b;
    case Op::opGTE:
      return a >= b;
    default:
      ThrowText(23020, {OpName(op)});
  }
}

}  // namespace

// ---- TUnaryOp ----

TUnaryOp::TUnaryOp(Op op, IValue operand)
    : op_(op), type_(ResultType(op, operand->ExprType())), operand_(std::move(operand)) {}

std::string TUnaryOp::AsString() const {
  if (type_ == ValueType::String) return operand_->AsString();
  return TExpression::AsString();
}

double TUnaryOp::AsFloat() const {
  if (type_ != ValueType::Float) return TExpression::AsFloat();
  switch (op_) {
    case Op::opPlus:
      return operand_->AsFloat();
    case Op::opMinus:
      return -operand_->AsFloat();
    default:
      InternalError(11);
  }
}

int TUnaryOp::AsInteger() const {
  if (type_ != ValueType::Integer) return TExpression::AsInteger();
  switch (op_) {
    case Op::opPlus:
      return operand_->AsInteger();
    case Op::opMinus:
      // Widened before negating, because -(-2147483648) does not fit an int; Wrap turns it back
      // into -2147483648.
      return Wrap(-static_cast<std::int64_t>(operand_->AsInteger()));
    case Op::opNot:
      if (operand_->ExprType() != ValueType::Integer) InternalError(6);
      return ~operand_->AsInteger();
    default:
      InternalError(12);
  }
}

bool TUnaryOp::AsBoolean() const {
  if (type_ != ValueType::Boolean) return TExpression::AsBoolean();
  if (op_ != Op::opNot) InternalError(13);
  return !operand_->AsBoolean();
}

// ---- TBinaryOp ----

TBinaryOp::TBinaryOp(Op op, IValue left, IValue right)
    : op_(op),
      type_(ResultType(op, CommonType(left->ExprType(), right->ExprType()))),
      left_(std::move(left)),
      right_(std::move(right)) {}

std::string TBinaryOp::AsString() const {
  if (type_ != ValueType::String) return TExpression::AsString();
  if (op_ != Op::opPlus) InternalError(10);
  return left_->AsString() + right_->AsString();
}

double TBinaryOp::AsFloat() const {
  if (type_ != ValueType::Float) return TExpression::AsFloat();
  // Read in its own statement, so a failure in the left operand is reported before the right one
  // is read.
  double a = left_->AsFloat();
  switch (op_) {
    case Op::opExp:
      return Power(a, right_->AsFloat());
    case Op::opMult:
      return CheckedFloat(a * right_->AsFloat());
    case Op::opDivide:
      return Divide(a, right_->AsFloat());
    case Op::opPlus:
      return CheckedFloat(a + right_->AsFloat());
    case Op::opMinus:
      return CheckedFloat(a - right_->AsFloat());
    default:
      InternalError(11);
  }
}

int TBinaryOp::AsInteger() const {
  if (type_ != ValueType::Integer) return TExpression::AsInteger();
  // Both operands are widened to 64 bits, where the sum, difference or product of two 32-bit
  // values cannot overflow; Wrap then cuts the result back.
  std::int64_t a = left_->AsInteger();
  std::int64_t b = right_->AsInteger();
  // The bit operators work on unsigned copies. Shift counts use only their low five bits, so SHL
  // 33 shifts by 1, and SHR fills with zeros: -1 SHR 28 gives 15.
  auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  switch (op_) {
    case Op::opMult:
      return Wrap(a * b);
    case Op::opPlus:
      return Wrap(a + b);
    case Op::opMinus:
      return Wrap(a - b);
    case Op::opDiv:
      if (b == 0) ThrowArithmetic(kDivideByZero);
      return Wrap(a / b);  // truncates towards zero; INT_MIN DIV -1 wraps
    case Op::opMod:
      if (b == 0) ThrowArithmetic(kDivideByZero);
      return Wrap(a % b);  // sign of the left operand
    case Op::opAnd:
      return static_cast<int>(ua & ub);
    case Op::opOr:
      return static_cast<int>(ua | ub);
    case Op::opXor:
      return static_cast<int>(ua ^ ub);
    case Op::opShl:
      return static_cast<int>(ua << (ub & 31u));
    case Op::opShr:
      return static_cast<int>(ua >> (ub & 31u));
    default:
      InternalError(12);
  }
}

bool TBinaryOp::AsBoolean() const {
  if (type_ != ValueType::Boolean) return TExpression::AsBoolean();
  switch (op_) {
    // The right operand is not read when the left one decides, so a failure there stays unseen.
    // The Integer AND and OR read both sides.
    case Op::opAnd:
      return left_->AsBoolean() && right_->AsBoolean();
    case Op::opOr:
      return left_->AsBoolean() || right_->AsBoolean();
    case Op::opXor:
      return left_->AsBoolean() != right_->AsBoolean();
    default:
      InternalError(13);
  }
}

// ---- TRelationalOp ----

TRelationalOp::TRelationalOp(Op op, IValue left, IValue right) : op_(op) {
  if (!IsRelational(op)) ThrowText(23020, {OpName(op)});
  // The types must be taken here, while left and right still own their nodes; the moves below
  // empty them.
  compare_ = CommonType(left->ExprType(), right->ExprType());
  left_ = std::move(left);
  right_ = std::move(right);
}

bool TRelationalOp::AsBoolean() const {
  bool eitherMissing =
      left_->ExprType() == ValueType::Missing || right_->ExprType() == ValueType::Missing;
  switch (compare_) {
    case ValueType::String: {
      // Views, so comparing stored texts copies nothing.
      std::string leftScratch, rightScratch;
      // The scratch strings must live until Compare returns, since a view may point into them. A
      // missing literal reads as empty text here and so equals ''.
      return Compare(op_, left_->StringView(leftScratch), right_->StringView(rightScratch));
    }
    case ValueType::Float:
    case ValueType::Integer:
      // A missing literal would read as 0, so it is caught before the values are read: it differs
      // from every number, even 0, and has no order.
      if (eitherMissing) {
        if (op_ == Op::opEq) return false;
        if (op_ == Op::opNEq) return true;
        MissingOperands(op_);
      }
      if (compare_ == ValueType::Float) return Compare(op_, left_->AsFloat(), right_->AsFloat());
      return Compare(op_, left_->AsInteger(), right_->AsInteger());
    case ValueType::Boolean:
      // This comes before the operator check, so with one missing operand < or >= gives false,
      // while between two present Booleans it throws.
      if (eitherMissing) return op_ == Op::opNEq;
      if (op_ != Op::opEq && op_ != Op::opNEq) ThrowText(23018, {OpName(op_)});
      return Compare(op_, left_->AsBoolean(), right_->AsBoolean());
    // Here the common type itself is Missing, so the operands count as equal; ordering them
    // throws.
    case ValueType::Missing:
      if (op_ == Op::opEq) return true;
      if (op_ == Op::opNEq) return false;
      MissingOperands(op_);
    case ValueType::Object:
    case ValueType::Enumerated:
      return false;
  }
  return false;
}

}  // namespace quendra::expr

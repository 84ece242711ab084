#pragma once
// Operator nodes. Each works out its type from its operands when it is made
// (throwing EExpression 23000 or 23002 when the types do not fit) and reads
// its operands when it is read. Arithmetic failures (division by zero, the
// logarithm of a non-positive number, overflow of a Float) throw an
// EExpression of kind Arithmetic; 32-bit Integer arithmetic wraps around.

#include "expr/expression.h"

namespace quendra::expr {

// NOT, unary + and unary -.
class TUnaryOp : public TExpression {
 public:
  TUnaryOp(Op op, IValue operand);
  ValueType ExprType() const override { return type_; }
  std::string AsString() const override;
  double AsFloat() const override;
  int AsInteger() const override;
  bool AsBoolean() const override;

 private:
  Op op_;
  ValueType type_;
  IValue operand_;
};

// The arithmetic, logical and text operators (not = to >=).
class TBinaryOp : public TExpression {
 public:
  TBinaryOp(Op op, IValue left, IValue right);
  ValueType ExprType() const override { return type_; }
  std::string AsString() const override;
  double AsFloat() const override;
  int AsInteger() const override;
  bool AsBoolean() const override;

 private:
  Op op_;
  ValueType type_;
  IValue left_, right_;
};

// = <> < > <= >=: a Boolean compared by the common type of the operands.
class TRelationalOp : public TExpression {
 public:
  // Throws 23020 when op is not relational, 23002 for incompatible types.
  TRelationalOp(Op op, IValue left, IValue right);
  ValueType ExprType() const override { return ValueType::Boolean; }
  bool AsBoolean() const override;

 private:
  Op op_;
  ValueType compare_;
  IValue left_, right_;
};

}  // namespace quendra::expr

#pragma once
// Value types and operators of expressions. The numbers order the types for
// the reading rule (CanReadAs); the names are the ones shown in messages.

#include <cstdint>
#include <string>

namespace quendra::expr {

enum class ValueType : std::uint8_t {
  Object = 0,
  String = 1,
  Float = 2,
  Integer = 3,
  Enumerated = 4,
  Boolean = 5,
  Missing = 6,
};

enum class Op : std::uint8_t {
  opNot = 0,
  opExp,
  opMult,
  opDivide,
  opDiv,
  opMod,
  opAnd,
  opShl,
  opShr,
  opPlus,
  opMinus,
  opOr,
  opXor,
  opEq,
  opNEq,
  opLT,
  opGT,
  opLTE,
  opGTE,
};

// "String", "Float", ... as used in messages.
const char* TypeName(ValueType type);
// "opNot", "opPlus", ... as used in messages.
const char* OpName(Op op);

inline bool IsRelational(Op op) {
  return op >= Op::opEq && op <= Op::opGTE;
}

// True when a value of type `from` may be read as `to`: the same type, or
// neither is Object and `from` comes later in the numbering.
inline bool CanRead(ValueType from, ValueType to) {
  return from == to || (from != ValueType::Object && to != ValueType::Object && from > to);
}

// The type both operands of a binary operator are read as. Throws EExpression
// 23002 when one operand is an Object and the other is not.
ValueType CommonType(ValueType left, ValueType right);

// Result type of `op` applied to operands of (common) type `type`. Throws
// EExpression 23000 when the operator does not apply to that type.
ValueType ResultType(Op op, ValueType type);

}  // namespace quendra::expr

/*
 * Holds the typing rules for operators. For a binary operator the operand types are first reduced
 * by CommonType to the one type both are read as, and ResultType then says what the operator
 * yields on that type or rejects it. TypeName and OpName supply the words for the error texts of
 * both.
 */
#include "expr/value_type.h"

#include "expr/expression_error.h"

namespace quendra::expr {

const char* TypeName(ValueType type) {
  switch (type) {
    case ValueType::Object:
      return "Object";
    case ValueType::String:
      return "String";
    case ValueType::Float:
      return "Float";
    case ValueType::Integer:
      return "Integer";
    case ValueType::Enumerated:
      return "Enumerated";
    case ValueType::Boolean:
      return "Boolean";
    case ValueType::Missing:
      return "Missing";
  }
  // Reached only by a number outside the enumeration.
  return "?";
}

// The names are picked by the operator's number, so their order must follow Op exactly; a number
// past the end gives "?".
const char* OpName(Op op) {
  static const char* const kNames[] = {"opNot",   "opExp", "opMult", "opDivide", "opDiv",
                                       "opMod",   "opAnd", "opShl",  "opShr",    "opPlus",
                                       "opMinus", "opOr",  "opXor",  "opEq",     "opNEq",
                                       "opLT",    "opGT",  "opLTE",  "opGTE"};
  auto i = static_cast<unsigned>(op);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

// The lower number wins because a type can be read as any non-Object type numbered below it:
// Integer (3) with Float (2) gives Float, and Boolean (5) with String (1) gives String. Object has
// no such order and pairs only with itself.
ValueType CommonType(ValueType left, ValueType right) {
  bool leftObject = left == ValueType::Object, rightObject = right == ValueType::Object;
  if (leftObject && rightObject) return ValueType::Object;
  if (leftObject || rightObject) ThrowText(23002, {TypeName(left), TypeName(right)});
  return left < right ? left : right;
}

// Each case returns for the operators its type supports; all others break out of the switch to the
// throw at the end.
ValueType ResultType(Op op, ValueType type) {
  bool relational = IsRelational(op);
  bool equality = op == Op::opEq || op == Op::opNEq;
  switch (type) {
    case ValueType::String:
      if (op == Op::opPlus) return ValueType::String;
      if (relational) return ValueType::Boolean;
      break;
    case ValueType::Float:
      switch (op) {
        case Op::opExp:
        case Op::opMult:
        case Op::opDivide:
        case Op::opPlus:
        case Op::opMinus:
          return ValueType::Float;
        default:
          if (relational) return ValueType::Boolean;
      }
      break;
    case ValueType::Integer:
      switch (op) {
        case Op::opNot:
        case Op::opMult:
        case Op::opDiv:
        case Op::opMod:
        case Op::opAnd:
        case Op::opShl:
        case Op::opShr:
        case Op::opPlus:
        case Op::opMinus:
        case Op::opOr:
        case Op::opXor:
          return ValueType::Integer;
        // Power and plain division leave the integers, so even two Integer operands give a Float;
        // opDiv is the division that stays Integer.
        case Op::opExp:
        case Op::opDivide:
          return ValueType::Float;
        default:
          if (relational) return ValueType::Boolean;
      }
      break;
    case ValueType::Boolean:
      switch (op) {
        case Op::opNot:
        case Op::opAnd:
        case Op::opOr:
        case Op::opXor:
          return ValueType::Boolean;
        default:
          // Booleans can be compared for equality but have no order, so opLT and its relatives are
          // refused.
          if (equality) return ValueType::Boolean;
      }
      break;
    // Applies when both operands are Missing, since beside String, Float, Integer or Boolean the
    // other type wins in CommonType.
    case ValueType::Missing:
      switch (op) {
        case Op::opMult:
        case Op::opDivide:
        case Op::opPlus:
        case Op::opMinus:
          return ValueType::Float;
        default:
          if (equality) return ValueType::Boolean;
      }
      break;
    case ValueType::Object:
      if (equality) return ValueType::Boolean;
      break;
    case ValueType::Enumerated:
      break;
  }
  // There is no return after this, so ThrowText must not come back.
  ThrowText(23000, {OpName(op), TypeName(type)});
}

}  // namespace quendra::expr

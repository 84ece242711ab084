/*
 * Gives expression nodes their fallback readings and counts the living ones. The readers chain
 * through virtual calls: the text of a Float comes from AsFloat, and a Boolean read as a number
 * goes through AsInteger to AsBoolean. A node type therefore has to override the reader of its own
 * type, or that reading ends in a throw.
 */
#include "expr/expression.h"

#include "expr/expression_error.h"
#include "expr/float_text.h"

namespace quendra::expr {
namespace {
long gLivingNodes = 0;  // the engine runs on one thread
}

TExpression::TExpression() {
  ++gLivingNodes;
}
TExpression::~TExpression() {
  --gLivingNodes;
}
long TExpression::LivingNodes() {
  return gLivingNodes;
}

std::string TExpression::AsString() const {
  switch (ExprType()) {
    case ValueType::Object:
      return "Object";
    case ValueType::Float:
      return FloatToText(AsFloat());
    case ValueType::Integer:
      return IntToText(AsInteger());
    case ValueType::Enumerated:
      return IntToText(AsInteger());
    case ValueType::Boolean:
      return AsBoolean() ? "TRUE" : "FALSE";
    case ValueType::String:
    case ValueType::Missing:
      return std::string();
  }
  return std::string();
}

double TExpression::AsFloat() const {
  switch (ExprType()) {
    case ValueType::Integer:
    case ValueType::Enumerated:
    case ValueType::Boolean:
      // A TRUE node gives 1.0 here, since AsInteger turns AsBoolean into 1.
      return AsInteger();
    default:
      ThrowText(23008, {TypeName()});
  }
}

int TExpression::AsInteger() const {
  if (ExprType() == ValueType::Boolean) return AsBoolean() ? 1 : 0;
  ThrowText(23010, {TypeName()});
}

bool TExpression::AsBoolean() const {
  ThrowText(23012, {TypeName()});
}

const TExpression& TExpression::AsObject() const {
  ThrowText(23014, {TypeName()});
}

bool TFunction::ParamsReadableAs(int n, ValueType type) const {
  // Tested first so that Param is not reached without a list; n of 0 accepts a missing list.
  if (ParamCount() != n) return false;
  for (int i = 0; i < n; ++i)
    if (!Param(i).CanReadAs(type)) return false;
  return true;
}

}  // namespace quendra::expr

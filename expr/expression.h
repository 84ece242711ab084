#pragma once
// The expression tree. Every node derives from TExpression and owns its
// operand and parameter nodes; a tree is reached through IValue (its root).
// A node is read with AsString, AsFloat, AsInteger or AsBoolean after
// checking CanReadAs; reading it in a way its type does not allow throws
// EExpression with texts 23008 to 23012.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "expr/value_type.h"

namespace quendra::expr {

class TExpression;
using IValue = std::unique_ptr<TExpression>;

class TExpression {
 public:
  TExpression();
  virtual ~TExpression();
  TExpression(const TExpression&) = delete;
  TExpression& operator=(const TExpression&) = delete;

  // False when the parameters of a function do not fit it (the parser then
  // reports text 23056). Some functions throw their own text instead.
  virtual bool ParamsValid() const { return true; }

  // Defaults: a Float as FloatToText, an Integer in decimal, a Boolean as
  // "FALSE" or "TRUE", String and Missing as the empty text.
  virtual std::string AsString() const;
  // The text AsString gives, as a view that stays valid until the node or
  // `scratch` changes. Nodes that hold their text return it without a copy;
  // the default fills `scratch` with AsString().
  virtual std::string_view StringView(std::string& scratch) const {
    scratch = AsString();
    return scratch;
  }
  // Default: Integer, Enumerated and Boolean read AsInteger; otherwise 23008.
  virtual double AsFloat() const;
  // Default: Boolean reads as 0 or 1; otherwise 23010.
  virtual int AsInteger() const;
  // Default: 23012.
  virtual bool AsBoolean() const;
  // No name of this system yields an object: always 23014.
  virtual const TExpression& AsObject() const;

  virtual ValueType ExprType() const = 0;
  std::string TypeName() const { return expr::TypeName(ExprType()); }

  // True when this node may be read as type t (see CanRead).
  bool CanReadAs(ValueType t) const { return CanRead(ExprType(), t); }

  // Number of nodes alive in the process (for leak checks).
  static long LivingNodes();
};

// The ordered, owned parameters of a function.
class TParameterList {
 public:
  std::vector<IValue> items;
  int Count() const { return static_cast<int>(items.size()); }
  TExpression& operator[](int i) const { return *items[static_cast<std::size_t>(i)]; }
};
using ParamsPtr = std::unique_ptr<TParameterList>;

// Base of every function node: an optional parameter list and the name the
// function was called by (for messages).
class TFunction : public TExpression {
 public:
  TFunction(std::string name, ParamsPtr params)
      : name_(std::move(name)), params_(std::move(params)) {}
  const std::string& Name() const { return name_; }
  int ParamCount() const { return params_ ? params_->Count() : 0; }
  bool HasParams() const { return params_ != nullptr; }
  TExpression& Param(int i) const { return (*params_)[i]; }

 protected:
  // True when there are exactly n parameters and each can be read as `type`.
  bool ParamsReadableAs(int n, ValueType type) const;

 private:
  std::string name_;
  ParamsPtr params_;
};

}  // namespace quendra::expr

#pragma once
// Parsing an expression text into a tree of value nodes.

#include <string>
#include <string_view>

#include "expr/expression.h"

namespace quendra::expr {

// Gives nodes for names that are not built into the engine: fields,
// variables, the special names and external functions.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // Returns the node for `name` (upper case), or null when the name is
  // unknown. `params` is null when the name was written without
  // parentheses; a resolver that returns a node may take the parameters
  // over (move from `params`), one that returns null must leave them.
  // May throw EExpression.
  virtual IValue Resolve(const std::string& name, ParamsPtr& params) = 0;
};

// Parses the whole of `text` and returns the root node. Names go first to the
// engine's own functions (IF, the casts, the math and text functions), then to
// `resolver` (which may be null). Resets the missing-value counters first.
// Throws EExpression with the numbered texts of the lexical, syntax, type and
// parameter errors; nothing of a partly built tree is left behind.
IValue CreateExpression(std::string_view text, Resolver* resolver);

// Limits that keep a hostile text from exhausting the stack: nesting of
// parentheses, unary operators and parameter lists, and the number of nodes.
inline constexpr int kMaxNesting = 200;
inline constexpr int kMaxNodes = 5000;

}  // namespace quendra::expr

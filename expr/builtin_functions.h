#pragma once
// The engine's own functions: IF, the type casts (OBJECT, STRING, FLOAT,
// INTEGER, ENUMERATED, BOOLEAN, MISSING), the math functions (TRUNC, ROUND,
// ABS, ARCTAN, COS, EXP, FRAC, INT, LN, PI, SIN, SQR, SQRT, POWER) and the
// text functions (UPPER, LOWER, COPY, POS, LENGTH).

#include <string>
#include <string_view>

#include "expr/expression.h"

namespace quendra::expr {

// The node for built-in function `name` (upper case) taking over `params`,
// or null (params untouched) when `name` is not built in.
IValue ResolveBuiltin(const std::string& name, ParamsPtr& params);

// Upper- and lower-casing of Windows-1252 text, accented letters included.
std::string UpperCase1252(std::string text);
std::string LowerCase1252(std::string text);

// Text-to-number conversions of the casts: surrounding blanks allowed, "."
// as the decimal point. False when the text is not such a number.
bool ParseFloatText(std::string_view text, double& value);
bool ParseIntegerText(std::string_view text, int& value);

}  // namespace quendra::expr

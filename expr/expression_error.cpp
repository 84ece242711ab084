/*
 * Builds the engine's exceptions: numbered texts are looked up and then filled, fixed texts carry
 * number 0, and arithmetic failures replace the default Syntax kind.
 */
#include "expr/expression_error.h"

#include "core/interaction.h"
#include "core/text/texts.h"

namespace quendra::expr {

void ThrowText(int number, std::initializer_list<std::string> args) {
  throw EExpression(number, core::Format(core::GetText(number), args));
}

void ThrowPlain(const std::string& pattern, std::initializer_list<std::string> args) {
  throw EExpression(0, core::Format(pattern, args));
}

void ThrowArithmetic(const std::string& message) {
  throw EExpression(0, message, ErrorKind::Arithmetic);
}

}  // namespace quendra::expr

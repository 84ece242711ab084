/*
 * Converts literal values when they are read, counting the read first so that even a failing
 * conversion of a watched node is noted. Rounding and truncation share one range check before the
 * cast to int.
 */
#include "expr/literals.h"

#include <cmath>

#include "core/error.h"
#include "core/rec/field.h"
#include "core/values/values.h"
#include "expr/expression_error.h"
#include "expr/missing.h"

namespace quendra::expr {
namespace {

// The range test is negated so that NaN, which fails both comparisons, throws too instead of
// reaching the cast.
int CheckedInt(double value) {
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) ThrowArithmetic(kIntegerOverflow);
  return static_cast<int>(value);
}

}  // namespace

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int RoundToInt(double value) {
  return CheckedInt(std::nearbyint(value));
}
int TruncToInt(double value) {
  return CheckedInt(std::trunc(value));
}

std::uint64_t WatchedReads() {
  return detail::gWatchedReads;
}

double TStringLiteral::AsFloat() const {
  NoteRead();
  if (text_.empty()) return 0;
  if (core::IsValidFloat(text_)) {
    try {
      return core::TextToFloat(text_);
    } catch (const core::CoreError&) {
      // reported below like any other text that is not a number
    }
  }
  ThrowPlain("%s is not a numeric value", {text_});
}

int TDateLiteral::AsInteger() const {
  NoteRead();
  return RoundToInt(day_);
}

std::string TDateLiteral::AsString() const {
  NoteRead();
  return core::DateValueToText(core::ftDateDMY, day_);
}

TMissingLiteral::TMissingLiteral() {
  NoteMissingLiteral();
}

}  // namespace quendra::expr

/*
 * Keeps the one set of missing-value counters that parsing clears and missing literals update.
 */
#include "expr/missing.h"

namespace quendra::expr {
namespace {
MissingCounters gCounters;
}

MissingCounters& Missing() {
  return gCounters;
}

// The RefCount > 0 test stops an expression without names from counting as missing through 0 == 0.
bool ResultIsMissing() {
  return gCounters.MissingSeen ||
         (gCounters.RefCount > 0 && gCounters.RefCount == gCounters.MissingRefCount);
}

void ResetMissingCounters() {
  gCounters.MissingSeen = false;
  gCounters.RefCount = 0;
  gCounters.MissingRefCount = 0;
  gCounters.MissingLiterals = 0;
}

void NoteMissingLiteral() {
  ++gCounters.MissingLiterals;
  if (gCounters.MissingPropagation) gCounters.MissingSeen = true;
}

}  // namespace quendra::expr

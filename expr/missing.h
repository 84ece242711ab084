#pragma once
// The missing-value counters: process-wide state that the executors read
// after each expression to decide whether its result counts as missing.

namespace quendra::expr {

struct MissingCounters {
  // Off after IGNOREMISSING while a check file is read; on at start and again
  // when the last data file closes.
  bool MissingPropagation = true;
  // Set when a missing literal was made while propagation was on.
  bool MissingSeen = false;
  // Number of field and variable names resolved in the expression.
  int RefCount = 0;
  // Number of those whose value was empty.
  int MissingRefCount = 0;
  // Number of missing literals made, whether propagation was on or not (a
  // compiled expression works out MissingSeen for each record from it).
  int MissingLiterals = 0;
};

// The counters of the last CreateExpression call.
MissingCounters& Missing();

// True when the result of the last expression is to be treated as missing
// (empty): a missing literal was seen, or every name referred to was empty.
bool ResultIsMissing();

// Called by CreateExpression before parsing: clears MissingSeen and the counts.
void ResetMissingCounters();

// Called for every missing literal made: sets MissingSeen while propagation is on.
void NoteMissingLiteral();

}  // namespace quendra::expr

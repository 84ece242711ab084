#pragma once
// Helpers for the expression tests: a small data file in memory and a way to
// show a parsed and read expression as "Type:value" or "ERR:message", either
// parsed for the one use (CreateExpression) or compiled (CompiledExpression).
// The test suites that read expressions run once for each path.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "expr/compiled_expression.h"
#include "expr/expression_error.h"
#include "expr/float_text.h"
#include "expr/missing.h"
#include "expr/parser.h"
#include "expr/resolver.h"

namespace quendra::expr::testing {

struct FieldSpec {
  const char* name;
  int type;
  int length;
  int decimals;
  const char* text;
};

inline std::unique_ptr<core::TDatafileInfo> MakeDatafile(const std::vector<FieldSpec>& fields) {
  auto df = core::NewDataFileInfo();
  for (const auto& def : fields) {
    auto f = std::make_unique<core::TeField>();
    f->FName = def.name;
    f->Felttype = static_cast<std::uint8_t>(def.type);
    f->FLength = static_cast<std::uint8_t>(def.length);
    f->FNumDecimals = static_cast<std::uint8_t>(def.decimals);
    f->FFieldText = def.text;
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

// Reads a node by its own type.
inline std::string Show(const TExpression& node) {
  switch (node.ExprType()) {
    case ValueType::String:
      return "String:" + node.AsString();
    case ValueType::Float:
      return "Float:" + FloatToText(node.AsFloat());
    case ValueType::Integer:
      return "Integer:" + IntToText(node.AsInteger());
    case ValueType::Boolean:
      return std::string("Boolean:") + (node.AsBoolean() ? "TRUE" : "FALSE");
    case ValueType::Missing:
      return "Missing:" + node.AsString();
    default:
      return std::string(TypeName(node.ExprType())) + ":?";
  }
}

enum class EvalPath { Parsed, Compiled };

inline EvalPath& CurrentPath() {
  static EvalPath path = EvalPath::Parsed;
  return path;
}

// A test suite that runs once for each path (see INSTANTIATE_BOTH_PATHS).
class BothPaths : public ::testing::TestWithParam<EvalPath> {
 protected:
  BothPaths() { CurrentPath() = GetParam(); }
  ~BothPaths() override { CurrentPath() = EvalPath::Parsed; }
};

#define INSTANTIATE_BOTH_PATHS(suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(                                                                \
      Paths, suite,                                                                        \
      ::testing::Values(::quendra::expr::testing::EvalPath::Parsed,                        \
                        ::quendra::expr::testing::EvalPath::Compiled),                     \
      [](const ::testing::TestParamInfo<::quendra::expr::testing::EvalPath>& info) {      \
        return info.param == ::quendra::expr::testing::EvalPath::Parsed ? "Parsed" : "Compiled"; \
      })

// Result and missing-value counters of one evaluation.
struct Outcome {
  std::string shown;
  MissingCounters counters;
  bool missing = false;
};

template <typename Build>
Outcome Evaluated(Build&& build) {
  Outcome o;
  try {
    o.shown = Show(build());
  } catch (const EExpression& e) {
    o.shown = std::string("ERR:") + e.what();
  }
  o.counters = Missing();
  o.missing = ResultIsMissing();
  return o;
}

inline void ExpectSameOutcome(const Outcome& compiled, const Outcome& parsed,
                              const std::string& text, const char* which) {
  EXPECT_EQ(compiled.shown, parsed.shown) << which << ": " << text;
  EXPECT_EQ(compiled.counters.RefCount, parsed.counters.RefCount) << which << ": " << text;
  EXPECT_EQ(compiled.counters.MissingRefCount, parsed.counters.MissingRefCount)
      << which << ": " << text;
  EXPECT_EQ(compiled.counters.MissingSeen, parsed.counters.MissingSeen) << which << ": " << text;
  EXPECT_EQ(compiled.missing, parsed.missing) << which << ": " << text;
}

// Parses and reads `text`; errors come back as "ERR:" and their message. On
// the compiled path the expression is evaluated twice (building its tree,
// then reusing it) and each result, counters included, must equal the
// parsed one; the counters are left as the second evaluation set them.
inline std::string Eval(const std::string& text, Resolver* resolver = nullptr) {
  IValue root;
  Outcome parsed = Evaluated([&]() -> const TExpression& {
    root = CreateExpression(text, resolver);
    return *root;
  });
  root.reset();
  auto* dataResolver = dynamic_cast<DataFileResolver*>(resolver);
  if (CurrentPath() == EvalPath::Parsed || (resolver && !dataResolver)) return parsed.shown;
  std::unique_ptr<CompiledExpression> compiled =
      dataResolver ? std::make_unique<CompiledExpression>(text, *dataResolver)
                   : std::make_unique<CompiledExpression>(text);
  Outcome first = Evaluated([&]() -> const TExpression& { return compiled->Evaluate(); });
  ExpectSameOutcome(first, parsed, text, "first evaluation");
  Outcome again = Evaluated([&]() -> const TExpression& { return compiled->Evaluate(); });
  ExpectSameOutcome(again, parsed, text, "second evaluation");
  return again.shown;
}

}  // namespace quendra::expr::testing

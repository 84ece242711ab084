// A single use parses the expression anew (parse plus evaluate of a typical
// filter against one record must reach 1,000,000 per second on one core); a
// walk over records reads it once and evaluates the compiled tree for each
// record, with values that change from record to record.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "expr/compiled_expression.h"
#include "expr/missing.h"
#include "expr/parser.h"
#include "expr/resolver.h"

namespace {

using namespace quendra;

std::unique_ptr<core::TDatafileInfo> Record() {
  auto df = core::NewDataFileInfo();
  struct FieldDef {
    const char* name;
    int type, length, decimals;
    const char* text;
  };
  for (const FieldDef& s : {FieldDef{"ID", core::ftIdNum, 8, 0, "1234"},
                        {"NAME", core::ftText, 20, 0, "John Smith"},
                        {"CITY", core::ftUpperText, 10, 0, "LONDON"},
                        {"SEX", core::ftText, 1, 0, "M"},
                        {"AGE", core::ftInteger, 3, 0, "34"},
                        {"WEIGHT", core::ftFloat, 5, 1, "72.5"},
                        {"BIRTH", core::ftDateDMY, 10, 0, "25/12/1990"},
                        {"Q1", core::ftInteger, 2, 0, ""}}) {
    auto f = std::make_unique<core::TeField>();
    f->FName = s.name;
    f->Felttype = static_cast<std::uint8_t>(s.type);
    f->FLength = static_cast<std::uint8_t>(s.length);
    f->FNumDecimals = static_cast<std::uint8_t>(s.decimals);
    f->FFieldText = s.text;
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

void Run(benchmark::State& state, const char* text) {
  auto df = Record();
  expr::DataFileResolver resolver(df.get());
  long long selected = 0;
  for (auto _ : state) {
    expr::IValue root = expr::CreateExpression(text, &resolver);
    selected += root->AsBoolean() && !expr::ResultIsMissing();
  }
  benchmark::DoNotOptimize(selected);
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseAndEvaluateFilter(benchmark::State& state) {
  Run(state, "(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)");
}
BENCHMARK(BM_ParseAndEvaluateFilter);

void BM_ParseAndEvaluateWithFunctions(benchmark::State& state) {
  Run(state,
      "(IF(YEAR(BIRTH) < 2000, UPPER(COPY(NAME, 1, 4)), CITY) = 'JOHN') AND RANGE(WEIGHT, 40, "
      "120)");
}
BENCHMARK(BM_ParseAndEvaluateWithFunctions);

// The compiled filter over records whose AGE and NAME alternate between
// three values, one of them blank.
void RunCompiled(benchmark::State& state, const char* text) {
  auto df = Record();
  expr::DataFileResolver resolver(df.get());
  expr::CompiledExpression compiled(text, resolver);
  const char* ages[] = {"34", "12", "71"};
  const char* names[] = {"John Smith", "", "Ann Example-Longname"};
  long long selected = 0, n = 0;
  for (auto _ : state) {
    df->FieldList[4]->FFieldText = ages[n % 3];
    df->FieldList[1]->FFieldText = names[n % 3];
    ++n;
    compiled.Evaluate();
    bool result = false;
    if (!compiled.ReadBoolean(result)) selected += result && !expr::ResultIsMissing();
  }
  benchmark::DoNotOptimize(selected);
  state.SetItemsProcessed(state.iterations());
}

void BM_CompiledFilter(benchmark::State& state) {
  RunCompiled(state, "(AGE >= 18) AND (SEX = 'M') OR ISBLANK(NAME)");
}
BENCHMARK(BM_CompiledFilter);

void BM_CompiledWithFunctions(benchmark::State& state) {
  RunCompiled(state,
              "(IF(YEAR(BIRTH) < 2000, UPPER(COPY(NAME, 1, 4)), CITY) = 'JOHN') AND "
              "RANGE(WEIGHT, 40, 120)");
}
BENCHMARK(BM_CompiledWithFunctions);

}  // namespace

BENCHMARK_MAIN();

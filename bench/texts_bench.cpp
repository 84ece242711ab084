#include <benchmark/benchmark.h>

#include "core/text/texts.h"

// Text lookup runs for every caption and message; it must stay cheap.
static void BM_GetTextBuiltin(benchmark::State& state) {
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quendra::core::GetText(20102 + (n++ & 7)));
  }
}
BENCHMARK(BM_GetTextBuiltin);

BENCHMARK_MAIN();

// Key index speed on a synthetic file of 1,000,000 records with two keys
// (KEY 1 UNIQUE on ID, KEY 2 on NAME): building with the uniqueness check,
// searching one key, sorting by the combined key.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_data.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"

namespace {

using namespace quendra::core;

using quendra::bench::Quiet;

// The path is worked out on the first call and kept for the whole process. An existing file and
// index from an earlier run are reused.
const std::string& Million() {
  static const std::string path = quendra::bench::MakeMillionRecordFile("million.rec", 1, true);
  return path;
}

std::unique_ptr<TDatafileInfo> Open(Quiet& ui) {
  auto df = NewDataFileInfo();
  df->RecFileName = Million();
  df->IsReadOnly = true;
  if (!OpenDataFile(ui, *df)) return nullptr;
  df->IndexCount = 2;
  // Keys are numbered from 1, but the fields they refer to are positions in FieldList counted from
  // 0, so key 1 is on the first field and key 2 on the second.
  df->IndexFields[1] = 0;
  df->IndexIsUnique[1] = true;
  df->IndexFields[2] = 1;
  return df;
}

void BM_BuildIndexWithUniqueCheck(benchmark::State& state) {
  Quiet ui;
  auto df = Open(ui);
  if (!df) return state.SkipWithError("cannot open the sample file");
  for (auto _ : state)
    if (!BuildIndex(ui, *df)) state.SkipWithError("build failed");
}
BENCHMARK(BM_BuildIndexWithUniqueCheck)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CheckUniqueKey(benchmark::State& state) {
  Quiet ui;
  auto df = Open(ui);
  if (!df || !OpenIndex(ui, *df)) return state.SkipWithError("cannot open the index");
  // DoNotOptimize keeps the compiler from dropping a call whose result is not used.
  for (auto _ : state) benchmark::DoNotOptimize(CheckUniqueKey(*df, 1));
}
BENCHMARK(BM_CheckUniqueKey)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SearchKey(benchmark::State& state) {
  Quiet ui;
  auto df = Open(ui);
  if (!df || !OpenIndex(ui, *df)) return state.SkipWithError("cannot open the index");
  SearchKey(*df, 1, KeyText(ftIdNum, "1"));  // the first search prepares the lookup
  // The fixed start value gives the same sequence of searches in every run.
  std::uint64_t x = 12345;
  for (auto _ : state) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the upper 31 bits, which vary better than the low bits of such a generator
    // and fit a positive number. The remainder plus 1 gives 1 to 1,000,000: 2,000,005 becomes 6.
    std::int32_t id = 1 + static_cast<std::int32_t>((x >> 33) % 1'000'000);
    benchmark::DoNotOptimize(SearchKey(*df, 1, KeyText(ftIdNum, std::to_string(id))));
  }
}
BENCHMARK(BM_SearchKey)->Unit(benchmark::kMicrosecond);

void BM_FirstSearchIncludingLookup(benchmark::State& state) {
  Quiet ui;
  auto df = Open(ui);
  for (auto _ : state) {
    // The index is opened again with the clock stopped, so each iteration times a first search and
    // not the opening.
    state.PauseTiming();
    bool ok = df && OpenIndex(ui, *df);
    state.ResumeTiming();
    if (!ok) return state.SkipWithError("cannot open the index");
    benchmark::DoNotOptimize(FindKey(*df, 2, "Smith7", FindDirection::Forward, 1));
  }
}
BENCHMARK(BM_FirstSearchIncludingLookup)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_SortByIndex(benchmark::State& state) {
  Quiet ui;
  auto df = Open(ui);
  if (!df || !OpenIndex(ui, *df)) return state.SkipWithError("cannot open the index");
  for (auto _ : state) SortByIndex(*df);
}
BENCHMARK(BM_SortByIndex)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

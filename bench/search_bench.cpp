// Find record over the 1,000,000-record sample: a criterion on a field that is
// no key reads the whole file (no record matches, so every record is tested),
// set beside `wc -l` of the same file; a criterion on a key field is answered
// from the key index.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/bench_data.h"
#include "core/index/key_index.h"
#include "core/values/values.h"
#include "entry/data_viewer_rows.h"
#include "entry/record_search.h"

namespace quendra::bench {
namespace {

const std::string& SampleFile() {
  static const std::string path = [] {
    std::string rec = MakeMillionRecordFile("search.rec", 21, true);
    std::filesystem::path chk = rec;
    chk.replace_extension(".chk");
    std::ofstream(chk, std::ios::binary) << "ID\r\n  KEY UNIQUE 1\r\nEND\r\n\r\nNAME\r\n  KEY 2\r\nEND\r\n";
    return rec;
  }();
  return path;
}

std::unique_ptr<core::TDatafileInfo> OpenSample(benchmark::State& state) {
  static Quiet ui;
  auto opened = entry::OpenForViewing(ui, SampleFile());
  if (!opened.df) state.SkipWithError("not opened");
  return std::move(opened.df);
}

void ScanFor(benchmark::State& state, const std::string& field, const std::string& criterion) {
  Quiet ui;
  auto df = OpenSample(state);
  if (!df) return;
  entry::TFindByExOptions options;
  if (entry::ParseCriteria(*df, {{field, criterion}}, options) || options.allKeys) {
    state.SkipWithError("criterion");
    return;
  }
  for (auto _ : state) {
    options.startRecord = core::NewRecord;
    entry::SearchResult r = entry::SearchDataFile(ui, *df, options, true);
    if (r.outcome != entry::SearchOutcome::NotFound) state.SkipWithError("a record matched");
  }
  state.SetItemsProcessed(state.iterations() * df->NumRecords);
}

// Equal: an upper-case text field of 10 characters on the first line of a record.
void BM_SearchNonKeyEqual(benchmark::State& state) { ScanFor(state, "CITY", "NOWHERE"); }
BENCHMARK(BM_SearchNonKeyEqual)->Unit(benchmark::kMillisecond)->UseRealTime();

// Contains, on a text field on the second line of a record.
void BM_SearchNonKeyContains(benchmark::State& state) { ScanFor(state, "NOTE", "*nothing*"); }
BENCHMARK(BM_SearchNonKeyContains)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick: `wc -l` of the same file, as a whole command.
void BM_WcLines(benchmark::State& state) {
  const std::string command = "wc -l '" + SampleFile() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
}
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// A key field: each search looks for the name of another record, from a new
// record through all records, answered from the index's lookup (built once
// before the loop; index_bench measures building it).
void BM_SearchKeyEqual(benchmark::State& state) {
  Quiet ui;
  auto df = OpenSample(state);
  if (!df) return;
  std::vector<std::string> names;
  for (std::int32_t r = 1; r <= df->NumRecords; r += 9973) names.push_back(core::Trim(core::ReadIndex(*df, 2, r)));
  entry::TFindByExOptions warm;
  if (entry::ParseCriteria(*df, {{"NAME", names[0]}}, warm) || !warm.allKeys) {
    state.SkipWithError("criterion");
    return;
  }
  entry::SearchDataFile(ui, *df, warm, false);
  std::size_t i = 0;
  for (auto _ : state) {
    entry::TFindByExOptions options;
    entry::ParseCriteria(*df, {{"NAME", names[i++ % names.size()]}}, options);
    entry::SearchResult r = entry::SearchDataFile(ui, *df, options, true);
    if (r.outcome != entry::SearchOutcome::Found) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_SearchKeyEqual)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quendra::bench

BENCHMARK_MAIN();

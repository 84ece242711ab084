// The data viewer over the 1,000,000-record sample: opening it (header, check
// file, index, key order, the first screen of rows) and scrolling, page by
// page, through rows not seen before, in record and in key order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/bench_data.h"
#include "entry/data_viewer_rows.h"

namespace quendra::bench {
namespace {

constexpr int kPageRows = 40;

const std::string& SampleFile() {
  static const std::string path = [] {
    std::string rec = MakeMillionRecordFile("viewer.rec", 21, true);
    // The keys come from the check file, as when a user opens the file.
    std::filesystem::path chk = rec;
    chk.replace_extension(".chk");
    std::ofstream(chk, std::ios::binary) << "ID\r\n  KEY UNIQUE 1\r\nEND\r\n\r\nNAME\r\n  KEY 2\r\nEND\r\n";
    return rec;
  }();
  return path;
}

void FetchPage(entry::DataViewerRows& rows, std::int32_t top) {
  for (std::int32_t r = top; r < top + kPageRows && r < rows.rowCount(); ++r)
    for (int c = 0; c < rows.columnCount(); ++c) benchmark::DoNotOptimize(rows.cell(r, c));
}

void BM_OpenViewerFirstScreen(benchmark::State& state) {
  Quiet ui;
  const std::string& path = SampleFile();
  for (auto _ : state) {
    auto opened = entry::OpenForViewing(ui, path);
    if (!opened.df) {
      state.SkipWithError("not opened");
      return;
    }
    entry::DataViewerRows rows(ui, *opened.df);
    if (!rows.hasKeyOrder()) {
      state.SkipWithError("no key order");
      return;
    }
    FetchPage(rows, 0);
  }
}
BENCHMARK(BM_OpenViewerFirstScreen)->Unit(benchmark::kMillisecond);

void Scroll(benchmark::State& state, bool keyOrder) {
  Quiet ui;
  auto opened = entry::OpenForViewing(ui, SampleFile());
  if (!opened.df) {
    state.SkipWithError("not opened");
    return;
  }
  entry::DataViewerRows rows(ui, *opened.df);
  if (keyOrder && !rows.hasKeyOrder()) {
    state.SkipWithError("no key order");
    return;
  }
  rows.setKeyOrder(keyOrder);
  std::int32_t top = 0;
  for (auto _ : state) {
    FetchPage(rows, top);
    top += kPageRows;
    if (top >= rows.rowCount()) top = 0;
  }
  state.SetItemsProcessed(state.iterations() * kPageRows);
}
void BM_ScrollRecordOrder(benchmark::State& state) { Scroll(state, false); }
void BM_ScrollKeyOrder(benchmark::State& state) { Scroll(state, true); }
BENCHMARK(BM_ScrollRecordOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollKeyOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quendra::bench

BENCHMARK_MAIN();

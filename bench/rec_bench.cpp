// Data file speed on a synthetic file of 1,000,000 records (20 fields of
// mixed types, two keys): appending with WriteRecord (index upkeep
// included) and reading every record in sequence.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_data.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"

namespace {

using namespace quendra::core;

using quendra::bench::Quiet;

// Must name the same folder as MakeMillionRecordFile, because the index of the sample is looked up
// here by name.
const std::string kDir = std::filesystem::temp_directory_path().string() + "/quendra-bench";

// The 1,000,000-record file, made once and reused by later runs.
const std::string& Million() {
  // The index benchmark uses the same file name and seed. Reuse checks only that the files exist,
  // so a different seed here would still return the records made earlier.
  static const std::string path = quendra::bench::MakeMillionRecordFile("million.rec", 1, true);
  return path;
}

std::unique_ptr<TDatafileInfo> OpenWithKeys(Quiet& ui, const std::string& path) {
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  if (!OpenDataFile(ui, *df)) return nullptr;
  // The keys are declared before OpenIndex, which works from this setup.
  df->IndexCount = 2;
  df->IndexFields[1] = 0;
  df->IndexIsUnique[1] = true;
  df->IndexFields[2] = 1;
  if (!OpenIndex(ui, *df)) return nullptr;
  return df;
}

void BM_AppendRecordWithKeys(benchmark::State& state) {
  Quiet ui;
  std::string copy = kDir + "/append.rec";
  // Appending goes to a copy, so the shared sample keeps its 1,000,000 records. Million() has to
  // run before the index is copied, since it creates both files.
  std::filesystem::copy_file(Million(), copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(kDir + "/million.eix", kDir + "/append.eix",
                             std::filesystem::copy_options::overwrite_existing);
  auto df = OpenWithKeys(ui, copy);
  if (!df) {
    state.SkipWithError("cannot open the sample file");
    return;
  }
  // Numbering goes on from the record count, so the first new ID is 1,000,001, with the name
  // "Appended1". Names repeat after 1,000 records, which key 2 allows because it is not unique.
  std::int64_t id = df->NumRecords;
  for (auto _ : state) {
    df->FieldList[0]->FFieldText = std::to_string(++id);
    df->FieldList[1]->FFieldText = "Appended" + std::to_string(id % 1000);
    WriteRecord(ui, *df, NewRecord);
  }
  state.counters["records"] = static_cast<double>(df->NumRecords);
  // Lets go of the data file before its files are deleted.
  df.reset();
  std::filesystem::remove(copy);
  std::filesystem::remove(kDir + "/append.eix");
}
// The file grows with each iteration, so a fixed count keeps the final size the same from run to
// run.
BENCHMARK(BM_AppendRecordWithKeys)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_ReadEveryRecord(benchmark::State& state) {
  Quiet ui;
  auto df = NewDataFileInfo();
  df->RecFileName = Million();
  df->IsReadOnly = true;
  if (!OpenDataFile(ui, *df)) {
    state.SkipWithError("cannot open the sample file");
    return;
  }
  for (auto _ : state) {
    // A new reader for each iteration starts the pass again at the first record; opening it is
    // part of the measured time.
    auto in = RecReader::Open(*df);
    std::int64_t n = 0;
    while (ReadNextRecord(*df, *in)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadEveryRecord)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

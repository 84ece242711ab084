// Saving a changed record in the data form with the audit trail on and off:
// what the trail adds to a save (reading the stored record, the entry, one
// append). A 100,000-record sample; each iteration changes the first
// record's NAME and saves it.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_data.h"
#include "core/audit/audit_trail.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "entry/entry_session.h"

namespace {

using namespace quendra;
using namespace quendra::core;
using quendra::bench::Quiet;

class NoForm : public entry::FormView {
 public:
  void focusField(int) override {}
  void setFieldText(int, const std::string&) override {}
};

// A fresh sample for each variant, with a trail when `audited`.
std::string Sample(bool audited) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "quendra-bench";
  fs::create_directories(dir);
  const fs::path rec = dir / (audited ? "audit-on.rec" : "audit-off.rec");
  fs::path trail = rec;
  trail.replace_extension(".audit");
  fs::remove(trail);
  Quiet ui;
  WriteSampleDataFile(ui, rec.string(), {.records = 100'000, .seed = 7, .keys = false});
  if (audited && !audit::EnableAudit(rec.string(), nullptr)) return {};
  return rec.string();
}

void SaveChangedRecord(benchmark::State& state, bool audited) {
  const std::string rec = Sample(audited);
  Quiet ui;
  NoForm form;
  auto df = NewDataFileInfo();
  df->RecFileName = rec;
  if (rec.empty() || !OpenDataFile(ui, *df))
    return state.SkipWithError("cannot open the sample file");
  df->AutoSave = true;
  entry::EntrySession session(*df, form, ui);
  session.begin();
  session.firstRecord();
  long long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    df->FieldList[1]->FFieldText = "Changed " + std::to_string(++n);
    df->CurRecModified = true;
    state.ResumeTiming();
    if (!session.saveRecord()) return state.SkipWithError("record not saved");
  }
}

void BM_SaveChangedRecordWithoutTrail(benchmark::State& state) {
  SaveChangedRecord(state, false);
}
void BM_SaveChangedRecordWithTrail(benchmark::State& state) {
  SaveChangedRecord(state, true);
}
BENCHMARK(BM_SaveChangedRecordWithoutTrail)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveChangedRecordWithTrail)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Data entry on a synthetic file of 1,000,000 records with two keys (KEY 1
// UNIQUE on ID, KEY 2 on NAME): opening it for entry and saving one new
// record, and leaving a unique key field (the duplicate search).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "bench/bench_data.h"
#include "core/index/key_index.h"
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

// Made anew each run: entry writes records into it.
const std::string& Million() {
  static const std::string path = quendra::bench::MakeMillionRecordFile("entry-million.rec", 3, false);
  return path;
}

// Opens the sample for entry as the data form does: fields, keys, index.
std::unique_ptr<TDatafileInfo> OpenForEntry(Quiet& ui, bool nameUnique) {
  auto df = NewDataFileInfo();
  df->RecFileName = Million();
  if (!OpenDataFile(ui, *df)) return nullptr;
  df->IndexCount = 2;
  df->IndexFields[1] = 0;
  df->IndexIsUnique[1] = true;
  df->IndexFields[2] = 1;
  df->IndexIsUnique[2] = nameUnique;
  df->FieldList[0]->FIndex = 1;
  df->FieldList[1]->FIndex = 2;
  df->AutoSave = true;
  if (!OpenIndex(ui, *df)) return nullptr;
  for (int k = 1; k <= df->IndexCount; ++k)
    if (df->IndexIsUnique[static_cast<std::size_t>(k)]) df->Index->PrepareLookup(k);
  return df;
}

void BM_OpenForEntryAndSaveOneRecord(benchmark::State& state) {
  Quiet ui;
  NoForm form;
  // The file and its index exist before the clock starts, as they do for a user.
  if (!OpenForEntry(ui, false)) return state.SkipWithError("cannot open the sample file");
  for (auto _ : state) {
    auto df = OpenForEntry(ui, false);
    if (!df) return state.SkipWithError("cannot open the sample file");
    entry::EntrySession session(*df, form, ui);
    session.begin();
    session.requestFocus(1);
    session.typeText("Newcomer");
    if (!session.saveRecord()) return state.SkipWithError("record not saved");
  }
}
BENCHMARK(BM_OpenForEntryAndSaveOneRecord)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LeaveUniqueKeyField(benchmark::State& state) {
  Quiet ui;
  NoForm form;
  auto df = OpenForEntry(ui, true);
  if (!df) return state.SkipWithError("cannot open the sample file");
  entry::EntrySession session(*df, form, ui);
  session.begin();
  session.requestFocus(1);
  session.typeText("Nobody has this");
  for (auto _ : state) {
    if (!session.leaveField()) return state.SkipWithError("key field refused");
    session.moveBackward();
  }
}
BENCHMARK(BM_LeaveUniqueKeyField)->Unit(benchmark::kMillisecond);

// The first leave after opening, which must not pay for building the search.
void BM_FirstLeaveOfUniqueKeyField(benchmark::State& state) {
  Quiet ui;
  NoForm form;
  std::unique_ptr<TDatafileInfo> df;
  std::optional<entry::EntrySession> session;
  for (auto _ : state) {
    state.PauseTiming();
    session.reset();  // closing the previous file is not what is measured
    df = OpenForEntry(ui, true);
    if (!df) return state.SkipWithError("cannot open the sample file");
    session.emplace(*df, form, ui);
    session->begin();
    session->requestFocus(1);
    session->typeText("Nobody");
    state.ResumeTiming();
    if (!session->leaveField()) return state.SkipWithError("key field refused");
  }
}
BENCHMARK(BM_FirstLeaveOfUniqueKeyField)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Times three questionnaire commands: parsing a form, making a data file from it, and revising a
 * data file that already holds records. The first two share one generated form of 2,000 fields,
 * while the revise run builds a small master file once and works on a fresh copy of it in each
 * iteration. The two that use files work in their own folders under the system's temporary folder
 * and remove them at the end. Prompts are answered in code, so no run waits for a user.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/qes/qes_parser.h"
#include "core/rec/rec_file.h"
#include "core/tools/make_datafile.h"
#include "core/tools/revise.h"

namespace {

using namespace quendra::core;

// Answers every question with OK or Yes and shows nothing.
class SilentInteraction : public Interaction {
 public:
  // Yes wins whenever it is among the offered buttons; otherwise the answer is OK, whether or not
  // it was offered.
  Button showMessage(const MessageRequest& r) override {
    return (r.buttons & mbYes) ? mbYes : mbOK;
  }
  std::optional<SecretString> askPassword(const PasswordRequest&) override { return std::nullopt; }
  std::optional<std::string> askText(const TextRequest&) override { return std::nullopt; }
  void progressBegin(const std::string&, long long) override {}
  void progressStep(long long, const std::string&) override {}
  void progressEnd() override {}
  bool cancelRequested() override { return false; }
};

// 900 lines with 2,000 fields of every common kind; every tenth question
// repeats an earlier one, so some names are made unique.
std::string LargeQuestionnaire() {
  const char* codes[] = {"##", "###.#", "______________", "<dd/mm/yyyy>", "<Y>", "<A  >", "####"};
  std::string text = "Large survey form\r\n";
  int fields = 0;
  for (int line = 2; line <= 900; ++line) {
    int perLine = fields + 3 <= 2000 - (900 - line) * 2 ? 3 : 2;
    if (line == 900) perLine = 2000 - fields;
    // A field number ending in 9 takes the name of the one nine before it, so field 19 is written
    // as Q10 again. The field codes repeat in a cycle of seven.
    for (int k = 0; k < perLine && fields < 2000; ++k, ++fields)
      text += std::string(k ? "  " : "") + "Item {Q" + std::to_string(fields % 10 == 9 ? fields - 9 : fields) + "} value " +
              codes[fields % 7];
    text += "\r\n";
  }
  return text;
}

void BM_ParseQuestionnaire2000Fields(benchmark::State& state) {
  const std::string text = LargeQuestionnaire();
  FixedPitchMeasure measure;
  for (auto _ : state) {
    auto df = NewDataFileInfo();
    // The copy is made inside the timed loop, so its cost is part of the result.
    std::string t = text;
    QesSettings s;
    if (!ParseQuestionnaire(*df, t, s, measure) || df->NumFields != 2000)
      state.SkipWithError("parse failed");
  }
}
BENCHMARK(BM_ParseQuestionnaire2000Fields)->Unit(benchmark::kMillisecond);

// Target: under 50 ms for the whole command (parse and write the data file).
void BM_MakeDataFile900Lines2000Fields(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "qes_bench_make";
  fs::create_directories(dir);
  std::string qes = (dir / "large.qes").string(), rec = (dir / "large.rec").string();
  // The temporary stream closes at the end of this statement, so the form is complete on disk
  // before MakeDataFile reads it.
  std::ofstream(qes, std::ios::binary) << LargeQuestionnaire();
  FixedPitchMeasure measure;
  SilentInteraction ui;
  for (auto _ : state) {
    // Each iteration has to create the file anew, so the one from the previous round is removed;
    // this too is timed.
    fs::remove(rec);
    MakeDataFileRequest r;
    r.qesFileName = qes;
    r.recFileName = rec;
    r.label = "Bench";
    if (MakeDataFile(ui, r, measure).status != MakeStatus::Created) state.SkipWithError("make failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_MakeDataFile900Lines2000Fields)->Unit(benchmark::kMillisecond);

// Revise of 100,000 records (one field widened, one added); the full-size
// comparison with cp is bench/revise_vs_cp.sh.
void BM_Revise100kRecords(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "qes_bench_revise";
  fs::create_directories(dir);
  std::string qes = (dir / "r.qes").string(), rec = (dir / "r.rec").string();
  std::string master = (dir / "master.rec").string();
  std::ofstream(qes, std::ios::binary) << "Name ______________ Age ## Weight ###.#\r\n";
  FixedPitchMeasure measure;
  SilentInteraction ui;
  MakeDataFileRequest make;
  make.qesFileName = qes;
  make.recFileName = master;
  make.label = "Bench";
  MakeDataFile(ui, make, measure);
  {
    std::ofstream out(master, std::ios::binary | std::ios::app);
    // The text follows the form's field widths without separators: 14 characters for Name, 2 for
    // Age and 5 for Weight, where " 71.5" is padded on the left.
    std::string record = RecordBytes("Someone       42 71.5", false);
    for (int i = 0; i < 100000; ++i) out << record;
  }
  // The same form path is overwritten only after the master was made from the first layout; the
  // revise below then sees the new one.
  std::ofstream(qes, std::ios::binary)
      << "Name ____________________ Age ## Weight ###.# Extra ___\r\n";
  for (auto _ : state) {
    state.PauseTiming();
    // Revising changes the file, so each round starts from an unrevised copy, made while the clock
    // is stopped.
    fs::copy_file(master, rec, fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    ReviseRequest r;
    r.qesFileName = qes;
    r.recFileName = rec;
    if (ReviseDataFile(ui, r, measure).status != ReviseStatus::Revised) state.SkipWithError("revise failed");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_Revise100kRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

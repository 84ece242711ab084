#include <benchmark/benchmark.h>

#include <string>

#include "checks/check_obj.h"
#include "core/rec/datafile.h"

// Reading the check file is part of opening a data file for entry; a large
// study file (1,000 field blocks, 200 label sets, 500 IF/LET commands) must
// read in well under 30 ms.

namespace {

constexpr int kFields = 1000;
constexpr int kLabelSets = 200;
constexpr int kIfBlocks = 250;  // each IF holds one LET: 500 commands

std::string BigCheckFile() {
  std::string t;
  t += "LABELBLOCK\r\n";
  for (int s = 0; s < kLabelSets; ++s) {
    t += "  LABEL set" + std::to_string(s) + "\r\n";
    for (int v = 1; v <= 10; ++v) t += "    " + std::to_string(v) + " \"Label number " + std::to_string(v) + "\"\r\n";
    t += "  END\r\n";
  }
  t += "END\r\n";
  for (int f = 0; f < kFields; ++f) {
    std::string name = "F" + std::to_string(f);
    t += name + "\r\n  RANGE 0 999\r\n  MUSTENTER\r\n  MISSINGVALUE 999\r\n";
    if (f < kLabelSets) t += "  COMMENT LEGAL USE set" + std::to_string(f) + "\r\n";
    if (f < kIfBlocks) {
      t += "  AFTER ENTRY\r\n    IF " + name + " > 10 THEN\r\n      " + name + " = " + name +
           " - 1\r\n    ENDIF\r\n  END\r\n";
    }
    t += "END\r\n";
  }
  return t;
}

void BM_ReadLargeCheckFile(benchmark::State& state) {
  const std::string text = BigCheckFile();
  for (auto _ : state) {
    auto df = quendra::core::NewDataFileInfo();
    for (int f = 0; f < kFields; ++f) {
      auto field = std::make_unique<quendra::core::TeField>();
      field->FName = "F" + std::to_string(f);
      field->Felttype = quendra::core::ftInteger;
      field->FLength = 3;
      df->FieldList.push_back(std::move(field));
    }
    quendra::checks::TCheckObj reader;
    bool ok = reader.ParseChecks(*df, text);
    if (!ok) state.SkipWithError("check file did not read clean");
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_ReadLargeCheckFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

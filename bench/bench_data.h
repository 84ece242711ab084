#pragma once
// Shared by the data file benchmarks: a user interaction that never asks, and
// the synthetic 1,000,000-record files (two keys) they run on.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/interaction.h"
#include "core/rec/rec_sample.h"

namespace quendra::bench {

class Quiet : public core::Interaction {
 public:
  core::Button showMessage(const core::MessageRequest&) override { return core::mbNo; }
  std::optional<core::SecretString> askPassword(const core::PasswordRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> askText(const core::TextRequest&) override { return std::nullopt; }
  void progressBegin(const std::string&, long long) override {}
  void progressStep(long long, const std::string&) override {}
  void progressEnd() override {}
  bool cancelRequested() override { return false; }
};

// Makes `name` in the benchmark folder: 1,000,000 records, KEY 1 UNIQUE on ID
// and KEY 2 on NAME. With `reuse`, a file and index left by an earlier run are
// kept (making them takes about 11 s). Returns the file's path.
inline std::string MakeMillionRecordFile(const std::string& name, std::uint64_t seed, bool reuse) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "quendra-bench";
  fs::create_directories(dir);
  const fs::path rec = dir / name;
  fs::path eix = rec;
  eix.replace_extension(".eix");
  if (reuse && fs::exists(rec) && fs::exists(eix)) return rec.string();
  Quiet ui;
  core::WriteSampleDataFile(ui, rec.string(), {.records = 1'000'000, .seed = seed, .keys = true});
  return rec.string();
}

}  // namespace quendra::bench

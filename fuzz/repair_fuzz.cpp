// Repairs a data file made of arbitrary bytes. No input may crash, hang or
// leak; besides, the damaged file stays as it was, nothing but the new file
// and its side file appears beside it, and what repair writes opens as a data
// file of exactly the records it kept, with no damage left, while the side
// file holds as many bytes as were reported left out.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/error.h"
#include "core/interaction.h"
#include "core/rec/rec_damage.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/tools/repair.h"

namespace {

namespace fs = std::filesystem;

class RepairFuzzUi : public quendra::core::Interaction {
 public:
  quendra::core::Button showMessage(const quendra::core::MessageRequest& r) override {
    if (r.buttons & quendra::core::mbNo) return quendra::core::mbNo;
    return quendra::core::mbOK;
  }
  std::optional<quendra::core::SecretString> askPassword(
      const quendra::core::PasswordRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> askText(const quendra::core::TextRequest&) override {
    return std::nullopt;
  }
  void progressBegin(const std::string&, long long) override {}
  void progressStep(long long, const std::string&) override {}
  void progressEnd() override {}
  bool cancelRequested() override { return false; }
};

const fs::path& RepairFolder() {
  static const fs::path folder =
      fs::temp_directory_path() / ("quendra-repair-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(folder);  // again after a test removed it
  return folder;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int RepairFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendra::core;
  const fs::path rec = RepairFolder() / "in.rec", out = RepairFolder() / "out.rec";
  const fs::path side = RepairSideFileName(out.string());
  for (const auto& e : fs::directory_iterator(RepairFolder())) fs::remove_all(e.path());
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream file(rec, std::ios::binary);
    file.write(input.data(), static_cast<std::streamsize>(input.size()));
  }
  RepairFuzzUi ui;
  const RepairResult result = RepairDataFile(ui, rec.string(), out.string());
  if (Bytes(rec) != input) std::abort();  // the damaged file is only read
  for (const auto& e : fs::directory_iterator(RepairFolder()))
    if (e.path() != rec && !(result.written && (e.path() == out || e.path() == side))) std::abort();
  if (!result.written) return 0;

  if (fs::exists(side) != (result.damagedPlaces > 0)) std::abort();
  if (fs::exists(side) && static_cast<std::int64_t>(fs::file_size(side)) != result.damagedBytes)
    std::abort();
  auto df = NewDataFileInfo();
  df->RecFileName = out.string();
  df->IsReadOnly = true;
  df->SkipPassword = true;
  if (!OpenDataFile(ui, *df) || df->NumRecords != result.keptRecords) std::abort();
  if (FindFirstDamage(*df)) std::abort();
  try {
    auto in = RecReader::Open(*df);
    if (!in) std::abort();
    std::int32_t n = 0;
    while (in->Next()) ++n;
    if (n != df->NumRecords) std::abort();
  } catch (const CoreError&) {
    std::abort();
  }
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return RepairFuzzOneInput(data, size);
}
#endif

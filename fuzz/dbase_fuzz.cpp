// Feeds arbitrary bytes to the dBase importer as a ".dbf" table. No input may
// crash, hang or leak; besides, a refused or failed table leaves nothing
// under the data file's name, nor a temporary file beside it; an imported one
// opens again with as many readable records as the import reported.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/error.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "exchange/dbase/dbase_reader.h"

namespace {

namespace fs = std::filesystem;

class DbaseFuzzUi : public quendra::core::Interaction {
 public:
  quendra::core::Button showMessage(const quendra::core::MessageRequest& r) override {
    if (r.buttons & quendra::core::mbNo) return quendra::core::mbNo;
    return quendra::core::mbOK;
  }
  std::optional<quendra::core::SecretString> askPassword(const quendra::core::PasswordRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> askText(const quendra::core::TextRequest&) override { return std::nullopt; }
  void progressBegin(const std::string&, long long) override {}
  void progressStep(long long, const std::string&) override {}
  void progressEnd() override {}
  bool cancelRequested() override { return false; }
};

const fs::path& DbaseFolder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("quendra-dbase-fuzz-" + std::to_string(::getpid()));
    return p;
  }();
  fs::create_directories(folder);  // again after a test removed it
  return folder;
}

}  // namespace

int DbaseFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dbf = DbaseFolder() / "in.dbf", rec = DbaseFolder() / "out.rec";
  for (const auto& e : fs::directory_iterator(DbaseFolder())) fs::remove_all(e.path());
  {
    std::ofstream out(dbf, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DbaseFuzzUi ui;
  quendra::exchange::DBaseImportRequest request;
  request.dbaseFile = dbf.string();
  request.dataFile = rec.string();
  const auto result = quendra::exchange::ImportDBaseFile(ui, request);
  if (result.status != quendra::exchange::DBaseImportStatus::Imported) {
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(DbaseFolder())) ++files;
    if (files != 1) std::abort();  // only the input may remain
    return 0;
  }
  // What was imported opens again with as many readable records as reported.
  auto df = quendra::core::NewDataFileInfo();
  df->RecFileName = rec.string();
  df->IsReadOnly = true;
  if (!quendra::core::OpenDataFile(ui, *df) || df->NumRecords != result.records) std::abort();
  try {
    for (std::int32_t r = 1; r <= df->NumRecords && r <= 64; ++r) quendra::core::ReadRecord(ui, *df, r);
  } catch (const quendra::core::CoreError&) {
    std::abort();
  }
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return DbaseFuzzOneInput(data, size);
}
#endif

// Feeds arbitrary bytes to the dBase importer as a ".dbf" table. No input may
// crash, hang or leak; besides, a refused or failed table leaves nothing
// under the data file's name, nor a temporary file beside it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/interaction.h"
#include "exchange/dbase/dbase_reader.h"

namespace {

namespace fs = std::filesystem;

class Silent : public quendra::core::Interaction {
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

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("quendra-dbase-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dbf = Folder() / "in.dbf", rec = Folder() / "out.rec";
  for (const auto& e : fs::directory_iterator(Folder())) fs::remove_all(e.path());
  {
    std::ofstream out(dbf, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Silent ui;
  quendra::exchange::DBaseImportRequest request;
  request.dbaseFile = dbf.string();
  request.dataFile = rec.string();
  const auto result = quendra::exchange::ImportDBaseFile(ui, request);
  if (result.status != quendra::exchange::DBaseImportStatus::Imported) {
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Folder())) ++files;
    if (files != 1) std::abort();  // only the input may remain
  }
  return 0;
}

// Feeds arbitrary bytes to the Stata importer as a .dta file (any of the four
// dialects, either byte order; the input's length picks the name case). The
// structure reader must accept or refuse with its own error; what it accepts
// is imported into a data file that must open again with every record and
// every variable, and a check file that reads without errors; a refused
// import leaves nothing but the input behind.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "checks/apply_checks.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "exchange/export_error.h"
#include "exchange/stata/stata_reader.h"

namespace {

namespace fs = std::filesystem;

// Says yes where asked (rounding, an existing check file), so the import goes
// as far as it can; cancels passwords.
class StataFuzzUi : public quendra::core::Interaction {
 public:
  quendra::core::Button showMessage(const quendra::core::MessageRequest& r) override {
    if (r.buttons & quendra::core::mbYes) return quendra::core::mbYes;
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

const fs::path& StataFolder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("quendra-stata-fuzz-" + std::to_string(::getpid()));
    return p;
  }();
  fs::create_directories(folder);  // again after a test removed it
  return folder;
}

int CountFiles(const fs::path& folder) {
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++files;
  return files;
}

}  // namespace

int StataFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendra;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int nameCase = static_cast<int>(size % 3);
  exchange::StataFile parsed;
  try {
    parsed = exchange::ParseStataFile(bytes, nameCase);
  } catch (const exchange::ExportError&) {
    return 0;  // refused with a message: the right outcome for a damaged file
  }
  if (parsed.variables.empty() || parsed.dataOffset > size) std::abort();

  const fs::path folder = StataFolder();
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  const fs::path dta = folder / "in.dta", rec = folder / "out.rec";
  {
    std::ofstream out(dta, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  StataFuzzUi ui;
  exchange::StataImportRequest request;
  request.stataFile = dta.string();
  request.dataFile = rec.string();
  request.nameCase = nameCase;
  request.checkFileAnswer = core::mbYes;
  const exchange::StataImportResult result = exchange::ImportStataFile(ui, request);
  if (result.status != exchange::StataImportStatus::Imported) {
    if (CountFiles(folder) != 1) std::abort();  // only the input may remain
    return 0;
  }
  if (result.records != parsed.nobs) std::abort();

  // What was imported opens again with every record and variable.
  auto df = core::NewDataFileInfo();
  df->RecFileName = rec.string();
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) std::abort();
  std::size_t fields = 0;
  for (const auto& f : df->FieldList) fields += f->Felttype != core::ftQuestion;
  if (fields != parsed.variables.size() || df->NumRecords != parsed.nobs) std::abort();
  try {
    for (std::int32_t r = 1; r <= df->NumRecords && r <= 64; ++r) core::ReadRecord(ui, *df, r);
  } catch (const core::CoreError&) {
    std::abort();
  }
  // The check file written with the value labels reads back without errors.
  if (!result.checkFile.empty() && !checks::ApplyCheckFile(ui, *df).ok) std::abort();
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return StataFuzzOneInput(data, size);
}
#endif

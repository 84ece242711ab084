// Opens a data file made of arbitrary bytes and reads all its records, both
// at random and in sequence, and builds an index on its first data field.
// Any failure must be a reported error, never a crash or a stray read.

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>

#include "core/index/key_index.h"
#include "core/rec/rec_file.h"

namespace {

// Answers every question with its safe default and cancels passwords.
class SilentInteraction : public quendra::core::Interaction {
 public:
  quendra::core::Button showMessage(const quendra::core::MessageRequest& r) override {
    if (r.buttons & quendra::core::mbCancel) return quendra::core::mbCancel;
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

void Exercise(const std::string& path, bool skipPassword) {
  using namespace quendra::core;
  SilentInteraction ui;
  auto df = NewDataFileInfo();
  df->RecFileName = path;
  df->SkipPassword = skipPassword;
  if (!OpenDataFile(ui, *df)) return;
  try {
    for (std::int32_t r = 1; r <= df->NumRecords && r <= 64; ++r) ReadRecord(ui, *df, r);
    if (auto in = RecReader::Open(*df))
      while (ReadNextRecord(*df, *in)) {
      }
    for (std::size_t i = 0; i < df->FieldList.size(); ++i) {
      if (df->FieldList[i]->Felttype == ftQuestion) continue;
      df->IndexCount = 1;
      df->IndexFields[1] = static_cast<std::int32_t>(i);
      df->IndexIsUnique[1] = true;
      if (OpenIndex(ui, *df)) {
        SortByIndex(*df);
        CheckUniqueKey(*df, 1);
        FindKey(*df, 1, "1", FindDirection::Forward, 1);
      }
      break;
    }
  } catch (const CoreError&) {
    // A reported failure is a correct outcome for a damaged file.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string dir = [] {
    char templ[] = "/tmp/rec_fuzz_XXXXXX";
    const char* made = ::mkdtemp(templ);
    return std::string(made ? made : "/tmp");
  }();
  const std::string path = dir + "/f.rec";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  Exercise(path, true);
  Exercise(path, false);
  std::remove((dir + "/f.eix").c_str());
  std::remove(path.c_str());
  return 0;
}

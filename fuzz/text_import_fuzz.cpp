// Feeds arbitrary bytes to the text import as the text file, over a fixed
// questionnaire with a field of each kind. The first two bytes pick the
// options (fixed or delimited, quotes, first line skipped, date order and
// separator, the zero and four-digit rules, the delimiter); the rest is the
// file. An import either succeeds, and the new data file opens again with as
// many readable records as it reports, or it fails and leaves nothing under
// the data file's name nor a work file beside it.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/interaction.h"
#include "core/qes/text_measure.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/values/values.h"
#include "exchange/text_import/text_import.h"

namespace {

namespace fs = std::filesystem;

class TextFuzzUi : public quendra::core::Interaction {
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

// A field of each kind the import converts.
constexpr std::string_view kTextFuzzQes =
    "ID <IDNUM>\r\nN ####\r\nF ##.##\r\nNAME ________\r\nUP <A   >\r\nDMY <dd/mm/yyyy>\r\n"
    "MDY <mm/dd/yy>\r\nYMD <yyyy/mm/dd>\r\nOK <Y>\r\nSX <S    >\r\n";

const fs::path& TextFuzzFolder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("quendra-text-fuzz-" + std::to_string(::getpid()));
    return p;
  }();
  fs::create_directories(folder);  // again after a test removed it
  return folder;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// The options the first two bytes pick.
quendra::exchange::TextImportOptions TextFuzzOptions(std::uint8_t a, std::uint8_t b) {
  using namespace quendra::exchange;
  static constexpr char kDelimiters[] = {';', ',', '\t', ' ', '|', ':', '.', '"'};
  static constexpr char kDateSeparators[] = {'/', '-', '.', 0};
  TextImportOptions o;
  o.fixedFormat = a & 1;
  o.quotes = static_cast<TextQuotes>(((a >> 1) & 3) % 3);
  o.skipFirstLine = (a >> 3) & 1;
  o.dateOrder = static_cast<DateOrder>(((a >> 4) & 3) % 3);
  o.zeroPrefix = (a >> 6) & 1;
  o.fourDigitYears = (a >> 7) & 1;
  o.delimiter = kDelimiters[b & 7];
  o.dateSeparator = kDateSeparators[(b >> 3) & 3];
  return o;
}

int TextImportFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quendra;
  if (size < 2) return 0;
  const fs::path folder = TextFuzzFolder();
  for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
  const fs::path qes = folder / "in.qes", txt = folder / "in.txt", rec = folder / "out.rec";
  WriteFile(qes, kTextFuzzQes);
  WriteFile(txt, std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));

  TextFuzzUi ui;
  exchange::TextImportRequest request;
  request.qesFile = qes.string();
  request.textFile = txt.string();
  request.dataFile = rec.string();
  request.options = TextFuzzOptions(data[0], data[1]);
  request.label = std::string("Fuzz");
  core::FixedPitchMeasure measure;
  const exchange::TextImportResult result = exchange::ImportTextFile(ui, request, measure);
  if (result.status == exchange::TextImportStatus::QesErrors) std::abort();  // the questionnaire is sound
  if (result.status != exchange::TextImportStatus::Imported) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path() != qes && e.path() != txt) std::abort();  // nothing new may remain
    return 0;
  }

  auto df = core::NewDataFileInfo();
  df->RecFileName = rec.string();
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df) || df->NumRecords != result.records) std::abort();
  try {
    for (std::int32_t r = 1; r <= df->NumRecords && r <= 64; ++r) {
      core::ReadRecord(ui, *df, r);
      // Numbers and dates arrive as their fields take them.
      for (const auto& f : df->FieldList) {
        std::string v = core::Trim(f->FFieldText);
        if (v.empty()) continue;
        const bool valid = f->Felttype == core::ftInteger || f->Felttype == core::ftIdNum ? core::IsValidInteger(v)
                           : f->Felttype == core::ftFloat                                 ? core::IsValidFloat(v)
                           : core::IsDateType(f->Felttype)                                 ? core::IsValidDate(v, f->Felttype)
                                                                                           : true;
        if (!valid) std::abort();
      }
    }
  } catch (const core::CoreError&) {
    std::abort();
  }
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return TextImportFuzzOneInput(data, size);
}
#endif

// Feeds arbitrary bytes to the check file reader as a check file for a data
// file with one field of every kind. The first byte picks revise mode and the
// report form; no input may crash, hang or leak.

#include <cstddef>
#include <cstdint>
#include <string>

#include "checks/check_obj.h"
#include "core/datafile.h"

namespace {

struct FieldSpec {
  const char* name;
  std::uint8_t type;
  std::uint8_t length;
};

constexpr FieldSpec kFields[] = {
    {"ID", quendra::core::ftIdNum, 5},       {"AGE", quendra::core::ftInteger, 3},
    {"NAME", quendra::core::ftText, 30},     {"SEX", quendra::core::ftUpperText, 1},
    {"SMOKER", quendra::core::ftBoolean, 1}, {"WEIGHT", quendra::core::ftFloat, 5},
    {"VDATE", quendra::core::ftDateDMY, 10}, {"MDATE", quendra::core::ftDateMDY, 10},
    {"YDATE", quendra::core::ftDateYMD, 10}, {"TODAY", quendra::core::ftTodayDMY, 10},
    {"Q", quendra::core::ftQuestion, 0},     {"SNDX", quendra::core::ftSoundex, 20},
    {"CIGS", quendra::core::ftInteger, 2},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto df = quendra::core::NewDataFileInfo();
  if (!df) return 0;
  df->RecFileName = "/nonexistent/fuzz.rec";
  df->ChkFileName = "/nonexistent/fuzz.chk";
  for (const auto& def : kFields) {
    auto f = std::make_unique<quendra::core::TeField>();
    f->FName = def.name;
    f->Felttype = def.type;
    f->FLength = def.length;
    df->FieldList.push_back(std::move(f));
  }
  quendra::checks::TCheckObj reader;  // no interaction: revise questions answer No
  reader.ReviseMode = (data[0] & 1) != 0;
  reader.ShowLines = (data[0] & 2) != 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  reader.ParseChecks(*df, text);
  (void)reader.ErrorText();
  return 0;
}

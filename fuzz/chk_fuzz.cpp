// Feeds arbitrary bytes to the check file reader as a check file for a data
// file with one field of every kind. The first byte picks revise mode and the
// report form; no input may crash, hang or leak. An input that reads without
// errors must also survive the check writer: written as a check file and
// read again it gives the same checks, and written again the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "checks/check_file_save.h"
#include "checks/check_model_compare.h"
#include "checks/check_obj.h"
#include "checks/check_writer.h"
#include "core/rec/datafile.h"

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
    {"CIGS", quendra::core::ftInteger, 2},   {"VISITDATE", quendra::core::ftDateDMY, 10},
    {"DIAGNOSIS", quendra::core::ftInteger, 1},
};

std::unique_ptr<quendra::core::TDatafileInfo> NewDatafile() {
  auto df = quendra::core::NewDataFileInfo();
  if (!df) return df;
  df->RecFileName = "/nonexistent/fuzz.rec";
  df->ChkFileName = "/nonexistent/fuzz.chk";
  for (const auto& def : kFields) {
    auto f = std::make_unique<quendra::core::TeField>();
    f->FName = def.name;
    f->Felttype = def.type;
    f->FLength = def.length;
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

// Control characters (NUL among them) are shown as \xNN so the report shows
// every byte of what differs.
std::string Visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 32 && c != '\n' && c != '\r') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

[[noreturn]] void RoundTripFailed(const std::string& what, const std::string& written) {
  std::fprintf(stderr, "check writer round trip: %s\n--- written ---\n%s\n", Visible(what).c_str(),
               Visible(written).c_str());
  std::abort();
}

}  // namespace

int ChkFuzzOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto df = NewDatafile();
  if (!df) return 0;
  quendra::checks::TCheckObj reader;  // no interaction: revise questions answer No
  reader.ReviseMode = (data[0] & 1) != 0;
  reader.ShowLines = (data[0] & 2) != 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool ok = reader.ParseChecks(*df, text);
  (void)reader.ErrorText();
  if (!ok || reader.ErrorCount() != 0) return 0;

  const std::string written = quendra::checks::CheckFileText(*df);
  auto again = NewDatafile();
  if (!again) return 0;
  quendra::checks::TCheckObj second;
  second.ReviseMode = reader.ReviseMode;
  second.ShowLines = reader.ShowLines;
  // The file's bytes, not the text: text whose bytes read as UTF-8 is saved
  // as UTF-8 with a byte-order mark.
  const std::string fileBytes =
      quendra::checks::EncodeCheckText(written, quendra::checks::CheckFileEncoding::Cp1252);
  if (!second.ParseChecks(*again, fileBytes) || second.ErrorCount() != 0)
    RoundTripFailed("the written text does not read cleanly:\n" + second.ErrorText(), written);
  std::string difference = quendra::checks::CheckModelDifference(*df, *again);
  if (!difference.empty()) RoundTripFailed(difference, written);
  if (quendra::checks::CheckFileText(*again) != written) RoundTripFailed("written twice, the bytes differ", written);
  return 0;
}

#ifndef QUENDRA_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return ChkFuzzOneInput(data, size);
}
#endif

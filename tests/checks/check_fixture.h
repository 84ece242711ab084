#pragma once
// A data file built by hand for the check reader tests, and helpers to read
// check text into it and look at the report.

#include <memory>
#include <string>
#include <vector>

#include "checks/check_obj.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::checks::test {

struct FieldSpec {
  const char* name;
  int type;
  int length;
  int decimals = 0;
};

// ID, AGE, NAME, SEX, SMOKER, WEIGHT, VDATE, TODAY, Q (a question), CIGS.
inline std::vector<FieldSpec> DefaultFields() {
  return {{"ID", core::ftIdNum, 5},        {"AGE", core::ftInteger, 3},    {"NAME", core::ftText, 30},
          {"SEX", core::ftUpperText, 1},   {"SMOKER", core::ftBoolean, 1}, {"WEIGHT", core::ftFloat, 5, 1},
          {"VDATE", core::ftDateDMY, 10},  {"TODAY", core::ftTodayDMY, 10}, {"Q", core::ftQuestion, 0},
          {"CIGS", core::ftInteger, 2}};
}

inline std::unique_ptr<core::TDatafileInfo> MakeDatafile(const std::vector<FieldSpec>& fields = DefaultFields()) {
  auto df = core::NewDataFileInfo();
  df->RecFileName = "/tmp/quendra-checks-test/clinic.rec";
  df->ChkFileName = "/tmp/quendra-checks-test/clinic.chk";
  for (const auto& def : fields) {
    auto f = std::make_unique<core::TeField>();
    f->ResetCheckProperties();
    f->FName = def.name;
    f->Felttype = static_cast<std::uint8_t>(def.type);
    f->FLength = static_cast<std::uint8_t>(def.length);
    f->FNumDecimals = static_cast<std::uint8_t>(def.decimals);
    df->FieldList.push_back(std::move(f));
  }
  return df;
}

// Check text from lines joined with CR LF.
inline std::string Chk(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// One report line per error: "Line n: message".
inline std::string ErrorLine(int line, int textNumber) {
  return core::Format(core::GetText(22702), {std::to_string(line), core::GetText(textNumber)});
}
inline std::string ErrorLine(int line, const std::string& message) {
  return core::Format(core::GetText(22702), {std::to_string(line), message});
}

struct Read {
  std::unique_ptr<core::TDatafileInfo> df;
  std::unique_ptr<TCheckObj> reader;
  bool ok = false;
  const core::TeField& field(const char* name) const { return *df->GetField(name); }
  const std::vector<std::string>& errors() const { return reader->ErrorLines(); }
};

// Reads `text` into a new data file; errors are reported one line each.
inline Read ReadChecks(const std::string& text, core::Interaction* ui = nullptr, bool revise = false,
                       bool showLines = false) {
  Read r;
  r.df = MakeDatafile();
  r.reader = std::make_unique<TCheckObj>(ui);
  r.reader->ShowLines = showLines;
  r.reader->ReviseMode = revise;
  r.ok = r.reader->ParseChecks(*r.df, text);
  return r;
}

}  // namespace quendra::checks::test

#pragma once
// A small data file for the export tests: six records of mixed field types
// (a separator, a quote and empty values inside), record 4 deleted, and an
// optional check file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "support/scripted_interaction.h"

namespace quendra::testing {

struct FixtureRecord {
  std::vector<std::string> values;  // ID, NAME, AGE, COLOR, BORN, WEIGHT
  bool deleted = false;
};

inline const std::vector<FixtureRecord>& FixtureRecords() {
  static const std::vector<FixtureRecord> records{
      {{"1", "Hansen", "40", "1", "01/02/1980", "70.5"}},
      {{"2", "Alder; Jr", "25", "2", "", "60.0"}},
      {{"3", "Say \"hi\"", "33", "1", "15/06/1990", ""}},
      {{"4", "", "51", "2", "31/12/1970", "80.1"}, true},
      {{"5", "Berg", "", "1", "05/05/2005", "55.5"}},
      {{"6", "Zeta", "19", "2", "01/01/2001", ""}},
  };
  return records;
}

// Writes `path` with the fixture's fields (a question line between NAME and
// AGE) and records; `checkText` (when not empty) becomes its check file.
inline void WriteFixtureDataFile(const std::string& path, const std::string& checkText = "",
                                 const std::vector<FixtureRecord>& records = FixtureRecords()) {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  df->FileLabel = "Export fixture";
  df->FieldList.push_back(MakeField("ID", core::ftIdNum, 4, "Id number"));
  df->FieldList.push_back(MakeField("NAME", core::ftText, 20, "Name of person"));
  df->FieldList.push_back(MakeField("", core::ftQuestion, 0, "-- body --"));
  df->FieldList.push_back(MakeField("AGE", core::ftInteger, 3, "Age"));
  df->FieldList.push_back(MakeField("COLOR", core::ftInteger, 1, "Colour"));
  df->FieldList.push_back(MakeField("BORN", core::ftDateDMY, 10, "Born"));
  df->FieldList.push_back(MakeField("WEIGHT", core::ftFloat, 5, "Weight", 1));
  ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
  auto out = core::RecWriter::Append(*df);
  ASSERT_TRUE(out);
  const int positions[] = {0, 1, 3, 4, 5, 6};
  for (const auto& r : records) {
    for (std::size_t i = 0; i < 6; ++i) df->FieldList[static_cast<std::size_t>(positions[i])]->FFieldText = r.values[i];
    df->CurRecDeleted = r.deleted;
    core::WriteNextRecord(*df, *out);
  }
  out->Close();
  std::string chk = path.substr(0, path.size() - 4) + ".chk";
  if (!checkText.empty()) WriteBytes(chk, checkText);
}

// Opens `path` for reading as the export flow does.
inline std::unique_ptr<core::TDatafileInfo> OpenFixture(core::Interaction& ui, const std::string& path) {
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return nullptr;
  return df;
}

}  // namespace quendra::testing

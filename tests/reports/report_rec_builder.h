#pragma once
// Small data files for the report tests, written through the data file
// library: fields, a label, rows of values (a row may be marked deleted)
// and an optional check file beside the data file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "support/scripted_interaction.h"

namespace quendra::testing {

struct FieldDef {
  std::string name;
  int type = core::ftInteger;
  int length = 2;
  int decimals = 0;
};

struct Row {
  std::vector<std::string> values;
  bool deleted = false;
};

inline void WriteDataFile(const std::string& path, const std::vector<FieldDef>& fields,
                          const std::vector<Row>& rows, const std::string& label = "",
                          const std::string& password = "") {
  auto df = core::NewDataFileInfo();
  ASSERT_TRUE(df);
  df->RecFileName = path;
  df->FileLabel = label;
  int y = 1;
  for (const auto& f : fields) {
    auto field = MakeField(f.name, f.type, f.length, f.name, f.decimals);
    field->FQuestX = 1;
    field->FQuestY = y;
    field->FFieldX = 20;
    field->FFieldY = y++;
    df->FieldList.push_back(std::move(field));
  }
  if (!password.empty()) df->Key = core::SecretString(password);
  ScriptedInteraction ui;
  ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created) << path;
  auto out = core::RecWriter::Append(*df);
  ASSERT_TRUE(out);
  for (const auto& row : rows) {
    ASSERT_EQ(row.values.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) df->FieldList[i]->FFieldText = row.values[i];
    df->CurRecDeleted = row.deleted;
    core::WriteNextRecord(*df, *out);
  }
  out->Close();
}

}  // namespace quendra::testing

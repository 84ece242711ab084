#pragma once
// Small data files of any shape for the dBase, Excel, SPSS and SAS tests, and
// a one-call export of them through the export flow.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/rec/datafile.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_support.h"
#include "core/rec/rec_writer.h"
#include "exchange/export_options.h"
#include "exchange/run_export.h"
#include "support/scripted_interaction.h"

namespace quendra::testing {

struct ColumnSpec {
  std::string name;
  int type;
  int length;
  int decimals = 0;
  std::string label;  // question text and variable label
};

struct RowSpec {
  std::vector<std::string> values;
  bool deleted = false;
};

// Writes the data file `path` (and its check file when `checkText` is not empty).
inline void WriteDataFile(const std::string& path, const std::vector<ColumnSpec>& columns,
                          const std::vector<RowSpec>& rows, const std::string& checkText = "",
                          const std::string& fileLabel = "") {
  ScriptedInteraction ui;
  auto df = core::NewDataFileInfo();
  df->RecFileName = path;
  df->FileLabel = fileLabel;
  for (const ColumnSpec& c : columns)
    df->FieldList.push_back(MakeField(c.name, c.type, c.length, c.label.empty() ? c.name : c.label, c.decimals));
  ASSERT_EQ(core::CreateDataFile(ui, *df), core::CreateResult::Created);
  auto out = core::RecWriter::Append(*df);
  ASSERT_TRUE(out);
  for (const RowSpec& r : rows) {
    for (std::size_t i = 0; i < columns.size(); ++i) df->FieldList[i]->FFieldText = r.values.at(i);
    df->CurRecDeleted = r.deleted;
    core::WriteNextRecord(*df, *out);
  }
  out->Close();
  if (!checkText.empty()) WriteBytes(path.substr(0, path.size() - 4) + ".chk", checkText);
}

// Exports the data file `rec` by `kind` to `output` with every field and
// record (deleted ones too when `withDeleted`), answering questions from `ui`.
inline exchange::ExportResult ExportFile(ScriptedInteraction& ui, const std::string& rec, exchange::ExportKind kind,
                                         const std::string& output, bool withDeleted = false) {
  auto df = core::NewDataFileInfo();
  df->RecFileName = rec;
  df->IsReadOnly = true;
  if (!core::OpenDataFile(ui, *df)) return {};
  exchange::ExportOptions o = exchange::DefaultExportOptions(*df, kind);
  o.outputFile = output;
  o.skipDeleted = !withDeleted;
  return exchange::RunExport(ui, *df, kind, o);
}

}  // namespace quendra::testing

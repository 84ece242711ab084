/*
 * Carries the record and field choices of the command line over into ExportOptions. The data file
 * must be open already, since the last record number and the field numbers come from it. A false
 * result means the usage error is printed and options may be partly filled.
 */
#include "cli/record_options.h"

#include "core/text/codepage.h"
#include "core/values/values.h"
#include "exchange/record_walk.h"

namespace quendra::cli {

const std::vector<std::string>& RecordSelectionFlags() {
  static const std::vector<std::string> flags{"--include-deleted", "--file-order"};
  return flags;
}

const std::vector<std::string>& RecordSelectionValues() {
  static const std::vector<std::string> values{"--from", "--to", "--filter", "--fields"};
  return values;
}

bool ApplyRecordSelection(const std::string& command, const ParsedArgs& p, const core::TDatafileInfo& df,
                          exchange::ExportOptions& options) {
  auto from = p.value("--from");
  auto to = p.value("--to");
  for (const auto& end : {from, to})
    if (end && !exchange::IsWholeNumber(*end)) {
      UsageError(command, "--from and --to take a record number");
      return false;
    }
  if (from || to) {
    // One end is enough: in a file of 200 records --from 5 takes 5 to 200, and --to 10 takes 1 to
    // 10.
    options.allRecords = false;
    options.fromRecord = from ? *from : "1";
    options.toRecord = to ? *to : std::to_string(df.NumRecords);
  }
  if (auto given = p.value("--filter")) {
    auto filter = ArgumentText(command, "--filter", *given);
    if (!filter) return false;
    options.useFilter = true;
    options.filterText = *filter;
  }
  options.skipDeleted = !p.has("--include-deleted");
  options.useIndexOrder = !p.has("--file-order");
  if (auto list = p.value("--fields")) {
    options.fields.clear();
    std::string item;
    auto given = ArgumentText(command, "--fields", *list);
    if (!given) return false;
    // The added comma closes the last name, so no step is needed after the loop. In A,,B the empty
    // item between the commas is skipped.
    const std::string names = *given + ",";
    for (char c : names) {
      if (c != ',') {
        item += c;
        continue;
      }
      const std::string name = core::Trim(item);
      item.clear();
      if (name.empty()) continue;
      const int n = df.GetFieldNumber(name);
      // A question field is refused like an unknown name. The name goes back to UTF-8 because
      // UsageError writes its text unchanged.
      if (n < 0 || df.FieldList[static_cast<std::size_t>(n)]->Felttype == core::ftQuestion) {
        UsageError(command, "no field named " + core::Cp1252ToUtf8(name) + " in " + df.RecFileName);
        return false;
      }
      options.fields.push_back(n);
    }
  }
  return true;
}

}  // namespace quendra::cli

#pragma once
// The record and field selection options shared by the subcommands that walk
// records the way exports do (export, list): --from, --to, --filter,
// --include-deleted, --file-order, --fields.

#include <string>
#include <vector>

#include "cli/options.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"

// The help lines of these options, for the commands' help texts.
#define QUENDRA_RECORD_SELECTION_HELP                                                          \
  "  --from N           first record number to take (default 1)\n"                            \
  "  --to N             last record number to take (default the last record)\n"               \
  "  --filter EXPR      take only records where EXPR is true, e.g. \"(AGE>18) AND (SEX='M')\";\n" \
  "                     a filter with AND or OR needs brackets\n"                             \
  "  --include-deleted  also take records marked as deleted\n"                                \
  "  --file-order       record order of the file, not of the key index\n"                    \
  "  --fields A,B,...   these fields in this order, each once (default: every field)\n"

namespace quendra::cli {

// Option names for ParseArgs.
const std::vector<std::string>& RecordSelectionFlags();
const std::vector<std::string>& RecordSelectionValues();

// Fills the selection part of `options` from `p` for the open data file
// `df`. Returns false after printing a usage error (unknown field name, a
// range end that is not a number).
bool ApplyRecordSelection(const std::string& command, const ParsedArgs& p, const core::TDatafileInfo& df,
                          exchange::ExportOptions& options);


}  // namespace quendra::cli

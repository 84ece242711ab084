#pragma once
// The list of data ("List Data"): the values of the chosen records and
// fields laid out in columns, record by record.

#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"
#include "reports/structure_report.h"

namespace quendra::reports {

namespace render {
class DocumentWriter;
}

// The text shown for a field's current value: "." when empty; with
// `useLabels`, the value label (or "." when the value has none) for a field
// with labels, "." for the field's own missing values and, for ftInteger and
// ftFloat without decimals, for the data file's global missing values.
std::string ListValueText(const core::TDatafileInfo& df, const core::TeField& field, bool useLabels);

// One observation's lines: its heading, an empty line, the fields
// `columns` to a line in columns of `columnWidth`, then two empty lines.
void AppendObservation(std::vector<std::string>& out, const core::TDatafileInfo& df,
                       const std::vector<const core::TeField*>& fields, int observation, int columns,
                       int columnWidth, bool useLabels);

// Makes the list of data of the open data file `df` (opened with its password
// when it has encrypted fields) with the list options in `options` (width,
// columns, labels, range, filter, skipDeleted, index order, fields). Reads
// the check file when labels or index order are wanted; when it has errors,
// asks whether to go on with values instead (No: nothing is shown). The walk
// shows "Creating list of data" and asks "Abort List data?" on cancel.
// Returns ok false when stopped or failed (the reason was shown).
Report ListData(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options);

// The same list as a document: the heading, then one table row a record
// (observation, record number, the fields' values as the list shows them),
// written to `out` a few hundred rows at a time. Does not call
// `out.finish()`. False when stopped or failed (the reason was shown).
bool ListDataDocument(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options,
                      render::DocumentWriter& out);

}  // namespace quendra::reports

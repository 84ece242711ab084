#pragma once
// The validation of double entry as a document (a web page or a PDF): the
// summary, a bar chart of the differences per field, a map of where they lie
// (blocks of records by field, so an hour of tired typing or a confusing
// question stands out), and every difference with both values side by side.
// Written as the comparison goes: nothing grows with the differences but the
// document itself.

#include "core/interaction.h"
#include "reports/render/document.h"
#include "reports/validate.h"

namespace quendra::reports {

// Compares the pair as ValidateDuplicateFiles does and writes the document to
// `out` (from begin on, not finish). False when the comparison failed or was
// stopped (the reason shown); `result`, when given, gets its counts.
bool MakeValidationDocument(core::Interaction& ui, ValidateSession& session, const ValidateOptions& options,
                            render::DocumentWriter& out, ValidateResult* result = nullptr);

}  // namespace quendra::reports

#pragma once
// The window side of "Make datafile" and of revising a data file: the editor's
// save question, the two-file dialog, the error log window and the offer to
// revise a data file whose questionnaire is newer. The work itself is done by
// core::MakeDataFile and core::ReviseDataFile.

#include <string>

#include "app/common/flow_context.h"

namespace quendra::app {

// "Make datafile": from the active editor's questionnaire (asking to save it
// first) or the most recent questionnaire. Returns true when a data file was
// made; every failure has been shown to the user.
bool MakeDatafileCommand(FlowContext& context);

// "Revise data file": asks for the revised questionnaire and the data file
// (proposing the pair used last in this run). Returns true when revised.
bool ReviseDatafileCommand(FlowContext& context);

// Before a data file is opened for entry: when its questionnaire (same name,
// ".qes") is newer, asks whether to revise it first and does so on Yes.
// Returns false when the opening must stop (the revise failed or was cancelled).
bool OfferReviseBeforeOpening(FlowContext& context, const std::string& recFileName);

}  // namespace quendra::app

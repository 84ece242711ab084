#pragma once
// Recode: the commands of a RECODEBLOCK (IF, LET, CLEAR, EXIT) run on every
// record of a data file; the changed records go to a work file that replaces
// the data file once the user agrees. The previous file is kept as
// ".old.rec" and the notes file records the commands.

#include <string>

#include "core/interaction.h"

namespace quendra::checks {

struct RecodeRequest {
  std::string recFileName;
  std::string commandFileName;  // any file in check file syntax with a RECODEBLOCK
};

enum class RecodeStatus {
  Recoded,    // swapped in; 23522 shown, notes written
  Cancelled,  // the user stopped (23518, 23520); nothing changed
  Failed,     // a message was shown; nothing changed
};

struct RecodeResult {
  RecodeStatus status = RecodeStatus::Failed;
  long long changed = 0;    // records whose values the commands changed
  std::string backupName;   // Recoded: the previous data file
  std::string errorReport;  // the command file's errors, line by line, when it has any
};

// Opens the data file (asking for the password of encrypted fields), reads
// the command file into it (its own check file is not read), writes every
// record as the commands leave it into the work file (".re$"; a new password
// is asked when the file has encrypted fields), asks 23520 and swaps the work
// file in. Each expression is read once per run. A command error stops the
// run with its message and leaves the data file and no work file behind.
RecodeResult RecodeDataFile(core::Interaction& ui, const RecodeRequest& request);

}  // namespace quendra::checks

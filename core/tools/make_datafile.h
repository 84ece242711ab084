#pragma once
// "Make datafile": a questionnaire in, a new empty data file out. The window
// and the command-line program both call MakeDataFile; they only choose the
// files and show the error report.

#include <optional>
#include <string>

#include "core/interaction.h"
#include "core/qes/qes_parser.h"
#include "core/qes/text_measure.h"

namespace quendra::core {

struct MakeDataFileRequest {
  std::string qesFileName;
  std::string recFileName;
  // The data file label; nullopt: ask for it (an existing file's label proposed).
  std::optional<std::string> label;
  // The user already agreed to replace an existing data file (a --force
  // switch): the two overwrite questions are not asked.
  bool overwriteConfirmed = false;
  bool autoFieldNames = true;       // "FieldNaming"
  bool updFieldNameInQuest = true;  // "UpdFName"
  QesSettings settings;             // dates are always made 10 characters wide
};

enum class MakeStatus {
  Created,       // the data file was written (20418 shown)
  Cancelled,     // the user stopped (overwrite refused, password cancelled): no message
  ParseErrors,   // the questionnaire has errors: show `errorReport` (titled 20412)
  Failed,        // a message was shown
};

struct MakeDataFileResult {
  MakeStatus status = MakeStatus::Failed;
  std::string errorReport;  // ParseErrors only
  int numFields = 0;        // data fields of the new file
};

// Makes request.recFileName from request.qesFileName. An existing data file is
// only replaced after the user confirms twice, and only once the new file has
// been written completely; until then it stays as it was.
MakeDataFileResult MakeDataFile(Interaction& ui, const MakeDataFileRequest& request,
                                const TextMeasure& measure);

// The highest line or column a data file can store (4 columns per number).
constexpr int kMaxStoredPosition = 999;

// Line number of the first field whose line or column is beyond
// kMaxStoredPosition, or 0 when all positions can be stored.
int FirstUnstorableLine(const TDatafileInfo& df);

// The message for a questionnaire whose line `line` cannot be stored.
std::string UnstorableLineMessage(const std::string& qesFileName, int line);

// Reads a whole questionnaire file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadQuestionnaireFile(const std::string& fileName);

// The label in the header line of an existing data file ("" when none or unreadable).
std::string ReadDataFileLabel(const std::string& recFileName);

}  // namespace quendra::core

#pragma once
// Revise a data file from its revised questionnaire: the records are carried
// over field by field (matched by name) into a work file with the new
// structure, which then takes the data file's place; the previous data file is
// kept with ".old.rec". The data file is not changed before that final swap.

#include <optional>
#include <string>

#include "core/interaction.h"
#include "core/qes/qes_parser.h"
#include "core/qes/text_measure.h"

namespace quendra::core {

struct ReviseRequest {
  std::string qesFileName;
  std::string recFileName;
  // The "FieldNaming" setting (true: automatic names). When it differs from
  // the data file's own naming the user is asked which to use; nullopt keeps
  // the data file's naming without asking.
  std::optional<bool> autoFieldNamesSetting;
  bool updFieldNameInQuest = true;  // "UpdFName"
  QesSettings settings;             // dates are always made 10 characters wide
};

enum class ReviseStatus {
  Revised,      // swapped in; 20936 shown
  Cancelled,    // the user stopped; nothing changed, no work file left
  ParseErrors,  // the questionnaire has errors: show `errorReport` (titled 20412)
  Failed,       // a message was shown; nothing changed, no work file left
};

struct ReviseResult {
  ReviseStatus status = ReviseStatus::Failed;
  std::string errorReport;  // ParseErrors only
  std::string oldFileName;  // Revised: where the previous data file is kept
  long long records = 0;    // records carried over
};

ReviseResult ReviseDataFile(Interaction& ui, const ReviseRequest& request,
                            const TextMeasure& measure);

// True when an old field of type `oldType` can carry its values into a new
// field of type `newType`.
bool ReviseCompatible(int oldType, int newType);

// `value` (a number with "." or "," as decimal mark) rounded half away from
// zero to `decimals` digits and written with "."; nullopt when it is no number.
std::optional<std::string> RoundDecimalText(const std::string& value, int decimals);

// The work file and the kept previous file of a data file.
std::string ReviseWorkFileName(const std::string& recFileName);  // ".re$"
std::string OldDataFileName(const std::string& recFileName);     // ".old.rec"

}  // namespace quendra::core

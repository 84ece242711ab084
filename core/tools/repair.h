#pragma once
// Repair: copy every intact record of a damaged data file into a new one.
//
// The damaged file is only read: it, its index and its notes stay as they
// are. The new file gets the damaged file's header and field lines byte for
// byte and every intact record in order, deletion mark included (encrypted
// values are copied as stored, so no password is needed). The bytes that were
// left out go to a side file beside the new one (NEW.damaged), one stretch
// after the other, so nothing is thrown away.

#include <cstdint>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/qes/text_measure.h"
#include "core/rec/rec_damage.h"

namespace quendra::core {

// Exit codes, the same as quendra-cli's.
enum class RepairCode {
  Intact = 0,     // nothing was damaged: the new file is a copy
  Recovered = 1,  // records were recovered around damage
  Nothing = 2,    // nothing recoverable (unreadable header, no intact record) or failure
};

// One stretch of the damaged file, in file order: a run of kept records, or
// damaged bytes left out.
struct RepairStretch {
  bool kept = false;
  std::int32_t firstRecord = 0, lastRecord = 0;  // record numbers in the damaged file
  std::int64_t begin = 0, end = 0;               // byte range in the damaged file
  DamagePlace damage;                            // left out: what is wrong and where
  std::int64_t sideOffset = 0;                   // left out: where its bytes begin in the side file
};

// A header to put in front of the records of a file whose own header cannot
// be read: the header and field lines of another data file with the same
// fields, or those made from the questionnaire (measured with `measure`; a
// questionnaire with encrypted fields asks for their password).
struct HeaderDonor {
  std::string fileName;  // a .rec or a .qes file; empty: none
  const TextMeasure* measure = nullptr;
};

struct RepairResult {
  RepairCode code = RepairCode::Nothing;
  std::string outFileName;   // written unless code is Nothing with an unreadable header
  std::string sideFileName;  // written when something was left out; empty otherwise
  bool written = false;      // the new file (and side file) are in place
  bool indexBuilt = false;   // the new file's index was built on the damaged file's keys
  std::int64_t keptRecords = 0;
  std::int64_t damagedPlaces = 0;
  std::int64_t damagedBytes = 0;
  DamagePlace firstDamage;
  std::vector<RepairStretch> stretches;
  // The damaged file's header could not be read and was replaced by the
  // donor's: the first stretch (left out, record 0) holds the old header bytes.
  bool headerReplaced = false;
  std::string headerFrom;
};

// The side file's name for the new data file `outFileName` (".damaged" in
// place of its extension).
std::string RepairSideFileName(const std::string& outFileName);

// Reads `recFileName` and writes `outFileName` (replacing it; each file under a
// work name, flushed, then renamed) and, when something was damaged, its side
// file. An index file of `outFileName` from before is removed; when the
// damaged file has an index, the new file's is built on the same key fields
// (not on encrypted ones: that index is built when the file is opened with
// its password, as is any other missing index). Refuses
// (20188) an `outFileName` or side file that is the damaged file itself. A
// header or field line that cannot be read recovers nothing: its message, then
// 20180, unless a `donor` is given: its header then goes in front of the
// records, which are found from the start of the file where they fit the
// donor's fields; the old header bytes go to the side file. Ends with 20182,
// 20184 or 20186 (20199 when no record fits the donor's fields). On failure
// nothing is left under the new names.
RepairResult RepairDataFile(Interaction& ui, const std::string& recFileName,
                            const std::string& outFileName, const HeaderDonor& donor = {});

// The report: one line per stretch ("Kept: records 1 to 4 ...", "Not kept:
// ..."), CR LF after each, in the loaded language (20190, 20192).
std::string RepairReportText(const RepairResult& result);

}  // namespace quendra::core

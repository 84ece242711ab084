#pragma once
// A data file whose last record was cut short (the power went while a record
// was saved), and nothing else is damaged: before the file is opened for
// entry, the user may move the stray bytes to a side file and go on.

#include <cstdint>
#include <optional>
#include <string>

#include "core/interaction.h"

namespace quendra::core {

struct CutShortEnd {
  std::int32_t record = 0;  // the number the cut record would have had
  std::int64_t begin = 0;   // where its bytes begin: the file's new size
  std::int64_t end = 0;     // the end of the record bytes
};

// The cut-short last record of `recFileName` when that is its only damage.
// Nothing when the record area is whole (told by its size, without reading
// it), when the header cannot be read, or when there is other damage (the
// opening then refuses the file naming the place).
std::optional<CutShortEnd> FindCutShortEnd(const std::string& recFileName);

// The side file for the stray bytes: "NAME.damaged", or "NAME.2.damaged" and
// so on when an earlier one is there (it is never replaced).
std::string CutShortSideFileName(const std::string& recFileName);

// Asks (safe answer No) whether to move the bytes to the side file; on Yes
// writes them there (flushed), then cuts the data file to `end.begin`
// (flushed). False when the user said No or it failed (the message shown);
// then the data file is as it was.
bool OfferToSetAsideCutShortEnd(Interaction& ui, const std::string& recFileName, const CutShortEnd& end);

}  // namespace quendra::core

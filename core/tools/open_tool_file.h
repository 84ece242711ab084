#pragma once
// Opening the data file a tool works on: the open-files limit and the
// password rule in one place.

#include <memory>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::core {

// Opens `recFileName` read-only. With `askPassword` the password of
// encrypted fields is asked; otherwise encrypted values stay as stored.
// Null after the reason was shown.
std::unique_ptr<TDatafileInfo> OpenToolDataFile(Interaction& ui, const std::string& recFileName,
                                                bool askPassword);

// The index file of a data file when one exists ("" otherwise).
std::string IndexFileOf(const std::string& recFileName);

}  // namespace quendra::core

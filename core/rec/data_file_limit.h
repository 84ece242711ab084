#pragma once
// The limit on data files open at once (kMaxOpenDataFiles), and the one
// message that tells the user it is reached.

#include <string>

#include "core/interaction.h"

namespace quendra::core {

// "Too many data files are open ..." (20102) with the limit.
std::string TooManyDataFilesMessage();

// True, after showing TooManyDataFilesMessage, when `needed` more data files
// cannot be opened now.
bool DataFileLimitReached(Interaction& ui, int needed = 1);

}  // namespace quendra::core

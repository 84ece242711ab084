#pragma once
// Synthetic data files for trying out and measuring: 20 fields of mixed types
// (about 150 bytes a record), values from a seeded generator, so the same
// seed always gives the same bytes.

#include <cstdint>
#include <string>

#include "core/interaction.h"

namespace quendra::core {

struct SampleOptions {
  std::int64_t records = 1000;
  std::uint64_t seed = 1;
  bool keys = false;  // also build the index: KEY 1 UNIQUE on ID, KEY 2 on NAME
};

// Writes the data file `path` (replacing it). Returns false after a message
// when it cannot be written.
bool WriteSampleDataFile(Interaction& ui, const std::string& path, const SampleOptions& options);

}  // namespace quendra::core

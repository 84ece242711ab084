/*
 * Keeps the single set of entry flags, created on first use.
 */
#include "entry/run_flags.h"

namespace quendra::entry {

RunFlags& Flags() {
  static RunFlags flags;
  return flags;
}

}  // namespace quendra::entry

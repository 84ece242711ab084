#pragma once
// How packing and unpacking report progress and learn of a cancel request.

#include <functional>

namespace quendra::archive {

struct ZipCallbacks {
  // Total percentage done, 0 to 100; called when it changes.
  std::function<void(int percent)> progress;
  // True when the user asked to stop; polled as the work goes on.
  std::function<bool()> cancelled;
};

enum class ZipStatus { Done, Cancelled, Failed };

}  // namespace quendra::archive

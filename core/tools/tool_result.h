#pragma once
// The outcome every data file tool reports to its window or command.

#include <string>

namespace quendra::core {

enum class ToolStatus {
  Done,       // the change is made; its message was shown
  Cancelled,  // the user stopped; nothing changed
  Failed,     // a message was shown; nothing changed
};

}  // namespace quendra::core

#pragma once
// The two process-wide flags of data entry: a command or jump moved the focus
// (so the normal move to the next field or record is skipped), and an exit
// request stops the running command lists. Shared by every open data form.

namespace quendra::entry {

struct RunFlags {
  bool commandMoved = false;
  bool exitRequest = false;
};

RunFlags& Flags();

}  // namespace quendra::entry

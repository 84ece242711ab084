#pragma once
// What one data file of a set of related files (a parent and the child files
// its RELATE commands lead to) asks of that set while data are keyed. An
// EntrySession and its CommandExecutor reach the set only through this; a
// session outside such a set has none.

#include <string>
#include <vector>

#include "checks/check_cmd.h"

namespace quendra::entry {

class RelateMember {
 public:
  virtual ~RelateMember() = default;

  // RELATE in this file's running command list. `rest` holds the commands
  // that would have run after it (the rest of the innermost list first).
  // True when the child was entered: the running list must stop. False when
  // nothing happened (an error was shown, or the key value was empty).
  virtual bool relate(const checks::TCheckCmd& cmd, const std::vector<const checks::TCheckCmd*>& rest) = 0;
  // This file is a parent whose child is being entered.
  virtual bool waitingForChild() const = 0;
  // Leaving a field while waiting: the move is queued until the child returns.
  // `dir`: 0 next, 1 previous, 2 first, 3 last field.
  virtual void queueLeaveField(int dir, bool leftLastField) = 0;
  // The file is part of an open set of related files (top or child).
  virtual bool inHierarchy() const = 0;
  // A child entered through a one-to-one RELATE: one record, then back.
  virtual bool oneToOneChild() const = 0;
  // Goes back to the parent (after the save question); the form stays open.
  virtual void returnToParent() = 0;
  // The form is asked to close. True when that was handled here and the form
  // must stay open (a child goes back to its parent instead; a top file whose
  // child is being entered refuses); false: close as usual.
  virtual bool interceptClose() = 0;
  // The data file's name without folder, for the save question.
  virtual std::string fileName() const = 0;
};

}  // namespace quendra::entry

#pragma once
// Replacing a file so that a crash or power loss at any moment leaves either
// the old file or the complete new one under its name, never an empty or
// partial file. Every tool that rewrites a file the user keeps (make over an
// existing data file, revise, reindex, and later tools that swap a file in)
// goes through here:
//
//   core::DurableReplace swap(target);      // picks a free work name beside target
//   write everything to swap.WorkPath() and close it ...
//   if (!swap.Commit()) { message with swap.Error(); }   // target untouched
//   // destroying an uncommitted swap removes the work file
//
// Commit flushes the work file to the disk (fsync), renames it over the
// target in one step, then flushes the folder so the new name is on the disk
// too. The work file lies in the target's folder, so the rename never
// crosses file systems.
//
// The target is locked exclusively (file_lock.h) from the moment the swap is
// set up until it is destroyed, so no other program reads or writes it while
// its replacement is written and swapped in. When another program holds it,
// Busy() says so at once and Commit refuses.

#include <memory>
#include <string>

#include "core/files/file_lock.h"

namespace quendra::core {

// Flushes the bytes and size of file `path` to the disk. False on failure
// (errno kept).
bool SyncFile(const std::string& path);

// Flushes the folder holding `path` (its entries: names made, renamed or
// removed). False on failure (errno kept).
bool SyncFolderOf(const std::string& path);

// A name beside `target` that does not exist yet, for writing its
// replacement ("<name>.~<n>.tmp").
std::string WorkNameFor(const std::string& target);

// Renames `work` over `target` durably (see above). False with `error` set
// (when given) on failure; `target` then still holds its old content and
// `work` is left for the caller; so it is when another program holds a lock
// on `target` (the lock is taken for the swap). A folder that cannot be flushed after the
// rename sets `error` but still counts as done.
bool ReplaceDurably(const std::string& work, const std::string& target,
                    std::string* error = nullptr);

class DurableReplace {
 public:
  explicit DurableReplace(std::string target);
  // Removes the work file unless Commit succeeded.
  ~DurableReplace();
  DurableReplace(const DurableReplace&) = delete;
  DurableReplace& operator=(const DurableReplace&) = delete;

  const std::string& Target() const { return target_; }
  const std::string& WorkPath() const { return work_; }
  // Makes the complete work file the target. False (target untouched, work
  // file removed later by the destructor) when it could not; Error() says why.
  bool Commit();
  // Drops the work file now.
  void Abandon();
  bool Committed() const { return committed_; }
  const std::string& Error() const { return error_; }
  // Another program holds the target: nothing should be written.
  bool Busy() const { return busy_; }

 private:
  std::string target_, work_, error_;
  bool committed_ = false;
  bool busy_ = false;
  std::shared_ptr<FileLock> lock_;
};

}  // namespace quendra::core

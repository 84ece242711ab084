/*
 * Brackets a tool run with two hashes of the data file, one taken at the start and one in
 * finish(), and writes both in a single entry. The constructor serves tools that change the file
 * in place; ForNewFile serves those that write a new file, and puts off copying the trail until
 * finish(). A null trail_ stands for having nothing to log, a false ready_ for a trail or data
 * file that could not be used.
 */
#include "core/audit/audit_tool_run.h"

#include <filesystem>

#include "core/text/texts.h"

namespace quendra::core::audit {

namespace fs = std::filesystem;

AuditToolRun::AuditToolRun(Interaction& ui, std::string recPath, std::string command,
                           std::string options)
    : recPath_(std::move(recPath)), command_(std::move(command)), options_(std::move(options)) {
  targetPath_ = recPath_;
  if (!HasAuditTrail(recPath_)) return;
  const std::string path = AuditPathFor(recPath_);
  std::string error;
  trail_ = AuditTrail::Open(path, &error);
  // Stays empty when the trail does not open, is cut short or the data file cannot be hashed, so
  // the one test below covers all three.
  std::optional<std::string> sha;
  if (trail_ && trail_->cutShort())
    error = "its last line has no line end (cut short)";
  else if (trail_)
    sha = FileSha256(recPath_, &error);
  if (!sha) {
    ready_ = false;
    trail_.reset();
    ErrorMsg(ui, Format(GetText(24044), {path, error}));
    return;
  }
  before_ = *sha;
}

AuditToolRun AuditToolRun::ForNewFile(Interaction& ui, std::string recPath, std::string newRecPath,
                                      std::string command, std::string options) {
  AuditToolRun run;
  run.recPath_ = std::move(recPath);
  run.targetPath_ = std::move(newRecPath);
  run.command_ = std::move(command);
  run.options_ = std::move(options);
  if (!HasAuditTrail(run.recPath_)) return run;
  // The trail is read now and copied only when the run finishes, so a run
  // that fails leaves no trail beside a file that was never made.
  const std::string from = AuditPathFor(run.recPath_);
  std::string error;
  run.trail_ = AuditTrail::Open(from, &error);
  std::optional<std::string> sha;
  if (run.trail_ && run.trail_->cutShort())
    error = "its last line has no line end (cut short)";
  else if (run.trail_)
    sha = FileSha256(run.recPath_, &error);
  if (!sha) {
    run.ready_ = false;
    run.trail_.reset();
    ErrorMsg(ui, Format(GetText(24044), {from, error}));
    return run;
  }
  run.before_ = *sha;
  run.copyTrail_ = true;
  return run;
}

AuditToolRun::~AuditToolRun() = default;

bool AuditToolRun::finish(Interaction& ui, long long recordsChanged) {
  if (!trail_) return true;
  std::string error;
  if (copyTrail_) {
    const std::string to = AuditPathFor(targetPath_);
    std::error_code ec;
    // The source trail is closed first; from here trail_ is null unless the copy opens, which the
    // check below relies on.
    trail_.reset();
    if (fs::copy_file(AuditPathFor(recPath_), to, fs::copy_options::overwrite_existing, ec))
      trail_ = AuditTrail::Open(to, &error);
    else
      error = ec.message();
    if (!trail_) {
      ErrorMsg(ui, Format(GetText(24042), {targetPath_, to, error}));
      return false;
    }
  }
  std::optional<std::string> after = FileSha256(targetPath_, &error);
  Entry e;
  e.action = action::kTool;
  e.command = command_;
  e.options = options_;
  e.records = recordsChanged;
  e.before = before_;
  e.after = after.value_or("");
  // Without a hash of the new content no entry is written at all, and error then holds the reason
  // from FileSha256.
  bool ok = after && trail_->append(e, &error) > 0;
  if (!ok) ErrorMsg(ui, Format(GetText(24042), {targetPath_, trail_->path(), error}));
  // A second finish() finds no trail and returns true without logging the run twice.
  trail_.reset();
  return ok;
}

}  // namespace quendra::core::audit

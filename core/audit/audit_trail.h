#pragma once
// The audit trail of a data file: a companion file REC.audit beside it, JSON
// Lines, appended to and never rewritten. Each line carries the SHA-256 of the
// line before it ("prev"), so a changed, removed or inserted line breaks the
// chain. The format is described in doc/AUDIT.md.
//
// A data file without a trail is not affected by any of this: the trail is
// switched on per file (EnableAudit) and only then do saves and tools write to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quendra::core::audit {

constexpr int kFormatVersion = 1;
constexpr const char* kExtension = ".audit";
// "prev" of the first line: there is no line before it.
extern const std::string kNoPreviousHash;

// Actions of an entry, as written in the file.
namespace action {
inline constexpr const char* kEnable = "enable";
inline constexpr const char* kNew = "new";
inline constexpr const char* kChange = "change";
inline constexpr const char* kDeleted = "deleted";
inline constexpr const char* kUndeleted = "undeleted";
inline constexpr const char* kTool = "tool";
inline constexpr const char* kNotSaved = "not-saved";
}  // namespace action

struct FieldChange {
  std::string name;      // field name as in the data file
  std::string oldValue;  // stored values, trimmed; Windows-1252
  std::string newValue;
  bool encrypted = false;  // values not logged
};

// One line of the trail. Texts are Windows-1252 here and UTF-8 in the file.
struct Entry {
  long long seq = 0;   // 1 for the first line, one more on each line
  std::string time;    // UTC, "2026-12-18T07:36:32Z"
  std::string offset;  // local offset from UTC at that time, "+01:00"
  std::string user, program, version;
  std::string action;
  // Record entries (new, change, deleted, undeleted).
  long long record = 0;
  std::vector<std::pair<std::string, std::string>> keys;  // key field name, value
  std::vector<FieldChange> fields;
  std::string reason;
  // Enable: data file name and SHA-256 of its bytes then.
  std::string file;
  std::string sha256;
  // Tool runs: the command, its options, records changed, SHA-256 before and after.
  std::string command, options;
  long long records = -1;
  std::string before, after;
  // not-saved: the seq of the record entry whose save failed.
  long long refers = 0;
  std::string prev;  // SHA-256 (hex) of the previous line's bytes
};

// The line for `e` (no line end): every member in a fixed order, "prev" last.
std::string EntryToLine(const Entry& e);
// Reads a line back. nullopt with `error` set when it is not an entry.
std::optional<Entry> EntryFromLine(std::string_view line, std::string* error = nullptr);

// SHA-256 of bytes, lower-case hex.
std::string Sha256Hex(std::string_view bytes);
// SHA-256 of a whole file, or nullopt with `error` set (errno text).
std::optional<std::string> FileSha256(const std::string& path, std::string* error = nullptr);

// The trail of data file `recPath`: the companion "<stem>.audit" found in any
// letter case, else the name it would have (exact case).
std::string AuditPathFor(const std::string& recPath);
// True when the data file has a trail (the companion exists).
bool HasAuditTrail(const std::string& recPath);

// Who and what writes entries: login name, program and version. The program
// sets its name once (SetProgram); the login name comes from the system.
void SetProgram(const std::string& program, const std::string& version);
std::string LoginName();

// Fills time, offset, user, program and version of `e` from now.
void Stamp(Entry& e);

// Replaces the write of trail lines while it lives (tests): `write` gets the
// bytes and returns how many it wrote, or -1 with errno set.
class ScopedWriteHook {
 public:
  using Write = std::function<long(int fd, const char* bytes, std::size_t size)>;
  explicit ScopedWriteHook(Write write);
  ~ScopedWriteHook();
  ScopedWriteHook(const ScopedWriteHook&) = delete;
  ScopedWriteHook& operator=(const ScopedWriteHook&) = delete;

 private:
  Write previous_;
};

// An open trail to append to. Lines are written with one write() each,
// straight to the system (no buffer in the program); a write that does not
// take the whole line is undone (the file is cut back to where it was), so a
// failed append leaves the trail as it was.
class AuditTrail {
 public:
  // Opens the trail at `path` for appending: reads it to find the last line
  // (its hash and number). Null with `error` set when it cannot be opened or read.
  static std::unique_ptr<AuditTrail> Open(const std::string& path, std::string* error);
  ~AuditTrail();
  AuditTrail(const AuditTrail&) = delete;
  AuditTrail& operator=(const AuditTrail&) = delete;

  const std::string& path() const { return path_; }
  // The last line has no line end (a write that did not finish): appending is
  // refused until the trail has been looked at.
  bool cutShort() const { return cutShort_; }
  long long lastSeq() const { return lastSeq_; }

  // Appends `e` with the next seq and the chain hash set (and the stamp, when
  // e.time is empty). Returns its seq, or 0 with `error` set (the trail is
  // then unchanged, or cut short when even undoing failed).
  long long append(Entry e, std::string* error);

 private:
  AuditTrail() = default;
  bool refresh(std::string* error);

  std::string path_;
  int fd_ = -1;
  long long size_ = 0;
  long long lastSeq_ = 0;
  std::string lastHash_;
  bool cutShort_ = false;
};

// Creates the trail of `recPath` with its first line (enable, the SHA-256 of
// the data file). Returns the trail's path, or nullopt with `error` set; an
// existing trail is never replaced (error says so).
std::optional<std::string> EnableAudit(const std::string& recPath, std::string* error);

// All lines of a trail as read, for verify and list.
struct TrailLine {
  long long lineNumber = 0;  // 1-based
  std::string bytes;         // without the line end
  std::optional<Entry> entry;
  std::string parseError;
};
struct TrailContents {
  std::vector<TrailLine> lines;
  bool cutShort = false;  // the last line has no line end
};
std::optional<TrailContents> ReadTrail(const std::string& path, std::string* error);

}  // namespace quendra::core::audit

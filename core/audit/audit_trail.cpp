/*
 * Keeps a hash-chained log beside a data file, one JSON object per line. An Entry becomes bytes
 * through EntryToLine and comes back through EntryFromLine; EnableAudit creates the file with its
 * first line, AuditTrail adds lines and ReadTrail loads them all. An open AuditTrail remembers the
 * file size, last seq and last hash: refresh() takes them from the end of the file, and append()
 * builds the next line on them and moves them on only after the whole line is written. The program
 * identity and the write hook are shared by the whole process.
 */
#include "core/audit/audit_trail.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/audit/audit_json.h"
#include "core/text/codepage.h"
#include "core/text/texts.h"

namespace quendra::core::audit {

namespace fs = std::filesystem;

// As long as a SHA-256 in hex, so the first line passes the length check on "prev" in
// EntryFromLine.
const std::string kNoPreviousHash(64, '0');

namespace {

#ifndef QUENDRA_VERSION
#define QUENDRA_VERSION "unknown"
#endif
constexpr const char* kDefaultVersion = QUENDRA_VERSION;

struct ProgramIdentity {
  std::string program, version;
};

// Built on first use, with the executable's file name as program, or "quendra" when the /proc link
// cannot be read. SetProgram overwrites both values through the returned reference.
ProgramIdentity& Identity() {
  static ProgramIdentity identity = [] {
    ProgramIdentity id;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    id.program = ec ? "quendra" : exe.filename().string();
    id.version = kDefaultVersion;
    return id;
  }();
  return identity;
}

ScopedWriteHook::Write& WriteHook() {
  static ScopedWriteHook::Write hook;
  return hook;
}

// Returns the number of bytes written, which may be less than size. -1 with errno set means that
// nothing was written, so a caller knows that any count above 0 has left bytes in the file.
long WriteBytes(int fd, const char* bytes, std::size_t size) {
  if (WriteHook()) return WriteHook()(fd, bytes, size);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

std::string ErrnoText(int err) {
  return std::strerror(err);
}

std::string Utf8(const std::string& cp1252) {
  return Cp1252ToUtf8(cp1252);
}
std::string FromUtf8(const std::string& utf8) {
  return Utf8ToCp1252(utf8);
}

// The leading comma relies on "v" having been written before the first call.
void Member(std::string& out, const char* key, const std::string& cp1252) {
  out += ',';
  AppendJsonString(out, key);
  out += ':';
  AppendJsonString(out, Utf8(cp1252));
}

void Member(std::string& out, const char* key, long long n) {
  out += ',';
  AppendJsonString(out, key);
  out += ':';
  out += std::to_string(n);
}

std::string StringOf(const JsonValue* v) {
  return v && v->kind == JsonValue::Kind::String ? FromUtf8(v->text) : std::string();
}

// Accepts whole numbers only: for "1e3" stoll stops after 1 of 3 characters, so the result is
// false. By then n already holds 1; it keeps its old value only when the member is missing, is no
// number or makes stoll throw.
bool NumberOf(const JsonValue* v, long long& n) {
  if (!v || v->kind != JsonValue::Kind::Number) return false;
  try {
    std::size_t used = 0;
    n = std::stoll(v->text, &used);
    return used == v->text.size();
  } catch (const std::exception&) {
    return false;
  }
}

bool IsRecordAction(const std::string& a) {
  return a == action::kNew || a == action::kChange || a == action::kDeleted ||
         a == action::kUndeleted;
}

}  // namespace

// --- Lines ---

std::string EntryToLine(const Entry& e) {
  // The members after "action" depend on the action, and EntryFromLine branches the same way. A
  // member added here must also be read there, since unknown members are passed over without an
  // error.
  std::string out;
  out.reserve(256 + e.fields.size() * 48);
  out += "{\"v\":";
  out += std::to_string(kFormatVersion);
  Member(out, "seq", e.seq);
  Member(out, "time", e.time);
  Member(out, "offset", e.offset);
  Member(out, "user", e.user);
  Member(out, "program", e.program);
  Member(out, "version", e.version);
  Member(out, "action", e.action);
  if (e.action == action::kEnable) {
    Member(out, "file", e.file);
    Member(out, "sha256", e.sha256);
  } else if (e.action == action::kTool) {
    Member(out, "command", e.command);
    Member(out, "options", e.options);
    Member(out, "records", e.records);
    Member(out, "before", e.before);
    Member(out, "after", e.after);
  } else if (e.action == action::kNotSaved) {
    Member(out, "refers", e.refers);
  } else {
    // The four record actions share this layout. A new action with other members needs its own
    // branch here and in EntryFromLine, which refuses actions it does not know.
    Member(out, "record", e.record);
    out += ",\"keys\":{";
    for (std::size_t i = 0; i < e.keys.size(); ++i) {
      if (i) out += ',';
      AppendJsonString(out, Utf8(e.keys[i].first));
      out += ':';
      AppendJsonString(out, Utf8(e.keys[i].second));
    }
    out += "},\"fields\":[";
    for (std::size_t i = 0; i < e.fields.size(); ++i) {
      const FieldChange& f = e.fields[i];
      if (i) out += ',';
      out += "{\"name\":";
      AppendJsonString(out, Utf8(f.name));
      if (f.encrypted) {
        // Neither "old" nor "new" is written, so both read back as empty texts; only the flag
        // tells this from a change between empty values.
        out += ",\"encrypted\":true}";
      } else {
        out += ",\"old\":";
        AppendJsonString(out, Utf8(f.oldValue));
        out += ",\"new\":";
        AppendJsonString(out, Utf8(f.newValue));
        out += '}';
      }
    }
    out += ']';
    // Left out when empty, which reads back the same because StringOf gives an empty text for a
    // missing member.
    if (!e.reason.empty()) Member(out, "reason", e.reason);
  }
  Member(out, "prev", e.prev);
  out += '}';
  return out;
}

std::optional<Entry> EntryFromLine(std::string_view line, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Entry> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string jsonError;
  std::optional<JsonValue> json = ParseJson(line, &jsonError);
  if (!json) return fail("not JSON: " + jsonError);
  if (json->kind != JsonValue::Kind::Object) return fail("not a JSON object");
  Entry e;
  long long version = 0;
  if (!NumberOf(json->find("v"), version) || version != kFormatVersion)
    return fail("unknown format version");
  if (!NumberOf(json->find("seq"), e.seq) || e.seq < 1) return fail("no line number (seq)");
  e.time = StringOf(json->find("time"));
  e.offset = StringOf(json->find("offset"));
  e.user = StringOf(json->find("user"));
  e.program = StringOf(json->find("program"));
  e.version = StringOf(json->find("version"));
  e.action = StringOf(json->find("action"));
  e.prev = StringOf(json->find("prev"));
  // Only the length is checked here. Whether the hash fits the line before cannot be told from one
  // line.
  if (e.prev.size() != 64) return fail("no hash of the line before (prev)");
  if (e.action == action::kEnable) {
    e.file = StringOf(json->find("file"));
    e.sha256 = StringOf(json->find("sha256"));
  } else if (e.action == action::kTool) {
    e.command = StringOf(json->find("command"));
    e.options = StringOf(json->find("options"));
    // The result is ignored on purpose of leniency: a tool entry without "records" is still an
    // entry and keeps the default of -1.
    NumberOf(json->find("records"), e.records);
    e.before = StringOf(json->find("before"));
    e.after = StringOf(json->find("after"));
  } else if (e.action == action::kNotSaved) {
    if (!NumberOf(json->find("refers"), e.refers)) return fail("not-saved without refers");
  } else if (IsRecordAction(e.action)) {
    if (!NumberOf(json->find("record"), e.record))
      return fail("record entry without a record number");
    // Missing keys or fields do not make the line invalid; they leave the lists empty. A key whose
    // value is not a string is kept with an empty value.
    if (const JsonValue* keys = json->find("keys"); keys && keys->kind == JsonValue::Kind::Object)
      for (const auto& [k, v] : keys->members)
        e.keys.emplace_back(FromUtf8(k),
                            v.kind == JsonValue::Kind::String ? FromUtf8(v.text) : std::string());
    if (const JsonValue* fields = json->find("fields");
        fields && fields->kind == JsonValue::Kind::Array) {
      for (const JsonValue& f : fields->items) {
        FieldChange c;
        c.name = StringOf(f.find("name"));
        const JsonValue* enc = f.find("encrypted");
        c.encrypted = enc && enc->kind == JsonValue::Kind::Bool && enc->boolean;
        c.oldValue = StringOf(f.find("old"));
        c.newValue = StringOf(f.find("new"));
        e.fields.push_back(std::move(c));
      }
    }
    e.reason = StringOf(json->find("reason"));
  } else {
    return fail("unknown action \"" + e.action + "\"");
  }
  return e;
}

// --- Hashes ---

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first: 0xAF gives "a" (10), then "f" (15). The 32 bytes of a SHA-256
    // become 64 characters.
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::optional<std::string> FileSha256(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = ErrnoText(errno);
    return std::nullopt;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  // Hashing in blocks of 64 KiB keeps memory use the same for a data file of any size.
  std::string buffer(1 << 16, '\0');
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is turned into text before close(), which could overwrite it.
      if (error) *error = ErrnoText(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &length);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

// --- Paths and identity ---

std::string AuditPathFor(const std::string& recPath) {
  fs::path p(recPath);
  // Only the last extension is replaced: "data/a.b.rec" gives "a.b.audit".
  std::string name = p.stem().string() + kExtension;
  // A bare file name has no folder part, so the search runs in "."; the path returned below still
  // comes without a folder.
  std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
  std::string found = FindFileIgnoringCase(folder, name);
  if (!found.empty()) {
    // Keep the folder as the caller wrote it (relative stays relative).
    return p.parent_path().empty() ? fs::path(found).filename().string()
                                   : (p.parent_path() / fs::path(found).filename()).string();
  }
  return (p.parent_path() / name).string();
}

bool HasAuditTrail(const std::string& recPath) {
  std::error_code ec;
  return fs::exists(AuditPathFor(recPath), ec);
}

void SetProgram(const std::string& program, const std::string& version) {
  Identity().program = program;
  Identity().version = version;
}

std::string LoginName() {
  // The account of the effective user comes first. The environment variables, which a user can set
  // freely, count only when the system has no name for that account, and the bare uid is the last
  // resort.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
    return pw->pw_name;
  for (const char* var : {"LOGNAME", "USER"})
    if (const char* v = std::getenv(var); v && *v) return v;
  return "uid " + std::to_string(::geteuid());
}

void Stamp(Entry& e) {
  // One clock reading serves both conversions, so time and offset describe the same moment.
  std::time_t now = std::time(nullptr);
  std::tm utc{}, local{};
  ::gmtime_r(&now, &utc);
  ::localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  e.time = buf;
  // From seconds to minutes. The sign is taken off before dividing, as the remainder would
  // otherwise be negative too: -12600 s is -210 minutes, then '-' with 210 / 60 = 3 and 210 % 60 =
  // 30, written "-03:30".
  long off = local.tm_gmtoff / 60;
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, off / 60, off % 60);
  e.offset = buf;
  e.user = LoginName();
  e.program = Identity().program;
  e.version = Identity().version;
}

// Hooks nest: each keeps the one it replaces and puts it back at its end, so they must be
// destroyed in reverse order of creation.
ScopedWriteHook::ScopedWriteHook(Write write) : previous_(std::move(WriteHook())) {
  WriteHook() = std::move(write);
}
ScopedWriteHook::~ScopedWriteHook() {
  WriteHook() = std::move(previous_);
}

// --- Appending ---

std::unique_ptr<AuditTrail> AuditTrail::Open(const std::string& path, std::string* error) {
  // The object exists before the file is opened, so its destructor closes the descriptor when
  // refresh() fails below.
  std::unique_ptr<AuditTrail> trail(new AuditTrail());
  trail->path_ = path;
  // Reading is needed for refresh(); O_APPEND makes each write land at the current end of the
  // file, wherever that has moved. Without O_CREAT a missing trail is an error, as only
  // EnableAudit may start one.
  trail->fd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
  if (trail->fd_ < 0) {
    if (error) *error = ErrnoText(errno);
    return nullptr;
  }
  if (!trail->refresh(error)) return nullptr;
  return trail;
}

AuditTrail::~AuditTrail() {
  if (fd_ >= 0) ::close(fd_);
}

// Reads the last line again: its hash, its number and whether it is whole.
bool AuditTrail::refresh(std::string* error) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    if (error) *error = ErrnoText(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file";
    return false;
  }
  size_ = st.st_size;
  // These are the values for an empty file, after which the next append writes seq 1 with
  // kNoPreviousHash.
  lastSeq_ = 0;
  lastHash_ = kNoPreviousHash;
  cutShort_ = false;
  if (size_ == 0) return true;
  // Read back from the end in growing blocks until the last line is whole.
  std::string tail;
  long long block = 4096;
  for (;;) {
    // With 10000 bytes the first block starts at 5904. If it holds no complete last line, the next
    // block of 16384 is larger than the file and reading starts at 0.
    long long from = std::max(0LL, size_ - block);
    tail.assign(static_cast<std::size_t>(size_ - from), '\0');
    ssize_t n = ::pread(fd_, tail.data(), tail.size(), from);
    if (n != static_cast<ssize_t>(tail.size())) {
      if (error) *error = n < 0 ? ErrnoText(errno) : "the file got shorter while reading";
      return false;
    }
    cutShort_ = tail.back() != '\n';
    // The final line end is not part of the line. For the tail "a\nbc\n" end is 4, the search back
    // from 3 finds the line end at 1, and the last line is "bc".
    std::size_t end = cutShort_ ? tail.size() : tail.size() - 1;
    // A tail of one lone line end gives end 0, where end - 1 would wrap round to a huge position.
    std::size_t nl = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
    // Without a line end before it, the last line may begin ahead of this block, unless the block
    // starts at the beginning of the file.
    if (nl != std::string::npos || from == 0) {
      std::size_t start = nl == std::string::npos ? 0 : nl + 1;
      std::string_view last(tail.data() + start, end - start);
      // Counts as success, so Open returns a trail in this state and its user has to ask
      // cutShort(). The seq stays 0 and the hash stays kNoPreviousHash.
      if (cutShort_) return true;  // appending is refused; nothing more to know
      // Hashed without the line end, just as append() does for the line it has written.
      lastHash_ = Sha256Hex(last);
      std::string why;
      std::optional<Entry> e = EntryFromLine(last, &why);
      if (!e) {
        if (error) *error = "its last line is not an entry (" + why + ")";
        return false;
      }
      lastSeq_ = e->seq;
      return true;
    }
    block *= 4;
  }
}

long long AuditTrail::append(Entry e, std::string* error) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    if (error) *error = ErrnoText(errno);
    return 0;
  }
  // A different size means that something else has written to the file since, so the last seq and
  // hash are read again before the new line is chained to them.
  if (st.st_size != size_ && !refresh(error)) return 0;
  if (cutShort_) {
    if (error) *error = "its last line has no line end (cut short)";
    return 0;
  }
  if (e.time.empty()) Stamp(e);
  // Any seq or prev set by the caller is replaced; a time already set is kept, along with the rest
  // of its stamp.
  e.seq = lastSeq_ + 1;
  e.prev = lastHash_;
  std::string line = EntryToLine(e);
  // Line and line end go out in one buffer, so a write that stops early leaves a line without its
  // end, which refresh() can recognise.
  std::string bytes = line + '\n';
  long written = WriteBytes(fd_, bytes.data(), bytes.size());
  if (written != static_cast<long>(bytes.size())) {
    // A short count comes without a usable errno, so it is reported as a full disk.
    int err = written < 0 ? errno : ENOSPC;
    // size_ still holds the length before this line, so the cut removes just the partial bytes. If
    // that fails too, cutShort_ records the broken end of the file.
    if (written > 0 && ::ftruncate(fd_, size_) != 0) cutShort_ = true;
    if (error) *error = ErrnoText(err);
    return 0;
  }
  // Moved on only now, so that after a failed append the same seq and hash are used for the next
  // try.
  size_ += static_cast<long long>(bytes.size());
  lastSeq_ = e.seq;
  lastHash_ = Sha256Hex(line);
  return e.seq;
}

std::optional<std::string> EnableAudit(const std::string& recPath, std::string* error) {
  std::string path = AuditPathFor(recPath);
  // Hashed before the trail is created, so an unreadable data file does not leave an empty trail
  // behind.
  std::optional<std::string> sha = FileSha256(recPath, error);
  if (!sha) return std::nullopt;
  // O_EXCL lets the system refuse an existing file in the same step as creating it, leaving no gap
  // between a check and the creation.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error)
      *error = errno == EEXIST ? "the audit trail " + path + " exists already" : ErrnoText(errno);
    return std::nullopt;
  }
  Entry e;
  Stamp(e);
  e.seq = 1;
  e.action = action::kEnable;
  e.file = fs::path(recPath).filename().string();
  e.sha256 = *sha;
  e.prev = kNoPreviousHash;
  std::string bytes = EntryToLine(e) + '\n';
  long written = WriteBytes(fd, bytes.data(), bytes.size());
  // Saved at once because fsync(), close() and unlink() may change errno. It is taken again below
  // when the write was whole and fsync() is what failed.
  int err = errno;
  bool ok = written == static_cast<long>(bytes.size()) && ::fsync(fd) == 0;
  if (!ok && written == static_cast<long>(bytes.size())) err = errno;
  ::close(fd);
  // The incomplete trail is removed; otherwise HasAuditTrail would report it and a new try would
  // fail with EEXIST.
  if (!ok) {
    ::unlink(path.c_str());
    if (error)
      *error = ErrnoText(written >= 0 && written < static_cast<long>(bytes.size()) ? ENOSPC : err);
    return std::nullopt;
  }
  return path;
}

// --- Reading ---

std::optional<TrailContents> ReadTrail(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = ErrnoText(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  std::string all;
  all.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = ErrnoText(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    all.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  TrailContents t;
  // An empty file is not cut short; it simply has no lines.
  t.cutShort = !all.empty() && all.back() != '\n';
  std::size_t at = 0;
  long long number = 0;
  while (at < all.size()) {
    std::size_t nl = all.find('\n', at);
    std::size_t end = nl == std::string::npos ? all.size() : nl;
    TrailLine line;
    line.lineNumber = ++number;
    line.bytes = all.substr(at, end - at);
    // A line that does not parse is kept with its bytes and parseError, and reading goes on, so
    // one bad line does not hide those after it.
    line.entry = EntryFromLine(line.bytes, &line.parseError);
    t.lines.push_back(std::move(line));
    // Moving past the line end keeps empty lines but adds none at the end: "a\n" gives one line,
    // "a\n\nb" gives three, the second of them empty.
    at = nl == std::string::npos ? all.size() : nl + 1;
  }
  return t;
}

}  // namespace quendra::core::audit

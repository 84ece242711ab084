/*
 * Helpers that produce text for reports: printf-style formatting into a string, a file's
 * modification time, and values cut out of a record. FieldSlices works out where the fields lie,
 * and SliceValue uses one such slice to read, trim and, given a password, decrypt a value.
 */
#include "reports/report_line_format.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <vector>

#include "core/crypto/crypto.h"
#include "core/rec/field.h"
#include "core/rec/rec_file.h"
#include "reports/report_text.h"

namespace quendra::reports {

std::string Printf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  // n excludes the terminator: 255 characters still fit, while 256 take the second pass. A
  // formatting error gives an empty string.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

std::string FileTimeText(const std::string& path) {
  // A file that cannot be examined gives an empty text.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return ReportTime(LocalDateTime(st.st_mtime));
}

std::vector<FieldSlice> FieldSlices(const core::TDatafileInfo& df) {
  std::vector<FieldSlice> slices;
  slices.reserve(df.FieldList.size());
  std::uint32_t pos = 0;
  for (const auto& f : df.FieldList) {
    // Question fields hold no data but still get a slice, so indexes match FieldList. Lengths 5,
    // question, 3 give {0, 5}, {5, 0}, {5, 3}.
    if (f->Felttype == core::ftQuestion) {
      slices.push_back({pos, 0});
      continue;
    }
    slices.push_back({pos, f->FLength});
    pos += f->FLength;
  }
  return slices;
}

namespace {
// The cast keeps characters from 0x80 up from counting as negative, and so as blank.
inline bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

void SliceValue(const char* record, const FieldSlice& slice, std::string& out,
                std::string_view password) {
  out.clear();
  // Data characters run in lines of 78, each followed by "!" CR LF.
  std::uint32_t i = slice.start, end = slice.start + slice.length;
  while (i < end) {
    std::uint32_t lineEnd = (i / core::kRecLineLength + 1) * core::kRecLineLength;
    std::uint32_t take = std::min(end, lineEnd) - i;
    // Positions count data only, so three bytes are skipped per full line before i. Start 75 with
    // length 10 reads 3 bytes at 75, then 7 at 81.
    out.append(record + i + 3 * (i / core::kRecLineLength), take);
    i += take;
  }
  std::size_t b = 0, e = out.size();
  while (b < e && Blank(out[b])) ++b;
  while (e > b && Blank(out[e - 1])) --e;
  if (b > 0 || e < out.size()) {
    // The tail goes first, while e is still a valid index.
    out.erase(e);
    out.erase(0, b);
  }
  // Decryption gets the trimmed text, and its result is trimmed again.
  if (!password.empty() && !out.empty()) {
    out = core::DecryptText(out, std::string(password));
    e = out.size();
    b = 0;
    while (b < e && Blank(out[b])) ++b;
    while (e > b && Blank(out[e - 1])) --e;
    out = out.substr(b, e - b);
  }
}

}  // namespace quendra::reports

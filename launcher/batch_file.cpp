/*
 * Converts between the bytes of a batch file, its list of lines, and the options and order within
 * a line. Reading loads the whole file and splits it; writing joins the lines and passes the bytes
 * to WriteFileAtomically. The text stays as raw bytes throughout, with no character conversion
 * here.
 */
#include "launcher/batch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kaskader {
namespace {

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

BatchLine ParseBatchLine(std::string_view line) {
  BatchLine parsed;
  // Only the "|" in third place decides, so any two characters before it count as option letters.
  // "wh|x" gives wait, Hidden and the order "x", while "W|x" has no prefix and is kept whole.
  if (line.size() >= 3 && line[2] == '|') {
    parsed.has_prefix = true;
    parsed.wait = Upper(line[0]) == 'W';
    switch (Upper(line[1])) {
      case 'H':
        parsed.mode = ShowMode::Hidden;
        break;
      case 'R':
        parsed.mode = ShowMode::Minimized;
        break;
      case 'M':
        parsed.mode = ShowMode::Maximized;
        break;
      default:
        parsed.mode = ShowMode::Normal;
        break;
    }
    // With a line of exactly three bytes, substr(3) is still valid and gives an empty order.
    parsed.order = std::string(line.substr(3, kMaxOrderLength));
  } else {
    parsed.order = std::string(line);
  }
  return parsed;
}

std::string PrefixFor(bool wait, ShowMode mode) {
  std::string prefix(wait ? "W" : "C");
  switch (mode) {
    case ShowMode::Hidden:
      prefix += 'H';
      break;
    case ShowMode::Minimized:
      prefix += 'R';
      break;
    case ShowMode::Normal:
      prefix += 'N';
      break;
    case ShowMode::Maximized:
      prefix += 'M';
      break;
  }
  return prefix + '|';
}

std::string SetLinePrefix(std::string_view line, bool wait, ShowMode mode) {
  const bool has_prefix = line.size() >= 3 && line[2] == '|';
  // Unlike ParseBatchLine, this keeps the whole rest of the line, so changing the options never
  // shortens a long order.
  return PrefixFor(wait, mode) + std::string(has_prefix ? line.substr(3) : line);
}

std::vector<std::string> SplitBatchText(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(bytes.substr(start, i - start));
      // CR LF must be consumed as a pair, or it would add an empty line. "a\r\n\rb" gives "a", ""
      // and "b": the pair ends "a", and the bare CR then ends an empty line.
      i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

std::string JoinBatchText(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

bool ReadBatchFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream bytes;
  // Inserting an empty buffer sets the fail bit on `bytes`, not on `in`, so an empty file succeeds
  // with zero lines.
  bytes << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  lines = SplitBatchText(bytes.str());
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  // The temporary file sits in the target's own folder because rename cannot move a file across
  // file systems.
  const std::string temp = path + ".tmp~";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    // write may take fewer bytes than asked, so the loop goes on from the count done so far.
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // Saved at once because close may overwrite errno before the message is built.
  const int sync_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    error = std::strerror(synced ? errno : sync_errno);
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool WriteBatchFile(const std::string& path, const std::vector<std::string>& lines,
                    std::string& error) {
  return WriteFileAtomically(path, JoinBatchText(lines), error);
}

}  // namespace kaskader

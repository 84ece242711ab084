/*
 * Gathers report lines as UTF-8 in one buffer and writes it to standard output whenever it reaches
 * 64 KiB, and once more on flush or destruction.
 */
#include "cli/report_output.h"

#include <cstdio>
#include <iostream>

#include "core/text/codepage.h"

namespace quendra::cli {

namespace {
constexpr std::size_t kFlushAt = 1 << 16;
}

void StdoutReport::line(std::string_view text) {
  bool ascii = true;
  // ASCII is the same in both encodings, so such a line needs no conversion.
  for (char c : text) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii)
    buffer_.append(text);
  else
    core::AppendCp1252AsUtf8(buffer_, text);
  buffer_ += '\n';
  if (buffer_.size() >= kFlushAt) flush();
}

void StdoutReport::flush() {
  if (buffer_.empty()) return;
  std::cout.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace quendra::cli

/*
 * Serves records by number from one block in memory. A request inside the block costs no read;
 * otherwise load replaces the block, which ends the life of the pointer handed out before.
 */
#include "core/rec/rec_by_number.h"

#include <algorithm>

#include "core/error.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"

namespace quendra::core {

namespace {
constexpr std::size_t kBlockBytes = 1 << 18;
constexpr std::int32_t kNear = 16;  // a number this far past the last one still reads on
}  // namespace

RecordsByNumber::RecordsByNumber(const TDatafileInfo& df) : df_(df) {
  blockRecords_ = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(kBlockBytes / std::max(1u, df.RecLength)));
  block_.resize(static_cast<std::size_t>(blockRecords_) * df.RecLength);
}

const char* RecordsByNumber::at(std::int32_t n) {
  if (n < 1 || n > df_.NumRecords || !df_.DataStream) throw CoreError(20464, GetText(20464));
  if (n < first_ || n >= first_ + count_) {
    // After record 100, a miss on 101 to 116 reads a block onward, while 99 or 117 reads one
    // record. The first request also reads one, as lastAsked_ starts at -1000.
    const bool onward = n > lastAsked_ && n <= lastAsked_ + kNear;
    load(n, onward ? std::min(blockRecords_, df_.NumRecords - n + 1) : 1);
  }
  lastAsked_ = n;
  return block_.data() + static_cast<std::size_t>(n - first_) * df_.RecLength;
}

void RecordsByNumber::load(std::int32_t n, std::int32_t count) {
  const std::size_t bytes = static_cast<std::size_t>(count) * df_.RecLength;
  const std::int64_t pos = df_.Offset + static_cast<std::int64_t>(n - 1) * df_.RecLength;
  first_ = n;
  // The block counts as empty until the read succeeds, so a throw leaves no stale bytes to be
  // served later.
  count_ = 0;
  if (!df_.DataStream->ReadAt(pos, block_.data(), bytes)) {
    // The last record may lack its final CR LF.
    if (n + count - 1 != df_.NumRecords || df_.RecLength < 3 ||
        !df_.DataStream->ReadAt(pos, block_.data(), bytes - 2))
      throw CoreError(20464, GetText(20464));
    block_[bytes - 2] = '\r';
    block_[bytes - 1] = '\n';
  }
  count_ = count;
}

}  // namespace quendra::core

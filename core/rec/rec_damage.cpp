/*
 * Checks a data file's bytes against the record layout and cuts the record area into adjoining
 * pieces, intact records and damaged stretches. The constructor settles where the data ends. Next
 * then judges the record at pos_ through RecordAt and CheckRecord, and on damage has Resync look
 * for the next believable start. The walk reads through At, whose single window is refilled, so
 * its pointers last until the window moves. A failed read sets readFailed_, which ends the walk.
 * FindFirstDamage tries the header first, then stops at the first damaged piece.
 */
#include "core/rec/rec_damage.h"

#include <algorithm>
#include <cstring>

#include "core/rec/rec_file.h"
#include "core/text/texts.h"

namespace quendra::core {

namespace {

constexpr std::uint32_t kLineBytes = kRecLineLength + 3;  // data, mark, CR LF

// Bytes that no data file holds inside a line: NUL, the line end bytes and the
// end-of-file mark.
inline bool IsForeign(char c) {
  return c == '\0' || c == '\r' || c == '\n' || c == kEofMark;
}

// A line end inside the data means that the line has the wrong length; NUL or an end-of-file mark
// means overwritten bytes.
inline DamageKind KindOfForeign(char c) {
  return (c == '\r' || c == '\n') ? DamageKind::LineLength : DamageKind::BadBytes;
}

}  // namespace

std::string DamageKindText(DamageKind kind) {
  switch (kind) {
    case DamageKind::None:
      return "";
    case DamageKind::CutShort:
      return GetText(20160);
    case DamageKind::LineLength:
      return GetText(20162);
    case DamageKind::LostLineEnd:
      return GetText(20164);
    case DamageKind::BadBytes:
      return GetText(20166);
    case DamageKind::BadMark:
      return GetText(20168);
    case DamageKind::HeaderLine:
      return GetText(20170);
  }
  return "";
}

std::string DamagePlaceText(const DamagePlace& place) {
  if (!place) return "";
  if (place.kind == DamageKind::HeaderLine)
    return Format(GetText(20152), {std::to_string(place.line), std::to_string(place.offset),
                                   DamageKindText(place.kind)});
  return Format(GetText(20150), {std::to_string(place.record), std::to_string(place.offset),
                                 DamageKindText(place.kind)});
}

std::string DamageRefusalText(const std::string& recFileName, const DamagePlace& place) {
  if (!place) return "";
  return "\r" + DamagePlaceText(place) + "\r" + Format(GetText(20154), {recFileName});
}

RecLayout LayoutOf(const TDatafileInfo& df) {
  return {df.Offset, df.RecLength, df.DataLength};
}

DamageScanner::DamageScanner(const RecStream& file, const RecLayout& layout, std::size_t bufferSize)
    : file_(file), layout_(layout) {
  const std::uint32_t dataLength = layout_.dataLength;
  // Subtracting 1 first keeps a record of exactly kRecLineLength characters on one line; one
  // character more makes two. A record without data still has a line, for its mark and CR LF.
  lines_ = dataLength == 0 ? 1 : (dataLength - 1) / kRecLineLength + 1;
  // Worked out afresh from the data length; the recLength passed in is not used.
  layout_.recLength = RecordLengthFor(dataLength);
  // When all lines are full they are equally long, so bytes from the second line of one record to
  // the first line of the next can pass as a record.
  ambiguous_ = lines_ > 1 && dataLength % kRecLineLength == 0;
  std::int64_t size = file_.Size();
  if (size < 0) {
    readFailed_ = true;
    size = 0;
  }
  if (size > 0) {
    char lastByte = 0;
    if (file_.ReadAt(size - 1, &lastByte, 1) && lastByte == kEofMark) --size;
  }
  dataEnd_ = size;
  // Where the data would end with its final CR LF in place. Resync measures alignment from here,
  // so a last record lacking those two bytes does not shift the count.
  alignedEnd_ = dataEnd_;
  if (dataEnd_ - layout_.offset >= 2) {
    char tail[2] = {0, 0};
    if (file_.ReadAt(dataEnd_ - 2, tail, 2) && !(tail[0] == '\r' && tail[1] == '\n'))
      alignedEnd_ += 2;
  }
  pos_ = std::min(layout_.offset, dataEnd_);
  // Room for at least four records keeps the search length in Resync, the buffer less one record,
  // above zero.
  buffer_.resize(
      std::max<std::size_t>(bufferSize, 4 * static_cast<std::size_t>(layout_.recLength) + 16));
  last_.reserve(layout_.recLength);
}

// Returns at least n bytes from pos, from the window if it holds them, else by refilling it from
// pos as far as the buffer or the data reaches. A refill overwrites what earlier pointers showed.
const char* DamageScanner::At(std::int64_t pos, std::size_t n) {
  if (pos >= winStart_ &&
      pos + static_cast<std::int64_t>(n) <= winStart_ + static_cast<std::int64_t>(winLen_))
    return buffer_.data() + (pos - winStart_);
  std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size()), dataEnd_ - pos));
  if (want < n || !file_.ReadAt(pos, buffer_.data(), want)) {
    readFailed_ = true;
    winStart_ = winLen_ = 0;
    return nullptr;
  }
  winStart_ = pos;
  winLen_ = want;
  return buffer_.data();
}

// Walks the record line by line: data, mark, CR LF. Short means that the bytes ran out with no
// fault among those present. `pos` serves the reported offset alone, and `why` may be null.
DamageScanner::Check DamageScanner::CheckRecord(const char* rec, std::size_t avail,
                                                std::int64_t pos, DamagePlace* why) const {
  auto damaged = [&](DamageKind kind, std::size_t at) {
    if (why) *why = {kind, 0, 0, pos + static_cast<std::int64_t>(at)};
    return Check::Damaged;
  };
  const std::uint32_t lastData = layout_.dataLength - (lines_ - 1) * kRecLineLength;
  for (std::uint32_t l = 0; l < lines_; ++l) {
    const bool lastLine = l + 1 == lines_;
    const std::size_t start = static_cast<std::size_t>(l) * kLineBytes;
    const std::size_t mark = start + (lastLine ? lastData : kRecLineLength);
    const std::size_t dataEnd = std::min(mark, avail);
    for (std::size_t i = start; i < dataEnd; ++i)
      if (static_cast<unsigned char>(rec[i]) < 0x20 && IsForeign(rec[i]))
        return damaged(KindOfForeign(rec[i]), i);
    if (avail <= mark) return Check::Short;
    const char m = rec[mark];
    // The deletion mark '?' is accepted on the last line alone; earlier lines must end with '!'.
    if (m != '!' && !(m == '?' && lastLine)) {
      if (IsForeign(m)) return damaged(KindOfForeign(m), mark);
      // A CR LF in its right place shows that the line's length is right and the mark alone is
      // wrong; otherwise characters were lost or added.
      if (avail >= mark + 3 && rec[mark + 1] == '\r' && rec[mark + 2] == '\n')
        return damaged(DamageKind::BadMark, mark);
      return damaged(DamageKind::LineLength, mark);
    }
    for (std::size_t k = 1; k <= 2; ++k) {
      if (avail <= mark + k) return Check::Short;
      const char c = rec[mark + k];
      if (c == (k == 1 ? '\r' : '\n')) continue;
      return damaged(c == '\0' || c == kEofMark ? DamageKind::BadBytes : DamageKind::LostLineEnd,
                     mark + k);
    }
  }
  return Check::Intact;
}

// Judges the record at pos and sets *rec to its bytes, in the window or in last_. A failed read
// also gives Damaged, with *rec untouched, so callers must look at readFailed_ before believing
// that result.
DamageScanner::Check DamageScanner::RecordAt(std::int64_t pos, const char** rec, DamagePlace* why) {
  const std::uint32_t recLength = layout_.recLength;
  const std::size_t avail =
      static_cast<std::size_t>(std::min<std::int64_t>(recLength, dataEnd_ - pos));
  const char* bytes = At(pos, avail);
  if (!bytes) return Check::Damaged;
  if (avail + 2 == recLength && pos + static_cast<std::int64_t>(avail) == dataEnd_) {
    // The last record may lack its final CR LF.
    last_.assign(bytes, avail);
    last_ += "\r\n";
    bytes = last_.data();
    Check c = CheckRecord(bytes, recLength, pos, why);
    *rec = bytes;
    return c;
  }
  *rec = bytes;
  Check c = CheckRecord(bytes, avail, pos, why);
  if (c == Check::Short && why) *why = {DamageKind::CutShort, 0, 0, pos};
  return c;
}

// Finds the next believable record start after `from`, or dataEnd_ when there is none or a read
// fails. It hunts for line feeds and tests the recLength bytes ending at each one. The search
// begins at from + recLength, where a record starting at from + 1 has its last byte.
std::int64_t DamageScanner::Resync(std::int64_t from) {
  const std::uint32_t recLength = layout_.recLength;
  std::int64_t fallback = -1;
  auto aligned = [&](std::int64_t q) { return (alignedEnd_ - q) % recLength == 0; };
  // A record starting at q ends with the LF at q + recLength - 1.
  for (std::int64_t s = from + recLength; s < dataEnd_;) {
    // One record less than the buffer: after a candidate at q is loaded, the search goes on at q +
    // recLength and still ends within that same window.
    std::size_t len = static_cast<std::size_t>(std::min<std::int64_t>(
        dataEnd_ - s, static_cast<std::int64_t>(buffer_.size() - recLength)));
    const char* p = At(s, len);
    if (!p) return dataEnd_;
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', len));
    if (!lf) {
      s += static_cast<std::int64_t>(len);
      continue;
    }
    // The position is taken before At(q) below, which may refill the buffer that p and lf point
    // into.
    const std::int64_t lfPos = s + (lf - p);
    s = lfPos + 1;
    const std::int64_t q = lfPos - recLength + 1;
    // An intact but unaligned candidate is held back for one record length, in which an aligned
    // one may still turn up. Alignment means a whole number of records up to alignedEnd_, so with
    // two full lines a start at the second line is off by half a record.
    if (fallback >= 0 && q >= fallback + recLength) return fallback;
    const char* rec = At(q, recLength);
    if (!rec) return dataEnd_;
    // Looks at the mark and CR first, so that most line feeds are dismissed without a full check.
    const char mark = rec[recLength - 3];
    if (rec[recLength - 2] != '\r' || (mark != '!' && mark != '?')) continue;
    if (CheckRecord(rec, recLength, q, nullptr) != Check::Intact) continue;
    if (!ambiguous_ || aligned(q)) return q;
    if (fallback < 0) fallback = q;
  }
  // A last record without its CR LF has no closing line feed for the loop to find, so its one
  // possible start is tried separately.
  if (alignedEnd_ != dataEnd_) {
    const std::int64_t q = dataEnd_ - (recLength - 2);
    if (q > from && (fallback < 0 || q < fallback + recLength)) {
      const char* rec = nullptr;
      if (RecordAt(q, &rec, nullptr) == Check::Intact) return q;
    }
  }
  return fallback >= 0 ? fallback : dataEnd_;
}

// Moves pos_ to the first believable record and returns it. A candidate is confirmed when the data
// ends with it or the record after it is not damaged. Without a confirmed one the first candidate
// is taken; with none, or after a failed read, pos_ goes to dataEnd_ and Next yields nothing.
std::int64_t DamageScanner::SeekFirstRecord() {
  const std::int64_t recLength = layout_.recLength;
  std::int64_t first = -1;
  if (recLength > 0) {
    // Resync looks for records starting after `from`.
    for (std::int64_t from = pos_ - 1;;) {
      const std::int64_t q = Resync(from);
      if (readFailed_ || q >= dataEnd_) break;
      if (first < 0) first = q;
      const char* rec = nullptr;
      if (q + recLength >= dataEnd_ || RecordAt(q + recLength, &rec, nullptr) != Check::Damaged) {
        first = q;
        break;
      }
      if (readFailed_) break;
      from = q;
    }
  }
  pos_ = first >= 0 && !readFailed_ ? first : dataEnd_;
  return pos_;
}

std::int32_t DamageScanner::RecordsIn(std::int64_t bytes) const {
  // Rounds up: with records of 100 bytes, a stretch of 100 counts as 1 record and 101 as 2.
  std::int64_t n = (bytes + layout_.recLength - 1) / layout_.recLength;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, INT32_MAX / 2));
}

// Hands out the piece at pos_ and moves on to its end. The record bytes of an intact piece hold
// until the next call; a damaged piece has null there. Once false is returned it stays false.
bool DamageScanner::Next(RecPiece& piece) {
  if (done_ || readFailed_ || pos_ >= dataEnd_ || layout_.recLength == 0) {
    done_ = true;
    return false;
  }
  const char* rec = nullptr;
  DamagePlace why;
  const Check c = RecordAt(pos_, &rec, &why);
  if (readFailed_) {
    done_ = true;
    return false;
  }
  if (c == Check::Intact) {
    // A last record completed in last_ ends at dataEnd_, two bytes before its nominal end.
    const std::int64_t end = std::min<std::int64_t>(pos_ + layout_.recLength, dataEnd_);
    piece = {true, pos_, end, nextRecord_, 1, rec, {}};
    pos_ = end;
    if (nextRecord_ < INT32_MAX) ++nextRecord_;
    return true;
  }
  // A cut-short record runs to the end of the data, so there is nothing after it to search.
  const std::int64_t next = c == Check::Short ? dataEnd_ : Resync(pos_);
  if (readFailed_) {
    done_ = true;
    return false;
  }
  why.record = nextRecord_;
  // A resync inside the damaged record (a doubled line) leaves only the
  // surplus bytes behind: the damage is said to begin where they do.
  if (why.offset >= next) why.offset = pos_;
  piece = {false, pos_, next, nextRecord_, RecordsIn(next - pos_), nullptr, why};
  // Numbers after damage rest on the estimate in piece.records; the sum is made in 64 bits so that
  // it cannot overflow before it is capped.
  nextRecord_ = static_cast<std::int32_t>(
      std::min<std::int64_t>(INT32_MAX, std::int64_t{nextRecord_} + piece.records));
  pos_ = next;
  return true;
}

// Looks for NUL and end-of-file marks before headerEnd, counting lines from 1 by their line feeds.
// A chunk that cannot be read is reported as damage at its first byte.
DamagePlace FindHeaderDamage(const RecStream& file, std::int64_t headerEnd) {
  char chunk[16 * 1024];
  std::int32_t line = 1;
  for (std::int64_t pos = 0; pos < headerEnd;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::int64_t>(sizeof chunk, headerEnd - pos));
    if (!file.ReadAt(pos, chunk, n)) return {DamageKind::HeaderLine, 0, line, pos};
    for (std::size_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n')
        ++line;
      else if (chunk[i] == '\0' || chunk[i] == kEofMark)
        return {DamageKind::HeaderLine, 0, line, pos + static_cast<std::int64_t>(i)};
    }
    pos += static_cast<std::int64_t>(n);
  }
  return {};
}

DamagePlace FindFirstDamage(const TDatafileInfo& df) {
  if (!df.DataStream || df.RecLength == 0) return {};
  if (DamagePlace header = FindHeaderDamage(*df.DataStream, df.Offset)) return header;
  DamageScanner scan(*df.DataStream, LayoutOf(df), 256 * 1024);
  RecPiece piece;
  while (scan.Next(piece))
    if (!piece.intact) return piece.damage;
  return {};
}

}  // namespace quendra::core

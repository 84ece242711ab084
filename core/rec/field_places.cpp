/*
 * Works out once per file where each field lies, then reads values from raw record bytes.
 * FieldPlaces must run again when the field list, a length or the presence of a key changes, since
 * its results are matched to FieldList by position. FieldValue avoids copying when a value lies
 * within one line and is not encrypted.
 */
#include "core/rec/field_places.h"

#include <algorithm>

#include "core/crypto/crypto.h"
#include "core/rec/rec_file.h"

namespace quendra::core {

namespace {

inline bool Blank(char c) {
  // Without the cast, letters above 127 would be negative where char is signed and be trimmed as
  // blanks.
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trimmed(const char* b, const char* e) {
  while (b < e && Blank(*b)) ++b;
  while (e > b && Blank(e[-1])) --e;
  return {b, static_cast<std::size_t>(e - b)};
}

}  // namespace

std::vector<FieldPlace> FieldPlaces(const TDatafileInfo& df) {
  std::vector<FieldPlace> places;
  std::uint32_t pos = 0;
  for (const auto& f : df.FieldList) {
    FieldPlace p;
    if (f->Felttype != ftQuestion) {
      p.start = pos;
      p.length = f->FLength;
      // Each full line before pos adds a mark, CR and LF: data position kRecLineLength + 5 is
      // record byte kRecLineLength + 8.
      p.offset = pos + 3 * (pos / kRecLineLength);
      // Length 0 is tested first, because pos - 1 would wrap at 0 or fall in the line before.
      p.inPlace =
          f->FLength == 0 || pos / kRecLineLength == (pos + f->FLength - 1) / kRecLineLength;
      p.decrypt = f->Felttype == ftCrypt && !df.Key.empty();
      pos += f->FLength;
    }
    places.push_back(p);
  }
  return places;
}

std::string_view FieldValue(const TDatafileInfo& df, const FieldPlace& p, const char* record,
                            std::string& scratch) {
  if (p.inPlace && !p.decrypt) return Trimmed(record + p.offset, record + p.offset + p.length);
  scratch.clear();
  for (std::uint32_t i = p.start, end = p.start + p.length; i < end;) {
    const std::uint32_t lineEnd = (i / kRecLineLength + 1) * kRecLineLength;
    const std::uint32_t take = std::min(end, lineEnd) - i;
    scratch.append(record + i + 3 * (i / kRecLineLength), take);
    i += take;
  }
  const std::string_view t = Trimmed(scratch.data(), scratch.data() + scratch.size());
  // The view t points into scratch, so its start is worked out before erasing; the tail goes first
  // so that `from` still holds.
  const std::size_t from = static_cast<std::size_t>(t.data() - scratch.data());
  scratch.erase(from + t.size());
  scratch.erase(0, from);
  if (p.decrypt) scratch = DecryptText(scratch, df.Key.str());
  return scratch;
}

bool FieldsFromRecordInPlace(TDatafileInfo& df, const std::vector<FieldPlace>& places,
                             const char* record, std::string& scratch) {
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    TeField& f = *df.FieldList[i];
    if (f.Felttype == ftQuestion) continue;
    const std::string_view v = FieldValue(df, places[i], record, scratch);
    f.FFieldText.assign(v.data(), v.size());
  }
  return record[df.RecLength - 3] == '?';
}

}  // namespace quendra::core

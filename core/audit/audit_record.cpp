/*
 * Works out what saving a record would change, by comparing the field values in memory with the
 * bytes stored in the file. The stored record is read first, the action is then chosen from the
 * deletion marks, and last the old and new data texts are walked field by field with one shared
 * position. The result is an unstamped entry without seq or prev; the data file itself is only
 * read.
 */
#include "core/audit/audit_record.h"

#include "core/crypto/crypto.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core::audit {

namespace {

// The data characters of a stored record (line ends and marks left out).
std::string DataOf(const TDatafileInfo& df, const std::string& record) {
  std::string data;
  data.reserve(df.DataLength);
  for (std::uint32_t done = 0; done < df.DataLength;) {
    std::uint32_t take = std::min<std::uint32_t>(kRecLineLength, df.DataLength - done);
    // Three characters (a mark and CR LF) end each stored line, so the offset grows by 3 per full
    // line passed: the second line starts at kRecLineLength + 3, the third at 2 * kRecLineLength +
    // 6.
    data.append(record, done + 3 * (done / kRecLineLength), take);
    done += take;
  }
  return data;
}

std::string PlainOf(const TDatafileInfo& df, const std::string& stored) {
  if (df.Key.empty() || stored.empty()) return stored;
  try {
    return DecryptText(stored, df.Key.str());
  } catch (const CoreError&) {
    return stored;  // not decryptable: compared as stored
  }
}

}  // namespace

std::optional<Entry> RecordSaveEntry(TDatafileInfo& df, std::int32_t n) {
  const bool isNew = n == NewRecord;
  for (auto& f : df.FieldList)
    if (IsTodayType(f->Felttype)) f->FFieldText = DateValueToText(f->Felttype, Today());

  std::string oldData;
  bool oldDeleted = false;
  if (!isNew) {
    if (!df.DataStream || n < 1 || n > df.NumRecords) throw CoreError(20464, GetText(20464));
    std::string record(df.RecLength, '\0');
    std::int64_t pos = df.Offset + static_cast<std::int64_t>(n - 1) * df.RecLength;
    // The last record may lack its final CR LF.
    if (!df.DataStream->ReadAt(pos, record.data(), record.size()) &&
        !(n == df.NumRecords && df.DataStream->ReadAt(pos, record.data(), record.size() - 2)))
      throw CoreError(20464, GetText(20464));
    oldData = DataOf(df, record);
    // The deletion mark is the character just before the closing CR LF.
    oldDeleted = record[df.RecLength - 3] == '?';
  }

  Entry e;
  e.record = isNew ? df.NumRecords + 1 : n;
  if (isNew)
    e.action = action::kNew;
  else if (df.CurRecDeleted != oldDeleted)
    e.action = df.CurRecDeleted ? action::kDeleted : action::kUndeleted;
  else
    e.action = action::kChange;

  const std::string newData = RecordDataText(df);
  std::size_t pos = 0;
  for (const auto& field : df.FieldList) {
    const TeField& f = *field;
    // Question fields take no room in the data text, so pos must not move for them.
    if (f.Felttype == ftQuestion) continue;
    const std::string newValue = Trim(newData.substr(pos, f.FLength));
    const std::string oldValue = isNew ? std::string() : Trim(oldData.substr(pos, f.FLength));
    pos += f.FLength;
    // An encrypted key field is listed by name with an empty value, which keeps its plain text out
    // of the trail.
    if (f.FIndex > 0)
      e.keys.emplace_back(f.FName, f.Felttype == ftCrypt ? std::string() : newValue);
    if (f.Felttype == ftCrypt) {
      // Encryption may differ on each save: compare the plain values.
      const std::string plainNew = Trim(f.FFieldText);
      if (isNew ? !plainNew.empty() : Trim(PlainOf(df, oldValue)) != plainNew)
        e.fields.push_back(FieldChange{f.FName, "", "", true});
      continue;
    }
    if (oldValue != newValue) e.fields.push_back(FieldChange{f.FName, oldValue, newValue, false});
  }
  // A flipped deletion mark is logged even when no field differs.
  if (!isNew && e.action == action::kChange && e.fields.empty()) return std::nullopt;
  return e;
}

}  // namespace quendra::core::audit

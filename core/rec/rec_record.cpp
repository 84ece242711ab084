// Reading and writing single records of an open data file.

#include <cerrno>
#include <cstring>

#include "core/crypto/crypto.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/rec/rec_values.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

constexpr int kReadAttempts = 3;
constexpr int kSilentWriteAttempts = 2;

// Numbers are right-justified and other types left-justified to the field length. An integer 007
// that passes IsValidInteger is stored as 7 with the padding in front.
std::string StoredValue(const TeField& f, const SecretString& key) {
  const std::string& value = f.FFieldText;
  switch (f.Felttype) {
    case ftInteger: {
      std::string t = Trim(value);
      // A blank number is stored as spaces, so a missing value stays distinct from zero.
      if (t.empty()) return std::string(f.FLength, ' ');
      // Written as a plain integer: no sign for positives, no leading zeros.
      if (IsValidInteger(t)) t = PlainInteger(t);
      return RightJustify(t, f.FLength);
    }
    case ftFloat: {
      std::string t = Trim(value);
      if (t.empty()) return std::string(f.FLength, ' ');
      // A decimal comma is stored as a point: 12,5 becomes 12.5.
      for (char& c : t)
        if (c == ',') c = '.';
      return RightJustify(t, f.FLength);
    }
    case ftCrypt:
      // Encryption comes before padding, so the pad characters are not part of the encrypted text.
      if (!key.empty()) return LeftJustify(EncryptText(Trim(value), key.str()), f.FLength);
      return LeftJustify(value, f.FLength);
    default:
      return LeftJustify(value, f.FLength);
  }
}

// Writes `bytes` at `offset`, retrying; from the third failure on asks 20460.
// False when the user gives up.
bool WriteWithRetry(Interaction& ui, RecStream& stream, std::int64_t offset, const std::string& bytes) {
  for (int failed = 0;;) {
    // A retry starts the whole block again at the same offset, so a partly written attempt is
    // overwritten.
    if (stream.WriteAt(offset, bytes.data(), bytes.size())) return true;
    ++failed;
    if (failed <= kSilentWriteAttempts) continue;
    if (WarningYesNo(ui, Format(GetText(20460), {std::to_string(failed)})) != mbYes) return false;
  }
}

[[noreturn]] void NotSaved() { throw CoreError(20462, GetText(20462)); }

}  // namespace

// Joins the stored fields in list order; question fields hold no data and take no room.
// FieldsFromRecord cuts the text apart by the same order and lengths, so the two must skip the
// same fields.
std::string RecordDataText(const TDatafileInfo& df) {
  std::string text;
  text.reserve(df.DataLength);
  for (const auto& f : df.FieldList)
    if (f->Felttype != ftQuestion) text += StoredValue(*f, df.Key);
  return text;
}

// Splits the data text into lines of kRecLineLength characters and ends each with a mark and CR
// LF. If the line length were 10, 25 characters would give lines of 10, 10 and 5, or 34 bytes in
// all.
std::string RecordBytes(const std::string& dataText, bool deleted) {
  std::string out;
  out.reserve(RecordLengthFor(static_cast<std::uint32_t>(dataText.size())));
  std::size_t pos = 0;
  // The test comes last so that an empty text still gives one line, holding just the mark and the
  // line end.
  do {
    std::size_t take = std::min<std::size_t>(kRecLineLength, dataText.size() - pos);
    out.append(dataText, pos, take);
    pos += take;
    // The deletion mark goes on the last line alone, which is why FieldsFromRecord looks at the
    // third byte from the end.
    out += (pos >= dataText.size() && deleted) ? '?' : '!';
    out += "\r\n";
  } while (pos < dataText.size());
  return out;
}

bool FieldsFromRecord(TDatafileInfo& df, const char* record) {
  std::string data;
  data.reserve(df.DataLength);
  for (std::uint32_t done = 0; done < df.DataLength;) {
    std::uint32_t take = std::min<std::uint32_t>(kRecLineLength, df.DataLength - done);
    // Skips the three bytes that follow each full line. With lines of 10, data position 20 lies at
    // record byte 20 + 3 * 2 = 26.
    data.append(record + done + 3 * (done / kRecLineLength), take);
    done += take;
  }
  std::size_t pos = 0;
  for (auto& f : df.FieldList) {
    if (f->Felttype == ftQuestion) continue;
    // The lengths must add up to no more than DataLength: substr throws once pos lies past the end
    // of the data.
    f->FFieldText = Trim(data.substr(pos, f->FLength));
    pos += f->FLength;
    // The text is trimmed by now, which takes off the padding StoredValue added after encrypting.
    if (f->Felttype == ftCrypt && !df.Key.empty())
      f->FFieldText = DecryptText(f->FFieldText, df.Key.str());
  }
  return record[df.RecLength - 3] == '?';
}

// A number out of range or a missing stream returns without an error and leaves the current record
// as it was.
void ReadRecord(Interaction&, TDatafileInfo& df, std::int32_t n) {
  if (n <= 0 || n > df.NumRecords || !df.DataStream) return;
  std::int64_t pos = df.Offset + static_cast<std::int64_t>(n - 1) * df.RecLength;
  df.RecordBuffer.resize(df.RecLength);
  bool ok = false;
  for (int attempt = 0; attempt < kReadAttempts && !ok; ++attempt) {
    ok = df.DataStream->ReadAt(pos, df.RecordBuffer.data(), df.RecLength);
    // The last record may lack its final CR LF.
    if (!ok && n == df.NumRecords && df.RecLength >= 3 &&
        df.DataStream->ReadAt(pos, df.RecordBuffer.data(), df.RecLength - 2)) {
      df.RecordBuffer[df.RecLength - 2] = '\r';
      df.RecordBuffer[df.RecLength - 1] = '\n';
      ok = true;
    }
  }
  if (!ok) throw CoreError(20464, GetText(20464));
  // Fields and record state change after a complete read, so a failed one keeps the previous
  // record's values, although RecordBuffer may have been overwritten.
  df.CurRecDeleted = FieldsFromRecord(df, df.RecordBuffer.data());
  df.CurRecord = n;
  df.CurRecModified = false;
}

// Works in a fixed order: build the bytes, save the old content, write the index slots, write the
// record, then update the state in memory. If either write is given up, the saved content is put
// back where possible and CoreError 20462 is thrown, with NumRecords and the index in memory
// unchanged.
void WriteRecord(Interaction& ui, TDatafileInfo& df, std::int32_t n) {
  if (!df.DataStream) NotSaved();
  bool isNew = n == NewRecord;
  if (!isNew && (n <= 0 || n > df.NumRecords)) NotSaved();
  std::int32_t r = isNew ? df.NumRecords + 1 : n;

  // Today fields are stamped at each save, whatever they held before.
  for (auto& f : df.FieldList)
    if (IsTodayType(f->Felttype)) f->FFieldText = DateValueToText(f->Felttype, Today());
  // Build every byte before touching the files, so a failed encryption writes nothing.
  std::string record = RecordBytes(RecordDataText(df), df.CurRecDeleted);
  RecStream& data = *df.DataStream;
  std::int64_t pos = df.Offset + static_cast<std::int64_t>(r - 1) * df.RecLength;
  std::int64_t oldSize = data.Size();
  if (oldSize < 0) NotSaved();

  // What the record area holds now, to put back if the write is abandoned:
  // the old record, or for a new one the tail of the file (end-of-file mark
  // or a last record without its CR LF).
  std::int64_t writePos = pos;
  std::string oldBytes;
  if (isNew) {
    // For example, the new record belongs at byte 350 but the file ends at 348. Writing CR LF plus
    // the record from 348 completes the old line and puts the new record at 350.
    if (oldSize < pos) {
      writePos = pos - 2;  // complete the last record's missing line end
      record.insert(0, "\r\n");
    }
    // With an end mark after the last record this saves that one byte; when the file ends right at
    // writePos, nothing needs saving.
    std::int64_t keepFrom = std::min(writePos, oldSize);
    oldBytes.resize(static_cast<std::size_t>(oldSize - keepFrom));
    if (!oldBytes.empty() && !data.ReadAt(keepFrom, oldBytes.data(), oldBytes.size())) NotSaved();
  } else {
    oldBytes.resize(df.RecLength);
    if (!data.ReadAt(pos, oldBytes.data(), oldBytes.size())) oldBytes.clear();
  }

  KeyIndex* index = df.IndexCount > 0 && df.Index && df.Index->file ? df.Index.get() : nullptr;
  RecordKeySlots slots;
  std::string oldSlotBytes;
  std::int64_t slotPos = 0, oldIndexSize = 0;
  if (index) {
    slots = KeySlotsForRecord(df);
    slotPos = SlotOffset(df.IndexCount, r);
    oldIndexSize = index->file->Size();
    if (!isNew) {
      oldSlotBytes.resize(slots.fileBytes.size());
      if (!index->file->ReadAt(slotPos, oldSlotBytes.data(), oldSlotBytes.size())) oldSlotBytes.clear();
    }
    // The index goes first: if this write is given up, the data file has not been touched and the
    // index alone has to be undone.
    if (!WriteWithRetry(ui, *index->file, slotPos, slots.fileBytes)) {
      if (isNew) index->file->Truncate(oldIndexSize);
      else if (!oldSlotBytes.empty()) index->file->WriteAt(slotPos, oldSlotBytes.data(), oldSlotBytes.size());
      NotSaved();
    }
  }

  if (!WriteWithRetry(ui, data, writePos, record)) {
    // Put back what was there so the file keeps its previous content.
    if (isNew) {
      // Cutting first drops what the failed write added past the old end; the saved tail then goes
      // back so that it ends at oldSize.
      data.Truncate(oldSize);
      if (!oldBytes.empty()) data.WriteAt(oldSize - static_cast<std::int64_t>(oldBytes.size()), oldBytes.data(), oldBytes.size());
    } else if (!oldBytes.empty()) {
      data.WriteAt(pos, oldBytes.data(), oldBytes.size());
    }
    if (index) {
      if (isNew) index->file->Truncate(oldIndexSize);
      else if (!oldSlotBytes.empty()) index->file->WriteAt(slotPos, oldSlotBytes.data(), oldSlotBytes.size());
    }
    NotSaved();
  }

  if (index) {
    // Grow precedes SetSlot because slot r lies one past the old record count. The keys and
    // slots.plain both count from 1.
    if (isNew) index->Grow(1);
    for (int k = 1; k <= df.IndexCount; ++k) index->SetSlot(k, r, slots.plain[static_cast<std::size_t>(k)]);
    // The key order is not kept up to date (sort again for it); a new record
    // goes last so every record still has a place in it.
    if (isNew && !index->sorted.empty()) index->sorted.push_back(r);
  }
  // Take a 50-byte record rewritten at 100: in a file of 151 bytes the mark at byte 150 survives
  // and the flag stays; at 150 bytes nothing follows the record.
  if (isNew || pos + static_cast<std::int64_t>(df.RecLength) >= oldSize) df.HasEofMark = false;
  if (isNew) {
    df.NumRecords = r;
    if (df.IdNumField >= 0) ++df.NextIDNumber;
  }
  df.CurRecModified = false;
  df.DatafileModified = true;
}

// Shows the next ID number without using it up: the counter advances when the record is written,
// so clearing repeatedly skips no numbers.
void ClearRecord(TDatafileInfo& df) {
  for (auto& f : df.FieldList) f->FFieldText.clear();
  df.CurRecord = NewRecord;
  df.CurRecDeleted = false;
  df.CurRecModified = false;
  if (df.IdNumField >= 0 && static_cast<std::size_t>(df.IdNumField) < df.FieldList.size())
    df.FieldList[static_cast<std::size_t>(df.IdNumField)]->FFieldText = std::to_string(df.NextIDNumber);
}

// The reader copied its record count when it was opened, so df's present count is checked here too
// and the lower one ends the reading.
bool ReadNextRecord(TDatafileInfo& df, RecReader& in) {
  if (in.Current() >= df.NumRecords) return false;
  const char* bytes = in.Next();
  if (!bytes) return false;
  df.CurRecDeleted = FieldsFromRecord(df, bytes);
  // Next() has already advanced the reader, so Current() is the number of the record just decoded.
  df.CurRecord = in.Current();
  df.CurRecModified = false;
  return true;
}

bool ReadRecordAt(TDatafileInfo& df, RecReader& in, std::int32_t n) {
  if (n <= 0 || n > df.NumRecords) return false;
  in.Seek(n);
  return ReadNextRecord(df, in);
}

// Leaves the index alone and does not stamp today fields, unlike WriteRecord. The bytes may still
// be in the writer's buffer when NumRecords goes up, so a disk error can surface in a later call.
void WriteNextRecord(TDatafileInfo& df, RecWriter& out) {
  out.Write(RecordBytes(RecordDataText(df), df.CurRecDeleted));
  ++df.NumRecords;
  df.CurRecModified = false;
  if (df.IdNumField >= 0) ++df.NextIDNumber;
}

}  // namespace quendra::core

#pragma once
// The REC data file: a header line, one line per field, then fixed-length
// records of 78-character lines ending in "!" (or "?" for a deleted record).
// These routines open, create, count, read and write such files; all messages
// go through the Interaction, failures raise CoreError with the numbered text.

#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_writer.h"

namespace quendra::core {

// Bytes that end a record line.
constexpr int kRecLineLength = 78;
constexpr char kEofMark = 26;

// True when `fileName` exists and can be opened for reading; otherwise shows
// 22126 (missing) or 22104 + 20208 (cannot be opened) and returns false.
bool CheckFileCanOpen(Interaction& ui, const std::string& fileName);

// The marks of a header line ("VLAB", the password check value), read only
// before its "Filelabel: ": a label holding " VLAB" or "~kq:" marks nothing.
struct HeaderMarks {
  bool vlab = false;       // field names are the first word of each question
  std::string checkValue;  // between "~kq:" and ":kq~"; empty: no password
};
HeaderMarks ReadHeaderMarks(const std::string& headerLine);

enum class CreateResult { Created, Cancelled, Failed };

// Writes the header and field lines of a new, empty data file df.RecFileName
// from df.FieldList, AutoFieldNames, Key and FileLabel. Asks for a new password
// first when there are ftCrypt fields and no Key; a cancelled password leaves no
// file behind and gives Cancelled (no message). Without ftCrypt fields Key is
// cleared. On success Offset, DataLength, RecLength are set, NumRecords 0,
// CurRecord NewRecord, and the file is closed. Failed (with a message) when the
// field list has no data field or the file cannot be written.
CreateResult CreateDataFile(Interaction& ui, TDatafileInfo& df);

// Opens df.RecFileName into a fresh df (empty FieldList): header, field lines,
// password (unless df.SkipPassword), record layout, DataStream open for reading
// and writing (read-only when df.IsReadOnly), NumRecords. On failure shows one
// of 20108, 20112, 20116, 20118, 20144 (or the password dialog's errors),
// leaves df as it was given (no fields, no stream) and returns false.
bool OpenDataFile(Interaction& ui, TDatafileInfo& df);

// Number of whole records in the open data file (sets HasEofMark), or -1 when
// the record area does not hold whole records.
std::int64_t CountRecords(TDatafileInfo& df);

// Reads record n (1..NumRecords) into the FFieldText of every field,
// decrypting ftCrypt values when a password is set; sets CurRecord,
// CurRecDeleted, CurRecModified false. Does nothing for n outside 1..NumRecords.
// Throws CoreError 20464 when the record cannot be read after 3 attempts, and
// the Base64 CoreError for a malformed encrypted value.
void ReadRecord(Interaction& ui, TDatafileInfo& df, std::int32_t n);

// Writes the current field values as record n, or appends a new record when n
// is NewRecord; "today" fields get today's date; key slots are updated when the
// data file has an index. Failed writes are retried, from the third attempt on
// after asking 20460; a No throws CoreError 20462 and the file and index keep
// their previous content.
void WriteRecord(Interaction& ui, TDatafileInfo& df, std::int32_t n);

// Empties every field and starts a new record (CurRecord = NewRecord); the
// ftIdNum field gets NextIDNumber.
void ClearRecord(TDatafileInfo& df);

// Sequential reading of an opened data file (see RecReader): reads the next
// record into the fields; df.CurRecord becomes its number. False after the
// last record. Throws CoreError 20464 on a short read.
bool ReadNextRecord(TDatafileInfo& df, RecReader& in);
// Positions `in` at record n (1-based) and reads it like ReadNextRecord.
bool ReadRecordAt(TDatafileInfo& df, RecReader& in, std::int32_t n);

// Appends the current field values as the next record of a new data file
// (no "today" refresh, no index work). Throws CoreError with "Disk full!" or
// "Error writing to disk  (I/O error n)" when the disk refuses the bytes.
void WriteNextRecord(TDatafileInfo& df, RecWriter& out);

// The stored text of one record from the field values (no line ends):
// DataLength characters. Encrypts ftCrypt values when a password is set.
std::string RecordDataText(const TDatafileInfo& df);
// Cuts DataLength characters into 78-character lines with "!" CR LF (the last
// "!" becomes "?" when `deleted`): the RecLength bytes of a record.
std::string RecordBytes(const std::string& dataText, bool deleted);
// Record length in bytes (line ends included) for `dataLength` data characters.
std::uint32_t RecordLengthFor(std::uint32_t dataLength);

// Fills the fields from the RecLength bytes of a record (trimming, and
// decrypting ftCrypt values when a password is set). Returns the deletion mark.
bool FieldsFromRecord(TDatafileInfo& df, const char* record);

}  // namespace quendra::core

#pragma once
// Finding damage in a data file: records cut short by a lost write, blocks of
// zero bytes, lost or doubled line ends, damaged header lines.
//
// The record area is read front to back through one fixed buffer. A record is
// intact when every line has its data characters, its mark ("!", or "?" on
// the last line of a deleted record) and CR LF exactly where the record layout
// puts them, and no data character is a byte no data file holds. After a
// damaged record the scanner looks for the next place where an intact record
// starts (a record's last line end is found by its LF), so one damaged record
// costs that record only, not the rest of the file.

#include <cstdint>
#include <string>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "core/rec/rec_stream.h"

namespace quendra::core {

enum class DamageKind : std::uint8_t {
  None,
  HeaderLine,   // a header or field line cannot be read, or holds bytes no data file holds
  CutShort,     // the file ends inside a record
  LineLength,   // a line end is not where the record layout puts it
  LostLineEnd,  // the mark ending a line is there, its CR LF is not
  BadBytes,     // NUL, a stray end-of-file mark or another byte no data file holds
  BadMark,      // the line end is in place but the mark before it is neither "!" nor "?"
};

struct DamagePlace {
  DamageKind kind = DamageKind::None;
  std::int32_t record = 0;  // 1-based number of the damaged record; 0 in the header
  std::int32_t line = 0;    // the file's line number of a damaged header line
  std::int64_t offset = 0;  // byte offset of the first damaged byte (of the record when cut short)
  explicit operator bool() const { return kind != DamageKind::None; }
};

// What is wrong, in the loaded language (texts 20160 to 20170).
std::string DamageKindText(DamageKind kind);
// "The first damaged place: record 5 at byte 812: ..." (20150, or 20152 in
// the header); empty for no damage.
std::string DamagePlaceText(const DamagePlace& place);
// The lines added to a refusal of a damaged data file: its first damaged place
// and the repair command (20154).
std::string DamageRefusalText(const std::string& recFileName, const DamagePlace& place);

// Where the records of a data file lie (from its opened header).
struct RecLayout {
  std::int64_t offset = 0;       // position of record 1
  std::uint32_t recLength = 0;   // bytes per record, line ends included
  std::uint32_t dataLength = 0;  // data characters per record
};
RecLayout LayoutOf(const TDatafileInfo& df);

// One stretch of the record area: an intact record, or damaged bytes.
struct RecPiece {
  bool intact = false;
  std::int64_t begin = 0, end = 0;  // byte range in the file
  // Intact: the record's number. Damaged: the number of the first record the
  // bytes stood for.
  std::int32_t firstRecord = 0;
  // Intact: 1. Damaged: how many record numbers the bytes take (at least
  // one: whole records, a cut one counted as one).
  std::int32_t records = 0;
  // Intact: the record's RecLength bytes (a missing last CR LF completed),
  // valid until the next call of Next.
  const char* bytes = nullptr;
  DamagePlace damage;  // damaged: what is wrong and where it begins
};

class DamageScanner {
 public:
  // Reads the record area of `file` (not owned; must outlive the scanner).
  // The buffer holds at least four records.
  DamageScanner(const RecStream& file, const RecLayout& layout, std::size_t bufferSize = 1 << 20);
  DamageScanner(const DamageScanner&) = delete;
  DamageScanner& operator=(const DamageScanner&) = delete;

  // The next piece in file order; false after the last one, or when the file
  // could not be read (ReadFailed).
  bool Next(RecPiece& piece);
  // For a file whose header cannot be read, scanned with the layout of
  // another header and an offset of 0: moves to the first place where an
  // intact record starts that the next record (or the end of the file)
  // confirms, else to the first intact record at all. Record numbers count
  // from there. Returns that place (DataEnd when none was found); call it
  // before the first Next.
  std::int64_t SeekFirstRecord();
  bool ReadFailed() const { return readFailed_; }
  // End of the record bytes: the file size without a final end-of-file mark.
  std::int64_t DataEnd() const { return dataEnd_; }

 private:
  enum class Check { Intact, Damaged, Short };
  // Makes [pos, pos + n) available; null when it cannot be read.
  const char* At(std::int64_t pos, std::size_t n);
  // Checks the record starting at `pos` with `avail` bytes there (at most
  // RecLength); Short when it is whole so far but the bytes end.
  Check CheckRecord(const char* rec, std::size_t avail, std::int64_t pos, DamagePlace* why) const;
  // The record at `pos`, its bytes in *rec: Intact, Damaged, or Short at the end.
  Check RecordAt(std::int64_t pos, const char** rec, DamagePlace* why);
  // The position of the next intact record after a damaged one at `from`,
  // or dataEnd_ when there is none.
  std::int64_t Resync(std::int64_t from);
  // Record numbers taken by `bytes` damaged bytes: at least one.
  std::int32_t RecordsIn(std::int64_t bytes) const;

  const RecStream& file_;
  RecLayout layout_;
  std::uint32_t lines_ = 1;
  bool ambiguous_ = false;  // every line full: a line start looks like a record start
  std::int64_t dataEnd_ = 0;
  std::int64_t alignedEnd_ = 0;  // dataEnd_ plus a missing final CR LF
  std::int64_t pos_ = 0;
  std::int32_t nextRecord_ = 1;
  std::string buffer_;
  std::int64_t winStart_ = 0;
  std::size_t winLen_ = 0;
  std::string last_;  // the last record with its missing CR LF completed
  bool readFailed_ = false;
  bool done_ = false;
};

// The first place in the header lines ([0, df.Offset)) holding a byte no data
// file holds (NUL, end-of-file mark, CR without LF); None when they are clean.
DamagePlace FindHeaderDamage(const RecStream& file, std::int64_t headerEnd);

// The first damaged place of the opened data file df (header lines, then
// records), read through df.DataStream; None when nothing is damaged.
DamagePlace FindFirstDamage(const TDatafileInfo& df);

// Opens df.RecFileName like OpenDataFile, read-only, without asking a
// password (encrypted values stay as stored), but without counting its
// records: for a file whose record area may be damaged. False after the
// message of an unreadable header or field line (20112, 20116, 20144) or of
// a file that cannot be opened; `headerLine`, when given, gets the file's line
// number that could not be read (0 when the file could not be opened at all).
bool OpenDataFileLayout(Interaction& ui, TDatafileInfo& df, std::int32_t* headerLine = nullptr);

}  // namespace quendra::core

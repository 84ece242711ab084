// Opening a data file: header line, field lines, password, record layout.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/crypto/crypto.h"
#include "core/files/file_lock.h"
#include "core/rec/rec_damage.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// Longer header or field lines cannot come from a data file writer.
constexpr std::size_t kMaxHeaderLine = 64 * 1024;
constexpr char kLineBreak = '\r';

// Reads the header area line by line, keeping the byte position.
class LineSource {
 public:
  explicit LineSource(const RecStream& s) : stream_(s), size_(s.Size()) {}

  // Next line without its line end; false at the end of the file, when the
  // line is too long or when reading fails.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      // The buffer is used up: refill it or, at the end of the file, hand out what is left as a
      // last line without LF. An empty rest gives false, so the end is reported once that line is
      // gone.
      if (begin_ == buffer_.size() && !Fill()) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return !line.empty() && line.size() <= kMaxHeaderLine;
      }
      const char* start = buffer_.data() + begin_;
      const char* lf = static_cast<const char*>(std::memchr(start, '\n', buffer_.size() - begin_));
      std::size_t take = lf ? static_cast<std::size_t>(lf - start) : buffer_.size() - begin_;
      line.append(start, take);
      begin_ += take;
      pos_ += static_cast<std::int64_t>(take);
      if (line.size() > kMaxHeaderLine) return false;
      // The CR is removed only now, from the collected line, because CR and LF may fall into two
      // different buffer fills. position() then points just past the LF.
      if (lf) {
        ++begin_;
        ++pos_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
      }
    }
  }
  std::int64_t position() const { return pos_; }

 private:
  // Called only when the buffer is used up, so pos_ is then the file offset of the first byte not
  // yet buffered and reading can go on from there.
  bool Fill() {
    std::int64_t filePos = pos_;
    if (filePos >= size_) return false;
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(size_ - filePos, 64 * 1024));
    buffer_.resize(n);
    begin_ = 0;
    if (!stream_.ReadAt(filePos, buffer_.data(), n)) {
      // An empty buffer with begin_ at 0 keeps begin_ == buffer_.size(), so a later Next tries the
      // read again instead of using stale bytes.
      buffer_.clear();
      return false;
    }
    return true;
  }

  const RecStream& stream_;
  std::int64_t size_;
  // File offset of buffer_[begin_]; Next must move both by the same amount, since this value ends
  // up as the offset of record 1.
  std::int64_t pos_ = 0;
  std::string buffer_;
  std::size_t begin_ = 0;
};

// Reads a blank-separated integer token at `pos`, the way the field lines were
// always read: blanks skipped, the token runs to the next blank.
bool ReadIntToken(const std::string& line, std::size_t& pos, long& value) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  // At most nine characters, sign included, so the largest value is 999999999: it fits a 32-bit
  // long, and strtol cannot overflow.
  if (pos == start || pos - start > 9) return false;
  std::string token = line.substr(start, pos - start);
  if (!IsValidInteger(token)) return false;
  char* end = nullptr;
  value = std::strtol(token.c_str(), &end, 10);
  return end && *end == '\0';
}

enum class FieldLineResult { Ok, Bad, Unsupported };

// Fills f from one field line: character 0 is skipped, characters 1 to 10 are the name, then come
// eight integers and the question text. badType is set only for Unsupported; after Bad or
// Unsupported f may be half filled and must be dropped.
FieldLineResult ParseFieldLine(const std::string& line, bool vlab, TeField& f, int& badType) {
  if (line.size() < 11) return FieldLineResult::Bad;
  f.FName = Trim(line.substr(1, 10));
  std::size_t pos = 11;
  long v[8];
  // All eight numbers must be readable, though v[2] is not used afterwards.
  for (long& x : v)
    if (!ReadIntToken(line, pos, x)) return FieldLineResult::Bad;
  long questX = v[0], questY = v[1], fieldX = v[3], fieldY = v[4], type = v[5], length = v[6],
       colour = v[7];
  // These limits make the narrowing casts below lossless: length fits one byte, and the highest
  // type, 355, leaves 255 decimals after 100 is taken off.
  if (questX < 0 || questY < 0 || fieldX < 0 || fieldY < 0 || type < 0 || length < 0 ||
      length > 255 || colour < 0 || type > 100 + 255)
    return FieldLineResult::Bad;
  // pos stands on the blank that ended the eighth number. Just that one character is skipped, so
  // further leading blanks stay part of the question.
  std::string question = pos + 1 < line.size() ? line.substr(pos + 1, kMaxQuestionLength) : "";

  f.ResetCheckProperties();
  f.FQuestX = static_cast<std::int32_t>(questX);
  f.FQuestY = static_cast<std::int32_t>(questY);
  f.FFieldX = static_cast<std::int32_t>(fieldX);
  f.FFieldY = static_cast<std::int32_t>(fieldY);
  f.FOriginalQuest = question;
  for (char& c : question)
    if (c == '_') c = '-';
  f.FQuestion = question;
  f.FNumDecimals = 0;
  // Types from 100 up carry the number of decimals: 102 is a float field with 2 decimals.
  if (type >= 100) {
    f.Felttype = ftFloat;
    f.FNumDecimals = static_cast<std::uint8_t>(type - 100);
  } else {
    f.Felttype = static_cast<std::uint8_t>(type);
  }
  f.FLength = static_cast<std::uint8_t>(length);
  // Length 0 and type ftQuestion each imply the other from here on, so a question never adds to
  // the record length. This comes before the check for unsupported types, so such a type with
  // length 0 is accepted as a question.
  if (f.FLength == 0 || f.Felttype == ftQuestion) {
    f.Felttype = ftQuestion;
    f.FLength = 0;
  }
  if (f.Felttype == ftPhoneNum || f.Felttype == ftLocalPhone) f.Felttype = ftText;
  if (f.Felttype == ftCheckBox || f.Felttype == ftTime || f.Felttype >= kFieldTypeCount ||
      f.Felttype == 13 || f.Felttype == 14) {
    badType = f.Felttype;
    return FieldLineResult::Unsupported;
  }
  if (f.Felttype == ftCrypt) {
    // The colour number holds the entry length of an encrypted field: below 112 it is the length
    // itself, from 112 on 111 is taken off, so 112 gives 1 and 130 gives 19.
    long entry = colour < 112 ? colour : colour - 111;
    f.FCryptEntryLength = static_cast<std::uint8_t>(std::clamp<long>(entry, 0, 255));
  }
  std::string label = Trim(f.FQuestion);
  // The first word is the field name here, not part of the label: with "V1" as first word, "V1 Age
  // of child" leaves "Age of child".
  if (vlab) {
    std::string first = FirstWord(label);
    label = Trim(label.substr(std::min(first.size(), label.size())));
  }
  f.FVariableLabel = label.substr(0, kMaxQuestionLength);
  return FieldLineResult::Ok;
}

// Shows the progress bar while the field lines are read and always hides it.
class FieldProgress {
 public:
  FieldProgress(Interaction& ui, long long fields) : ui_(ui), total_(fields) {
    ui_.progressBegin(GetText(20114), fields < 3 ? 2 : fields - 2);
  }
  ~FieldProgress() { ui_.progressEnd(); }
  void Step(long long i) {
    if (IsProgressStep(total_, i)) ui_.progressStep(i, GetText(20114));
  }

 private:
  Interaction& ui_;
  long long total_;
};

// Always returns false, so callers can return its result directly. The stream is closed before the
// lock is given up. The field list and key are not touched; a caller that has already set them
// clears them itself.
bool OpenFailed(Interaction& ui, TDatafileInfo& df, const std::string& message) {
  ErrorMsg(ui, message);
  df.DataStream.reset();
  df.Lock.reset();
  return false;
}

}  // namespace

std::uint32_t RecordLengthFor(std::uint32_t dataLength) {
  // Each line adds 3 bytes: mark, CR and LF. 78 characters give 81 bytes, 79 need a second line
  // and give 85. Zero is handled apart because dataLength - 1 would wrap around; it counts as one
  // empty line, 3 bytes.
  std::uint32_t lines = dataLength == 0 ? 1 : (dataLength - 1) / kRecLineLength + 1;
  return dataLength + 3 * lines;
}

bool CheckFileCanOpen(Interaction& ui, const std::string& fileName) {
  struct stat st {};
  // Only ENOENT counts as missing. After another stat error the open below decides, and its
  // message is shown.
  if (::stat(fileName.c_str(), &st) != 0 && errno == ENOENT) {
    ErrorMsg(ui, Format(GetText(22126), {fileName}));
    return false;
  }
  if (!RecStream::Open(fileName, RecStream::Mode::Read)) {
    ErrorMsg(ui, Format(GetText(22104), {fileName}) + kLineBreak + GetText(20208));
    return false;
  }
  return true;
}

std::int64_t CountRecords(TDatafileInfo& df) {
  if (!df.DataStream || df.RecLength == 0) return -1;
  std::int64_t size = df.DataStream->Size();
  if (size < df.Offset) return -1;
  std::int64_t s = size - df.Offset;
  df.HasEofMark = false;
  if (s == 0) return 0;
  char tail[3] = {0, 0, 0};
  // The last bytes are placed right-aligned in tail, so tail[2] is the file's last byte. They may
  // reach back into the header when the record area is shorter than 3 bytes.
  std::int64_t tailStart = std::max<std::int64_t>(0, size - 3);
  std::size_t tailLen = static_cast<std::size_t>(size - tailStart);
  if (!df.DataStream->ReadAt(tailStart, tail + (3 - tailLen), tailLen)) return -1;
  if (tail[2] == kEofMark) {
    df.HasEofMark = true;
    // Brings s to the length it would have with a complete last line end and no end-of-file mark.
    // For two records of 81 bytes: 163 with the mark loses 1; 161, with the mark but no CR LF,
    // gains 2 and loses 1; 160, with neither, gains 2. All give 162.
    s = (tail[0] == '\r' && tail[1] == '\n') ? s - 1 : s + 1;
  } else if (!(tail[1] == '\r' && tail[2] == '\n')) {
    s += 2;
  }
  if (s % df.RecLength != 0) return -1;
  return s / df.RecLength;
}

HeaderMarks ReadHeaderMarks(const std::string& headerLine) {
  HeaderMarks marks;
  // Without a label find gives npos and the whole line is searched. The position found in the
  // upper-case copy is used on the original line, so both must have the same length.
  const std::string head = headerLine.substr(0, UpperCase(headerLine).find("FILELABEL: "));
  marks.vlab = head.find(" VLAB") != std::string::npos;
  if (std::size_t p1 = head.find("~kq:"); p1 != std::string::npos) {
    std::size_t p2 = head.find(":kq~", p1 + 4);
    // An opening mark without its closing one leaves the value empty, which reads as no password.
    if (p2 != std::string::npos) marks.checkValue = head.substr(p1 + 4, p2 - p1 - 4);
  }
  return marks;
}

namespace {

// OpenDataFile, and without `countRecords` OpenDataFileLayout.
bool OpenHeaderAndRecords(Interaction& ui, TDatafileInfo& df, bool countRecords, std::int32_t* badLine) {
  if (badLine) *badLine = 0;
  const std::string& name = df.RecFileName;
  df.FieldList.clear();
  df.Lock.reset();
  if (!df.Unlocked) {
    // Locked before it is opened: a rewriter of another program then cannot
    // swap a new file in between (see file_lock.h). A missing or unreadable
    // file is reported by the open below.
    LockStatus status = LockStatus::Locked;
    df.Lock = TryLockFile(name, df.IsReadOnly ? LockMode::Shared : LockMode::Exclusive, &status);
    // Only a lock held elsewhere stops the opening; with another status it goes on to the open
    // below.
    if (status == LockStatus::Busy) return OpenFailed(ui, df, DataFileInUseMessage(name));
  }
  df.DataStream = RecStream::Open(name, df.IsReadOnly ? RecStream::Mode::Read : RecStream::Mode::ReadWrite);
  if (!df.DataStream)
    return OpenFailed(ui, df, Format(GetText(20108), {name}) + kLineBreak + GetText(20208));

  // Refers to the stream held by df, which must stay open while lines is in use. Only the header
  // and field lines may be read through it, since its position afterwards becomes df.Offset.
  LineSource lines(*df.DataStream);
  std::string header;
  auto badHeader = [&](std::int32_t line, const std::string& message) {
    if (badLine) *badLine = line;
    return OpenFailed(ui, df, message);
  };
  if (!lines.Next(header)) return badHeader(1, Format(GetText(20112), {name}));
  long fieldCount = 0;
  {
    std::size_t pos = 0;
    if (!ReadIntToken(header, pos, fieldCount) || fieldCount < 0)
      return badHeader(1, Format(GetText(20112), {name}));
  }
  const HeaderMarks marks = ReadHeaderMarks(header);
  const bool vlab = marks.vlab;
  const std::string& checkValue = marks.checkValue;
  std::string fileLabel;
  if (std::size_t p = UpperCase(header).find("FILELABEL: "); p != std::string::npos)
    fileLabel = header.substr(p + 11, kMaxFileLabelLength);

  // Collected apart from df and moved in only after the password step, so a bad line or a
  // cancelled password leaves df.FieldList empty.
  std::vector<std::unique_ptr<TeField>> fields;
  {
    FieldProgress progress(ui, fieldCount);
    std::string line;
    for (long i = 1; i <= fieldCount; ++i) {
      progress.Step(i);
      auto f = std::make_unique<TeField>();
      int badType = 0;
      FieldLineResult r = lines.Next(line) ? ParseFieldLine(line, vlab, *f, badType) : FieldLineResult::Bad;
      // Field i stands on file line i + 1, after the header line. From here to the end of the loop
      // body the name means this number and hides the text read above.
      const auto line = static_cast<std::int32_t>(i + 1);
      if (r == FieldLineResult::Bad)
        return badHeader(line, Format(GetText(20116), {name, std::to_string(i + 1)}));
      if (r == FieldLineResult::Unsupported)
        return badHeader(line, Format(GetText(20144), {name, FieldTypeName(badType)}));
      fields.push_back(std::move(f));
    }
  }

  std::uint32_t dataLength = 0;
  std::int32_t numFields = 0, idNumField = -1;
  bool hasCrypt = false, longNames = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TeField& f = *fields[i];
    // Zero-based position in the record's bytes, counting 3 bytes for each full line before it:
    // after 80 data characters it is 80 + 3 = 83. A question gets the position of the data field
    // that follows it.
    f.FStartPos = static_cast<std::int32_t>(dataLength + 3 * (dataLength / kRecLineLength));
    if (Trim(f.FName).size() > 8) longNames = true;
    if (f.Felttype == ftQuestion) continue;
    dataLength += f.FLength;
    ++numFields;
    // An index into the whole field list, questions included; with several such fields the last
    // one counts.
    if (f.Felttype == ftIdNum) idNumField = static_cast<std::int32_t>(i);
    if (f.Felttype == ftCrypt) hasCrypt = true;
  }

  df.Key.clear();
  df.HasCrypt = hasCrypt;
  // With SkipPassword the key stays empty while HasCrypt remains true. A refused password shows no
  // message here and undoes what was set so far.
  if (hasCrypt && !df.SkipPassword && !AskPassword(ui, df, checkValue)) {
    df.Key.clear();
    df.HasCrypt = false;
    df.DataStream.reset();
    df.Lock.reset();
    return false;
  }

  df.FieldList = std::move(fields);
  df.AutoFieldNames = !vlab;
  df.FileLabel = fileLabel;
  df.HasLongFieldNames = longNames;
  df.NumFields = numFields;
  df.IdNumField = idNumField;
  df.DataLength = dataLength;
  df.RecLength = RecordLengthFor(dataLength);
  df.Offset = lines.position();
  df.RecordBuffer.assign(df.RecLength, ' ');
  df.CurRecord = NewRecord;
  df.CurRecDeleted = df.CurRecModified = df.DatafileModified = false;

  // The layout is complete at this point, so a damaged record area cannot make this kind of
  // opening fail.
  if (!countRecords) {
    df.NumRecords = 0;
    return true;
  }
  // Needs DataStream, Offset and RecLength, all set above.
  std::int64_t count = CountRecords(df);
  if (count < 0 || count > INT32_MAX) {
    // Name the first damaged place, so the user knows what was lost and how
    // to get the rest back.
    const std::string where = DamageRefusalText(name, FindFirstDamage(df));
    // Only after the search for damage, which reads through df's layout and stream; OpenFailed
    // then closes the stream.
    df.FieldList.clear();
    df.Key.clear();
    df.HasCrypt = false;
    return OpenFailed(ui, df, Format(GetText(20118), {name}) + where);
  }
  df.NumRecords = static_cast<std::int32_t>(count);
  return true;
}

}  // namespace

bool OpenDataFile(Interaction& ui, TDatafileInfo& df) { return OpenHeaderAndRecords(ui, df, true, nullptr); }

bool OpenDataFileLayout(Interaction& ui, TDatafileInfo& df, std::int32_t* headerLine) {
  // Both settings stay in df after the call. Read-only also means that a shared lock is asked for
  // instead of an exclusive one.
  df.IsReadOnly = true;
  df.SkipPassword = true;
  return OpenHeaderAndRecords(ui, df, false, headerLine);
}

}  // namespace quendra::core

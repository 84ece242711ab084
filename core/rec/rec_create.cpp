// Writing the header and field lines of a new data file.

#include <cstdio>

#include "core/crypto/crypto.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

constexpr int kQuestionColour = 30;
constexpr int kFieldColour = 112;

// Builds the definition line of one field: number mark, name, eight numbers of width 4, then the
// question text. A question is written with type 0, the code of ftInteger, and is told apart by
// its length of 0.
std::string FieldLine(const TeField& f) {
  bool question = f.Felttype == ftQuestion;
  std::string line;
  line += IsNumericType(f.Felttype) ? '#' : '_';
  line += FitText(f.FName, kMaxFieldNameLength);
  line += ' ';
  int type = question ? 0 : f.Felttype;
  // The decimals travel in the type code: a float with 2 decimals is written as 102, one without
  // keeps 6.
  if (f.Felttype == ftFloat && f.FNumDecimals > 0) type = 100 + f.FNumDecimals;
  int colour = kFieldColour;
  // An encrypted field carries its entry length in the colour column: 14 is written as 125, 15 as
  // 15. Lengths up to kMaxCryptEntryLength (60) stay clear of the shifted range.
  if (f.Felttype == ftCrypt)
    colour = f.FCryptEntryLength <= 14 ? f.FCryptEntryLength + 111 : f.FCryptEntryLength;
  for (long n : {static_cast<long>(f.FQuestX), static_cast<long>(f.FQuestY),
                 static_cast<long>(kQuestionColour), static_cast<long>(f.FFieldX),
                 static_cast<long>(f.FFieldY), static_cast<long>(type),
                 static_cast<long>(question ? 0 : f.FLength), static_cast<long>(colour)})
    line += RightJustifyInt(n, 4);
  line += ' ';
  line += f.FOriginalQuest.substr(0, kMaxQuestionLength);
  line += "\r\n";
  return line;
}

}  // namespace

// Checks the fields, settles the password, builds the header in memory, writes it, and sets the
// record layout in df once the file is written. Failed has been reported to the user here;
// Cancelled comes back when no new password was given.
CreateResult CreateDataFile(Interaction& ui, TDatafileInfo& df) {
  bool hasData = false, hasCrypt = false;
  for (const auto& f : df.FieldList) {
    if (f->Felttype != ftQuestion) hasData = true;
    if (f->Felttype == ftCrypt) hasCrypt = true;
  }
  if (!hasData) {
    ErrorMsg(ui, GetText(20442));
    return CreateResult::Failed;
  }
  // A key left over without an encrypted field would otherwise put a password check value into the
  // header.
  if (!hasCrypt) df.Key.clear();
  // Ask before the file exists, so a cancelled password leaves nothing behind
  // (and an existing file of that name untouched).
  if (hasCrypt && df.Key.empty() && !AskNewPassword(ui, df)) return CreateResult::Cancelled;
  df.HasCrypt = hasCrypt;

  // The count takes in questions, since each entry of FieldList gets its own line.
  std::string text = std::to_string(df.FieldList.size()) + " 1";
  if (!df.AutoFieldNames) text += " VLAB";
  if (!df.Key.empty()) text += " ~kq:" + PasswordCheckValue(df.Key.str()) + ":kq~";
  std::string label = Trim(df.FileLabel).substr(0, kMaxFileLabelLength);
  if (!label.empty()) text += " Filelabel: " + label;
  text += "\r\n";

  std::uint32_t dataLength = 0;
  std::int32_t numFields = 0, idNumField = -1;
  for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
    TeField& f = *df.FieldList[i];
    text += FieldLine(f);
    // Same sum as for a byte offset in the record: three bytes for each full data line before it.
    // A question takes no room, so it gets the position of the next data field.
    f.FStartPos = static_cast<std::int32_t>(dataLength + 3 * (dataLength / kRecLineLength));
    if (f.Felttype == ftQuestion) continue;
    dataLength += f.FLength;
    ++numFields;
    if (f.Felttype == ftIdNum) idNumField = static_cast<std::int32_t>(i);
  }

  auto cannotCreate = [&] {
    ErrorMsg(ui, Format(GetText(20416), {df.RecFileName}) + "\r\r" + GetText(20206));
    return CreateResult::Failed;
  };
  {
    auto file = RecStream::Open(df.RecFileName, RecStream::Mode::Create);
    if (!file) return cannotCreate();
    if (!file->WriteAt(0, text.data(), text.size())) {
      // Closes the file before it is removed, as Windows does not delete a file that is still open
      // this way.
      file.reset();
      std::remove(df.RecFileName.c_str());
      return cannotCreate();
    }
  }
  // The header's size is where record 1 begins, so nothing may be added to `text` after it is
  // written.
  df.Offset = static_cast<std::int64_t>(text.size());
  df.DataLength = dataLength;
  df.RecLength = RecordLengthFor(dataLength);
  df.NumFields = numFields;
  df.IdNumField = idNumField;
  df.NumRecords = 0;
  df.CurRecord = NewRecord;
  df.HasEofMark = false;
  df.RecordBuffer.assign(df.RecLength, ' ');
  return CreateResult::Created;
}

}  // namespace quendra::core

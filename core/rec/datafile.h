#pragma once
// One open data file: names, stream, layout of a record, fields, keys and the
// state of the current record. At most kMaxOpenDataFiles exist at once.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/crypto/secret.h"
#include "core/rec/field.h"

namespace quendra::checks {
struct CheckFileData;  // everything a check file adds beyond the field settings
}

namespace quendra::core {

class RecStream;  // the open data file (rec_stream.h)
class KeyIndex;   // the key index in memory and on disk (key_index.h)
class FileLock;   // the lock that keeps other programs out (file_lock.h)

constexpr int kMaxOpenDataFiles = 30;
constexpr std::int32_t NewRecord = -1;

struct TDatafileInfo {
  TDatafileInfo(const TDatafileInfo&) = delete;
  TDatafileInfo& operator=(const TDatafileInfo&) = delete;
  ~TDatafileInfo();

  std::string RecFileName, QesFileName, ChkFileName, IndexFileName;
  // Held while the data file is open: shared when read-only, else exclusive.
  std::shared_ptr<FileLock> Lock;
  // Opened read-only beside a program that holds the file: no lock is taken.
  bool Unlocked = false;
  std::shared_ptr<RecStream> DataStream;
  std::int64_t Offset = 0;        // size of the header: position of record 1
  std::uint32_t RecLength = 0;    // bytes per record, line ends included
  std::uint32_t DataLength = 0;   // data characters per record
  bool HasEofMark = false;
  std::int32_t NumRecords = 0;
  bool HasCheckFile = false;
  std::string RecordBuffer;
  std::vector<std::unique_ptr<TeField>> FieldList;  // questionnaire order, questions included
  std::int32_t NumFields = 0;                       // fields other than ftQuestion
  std::int32_t CurField = 0;
  std::int32_t CurRecord = 0;
  bool CurRecDeleted = false;
  bool CurRecModified = false;
  bool DatafileModified = false;
  std::int32_t IdNumField = -1;
  std::int32_t NextIDNumber = 1;
  bool AutoFieldNames = true;
  bool UpdFieldNameInQuest = false;
  std::vector<std::shared_ptr<ValueLabelSet>> ValueLabels;
  bool HasLongFieldNames = false;

  // Keys 1 to 20 are stored at positions 1 to 20; position 0 is unused.
  std::uint8_t IndexCount = 0;
  std::array<std::int32_t, kMaxKeys + 1> IndexFields;
  std::array<bool, kMaxKeys + 1> IndexIsUnique{};
  std::shared_ptr<KeyIndex> Index;

  bool HasCrypt = false;
  SecretString Key;  // password, empty when none
  bool SkipPassword = false;
  std::string FileLabel;
  bool IsInRelate = false;
  bool IsReadOnly = false;

  // Missing-value codes from MISSINGVALUE ALL.
  std::array<std::string, 3> GlobalMissing;

  // Settings copied from the program settings when the record is made.
  bool Confirm = false;
  bool AutoSave = false;

  // What the check file reader adds (command lists, variables, ...).
  std::shared_ptr<checks::CheckFileData> CheckData;

  // Field list position of the field named `name` (trimmed, any letter case), or -1.
  int GetFieldNumber(const std::string& name) const;
  TeField* GetField(const std::string& name) const;

 private:
  friend std::unique_ptr<TDatafileInfo> NewDataFileInfo();
  TDatafileInfo();
};

// A new empty data file record, or null when kMaxOpenDataFiles are open
// (callers show text 20102). Destroying it closes its files and clears its password.
std::unique_ptr<TDatafileInfo> NewDataFileInfo();
int OpenDataFileCount();

}  // namespace quendra::core

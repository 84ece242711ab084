// Building, loading and checking the ".eix" index file.

#include <cstdio>
#include <new>
#include <cstring>
#include <sys/stat.h>

#include "core/crypto/crypto.h"
#include "core/files/durable_file.h"
#include "core/index/key_index.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/rec_stream.h"
#include "core/text/texts.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// Reference code of text 20204 for the index held in memory.
constexpr int kOutOfMemoryIndex = 141;

// A folder, or a name stat() cannot reach, counts as absent, which makes OpenIndex build the
// index.
bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The data file name with ".eix"; an existing companion in another letter
// case (files copied from Windows) is used when the exact name is absent.
std::string IndexNameFor(const std::string& recFile) {
  std::size_t slash = recFile.find_last_of('/');
  std::size_t dot = recFile.find_last_of('.');
  // A dot counts as the start of an extension only after the last slash: "v1.2/survey" becomes
  // "v1.2/survey.eix", while "v1.2/survey.rec" loses its ".rec".
  std::string name = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                         ? recFile.substr(0, dot) + ".eix"
                         : recFile + ".eix";
  if (FileExists(name)) return name;
  std::string folder = slash == std::string::npos ? "." : recFile.substr(0, slash);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string found = FindFileIgnoringCase(folder, base);
  if (found.empty()) return name;
  // A data file named without a folder was searched for in ".", so a leading "./" is taken off
  // again to keep the index name in the same form.
  return slash == std::string::npos && found.rfind("./", 0) == 0 ? found.substr(2) : found;
}

// The number of keys, then the position in FieldList of each key's field: two keys on positions 0
// and 3 give "2@0@3". Keys count from 1, positions from 0.
std::string HeaderText(const TDatafileInfo& df) {
  std::string h = std::to_string(df.IndexCount);
  for (int k = 1; k <= df.IndexCount; ++k) h += "@" + std::to_string(df.IndexFields[static_cast<std::size_t>(k)]);
  return h;
}

// The header must name the same keys on the same fields; a header longer than
// a slot cannot be checked, so such an index is always rebuilt.
bool HeaderMatches(const TDatafileInfo& df, const KeyIndex& index) {
  std::string expected = HeaderText(df);
  if (expected.size() > kKeyTextLength) return false;
  const auto& b = index.bytes();
  // The first byte holds the length. It is read as unsigned so that a value above 127 does not
  // turn negative.
  std::size_t length = static_cast<unsigned char>(b[0]);
  return length == expected.size() && std::memcmp(b.data() + 1, expected.data(), length) == 0;
}

// Key k of the record in `bytes` (RecLength bytes), trimmed, from the raw record.
std::string FieldFromRecord(const TeField& f, std::uint32_t dataPos, const char* bytes) {
  std::string text;
  text.reserve(f.FLength);
  // dataPos counts data characters only, but the raw record has 3 further bytes after every
  // kRecLineLength of them. Character kRecLineLength + 2 is therefore read at kRecLineLength + 5.
  for (std::uint32_t i = dataPos; i < dataPos + f.FLength; ++i)
    text += bytes[i + 3 * (i / kRecLineLength)];
  return Trim(text);
}

// Has three outcomes: false when the file cannot be opened or read or memory runs out, true with
// `out` null when the size is wrong, and true with the loaded image. Callers must test `out` as
// well as the result.
bool LoadIndex(TDatafileInfo& df, std::shared_ptr<KeyIndex>& out) {
  auto file = RecStream::Open(df.IndexFileName, RecStream::Mode::Read);
  if (!file) return false;
  std::int64_t size = file->Size();
  // One header slot, then one slot per key and record: 3 records with 2 keys make 7 slots. The
  // cast makes the product 64 bits wide.
  std::int64_t expected = kSlotSize + static_cast<std::int64_t>(df.NumRecords) * df.IndexCount * kSlotSize;
  if (size != expected) {
    out.reset();
    return true;  // wrong size: caller rebuilds
  }
  std::shared_ptr<KeyIndex> index;
  try {
    index = std::make_shared<KeyIndex>(df.IndexCount, df.NumRecords, false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Every byte is read over; a short read gives up the image.
  if (!file->ReadAt(0, index->bytes().data(), index->bytes().size())) return false;
  out = std::move(index);
  return true;
}

// Decrypts the ftCrypt keys in memory; false when a stored key is not valid
// cipher text for this password.
bool DecryptKeys(TDatafileInfo& df, KeyIndex& index) {
  // Without a password the keys stay as stored, just as BuildIndex then leaves them undecrypted in
  // memory.
  if (df.Key.empty()) return true;
  for (int k = 1; k <= df.IndexCount; ++k) {
    std::int32_t pos = df.IndexFields[static_cast<std::size_t>(k)];
    if (pos < 0 || static_cast<std::size_t>(pos) >= df.FieldList.size()) continue;
    if (df.FieldList[static_cast<std::size_t>(pos)]->Felttype != ftCrypt) continue;
    for (std::int32_t r = 1; r <= index.records(); ++r) {
      // The padding must go first: DecryptText refuses a length that is not a multiple of 4.
      std::string stored = Trim(std::string(index.Slot(k, r)));
      try {
        index.SetSlot(k, r, LeftJustify(DecryptText(stored, df.Key.str()), kKeyTextLength));
      } catch (const CoreError&) {
        // Slots before this one are already plain text, so the image is half converted and the
        // caller must reload or drop it.
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Reads every record into a memory image, writes that image to the work file, swaps it in and then
// checks the unique keys. On success df.Index holds the image with no file attached; OpenIndex
// loads the file again and attaches one.
bool BuildIndex(Interaction& ui, TDatafileInfo& df) {
  if (df.IndexFileName.empty()) df.IndexFileName = IndexNameFor(df.RecFileName);
  // Written under a work name that replaces the index file only when
  // complete; a failed build leaves the previous file as it was.
  DurableReplace swap(df.IndexFileName);
  // Asked before any work is done, since Commit would refuse at the end anyway.
  if (swap.Busy()) {
    ErrorMsg(ui, Format(GetText(20122), {df.IndexFileName}));
    return false;
  }
  auto out = RecStream::Open(swap.WorkPath(), RecStream::Mode::Create);
  if (!out) {
    ErrorMsg(ui, GetText(21112));
    return false;
  }
  auto in = RecReader::Open(df);
  if (!in) {
    out.reset();
    ErrorMsg(ui, Format(GetText(20120), {df.RecFileName}));
    return false;
  }

  struct KeySource {
    const TeField* field = nullptr;
    std::uint32_t dataPos = 0;
  };
  // Entry 0 is unused, as keys count from 1. A key that names no field or a ftQuestion field keeps
  // a null field, and its slots are not filled below.
  std::vector<KeySource> keys(static_cast<std::size_t>(df.IndexCount) + 1);
  {
    std::uint32_t dataPos = 0;
    for (std::size_t i = 0; i < df.FieldList.size(); ++i) {
      const TeField& f = *df.FieldList[i];
      for (int k = 1; k <= df.IndexCount; ++k)
        if (df.IndexFields[static_cast<std::size_t>(k)] == static_cast<std::int32_t>(i) && f.Felttype != ftQuestion)
          keys[static_cast<std::size_t>(k)] = {&f, dataPos};
      // ftQuestion fields take no room in the record. With lengths 5, a question, then 3, the two
      // data fields start at 0 and 5.
      if (f.Felttype != ftQuestion) dataPos += f.FLength;
    }
  }

  std::shared_ptr<KeyIndex> index;
  try {
    index = std::make_shared<KeyIndex>(df.IndexCount, df.NumRecords);
  } catch (const std::bad_alloc&) {
    out.reset();
    ErrorMsg(ui, Format(GetText(20204), {std::to_string(kOutOfMemoryIndex)}));
    return false;
  }
  IndexBytes& bytes = index->bytes();
  // A header cut here never passes HeaderMatches, which tests the full length.
  std::string header = HeaderText(df).substr(0, kKeyTextLength);
  bytes[0] = static_cast<char>(header.size());
  std::memcpy(bytes.data() + 1, header.data(), header.size());

  // The file image: like memory, but ftCrypt keys encrypted.
  IndexBytes fileBytes;
  // A second image is needed only when an ftCrypt key was decrypted for memory; otherwise memory
  // and file hold the same bytes.
  bool anyCrypt = false;
  for (int k = 1; k <= df.IndexCount; ++k)
    if (keys[static_cast<std::size_t>(k)].field && keys[static_cast<std::size_t>(k)].field->Felttype == ftCrypt &&
        !df.Key.empty())
      anyCrypt = true;

  ui.progressBegin(GetText(21114), df.NumRecords);
  // Its destructor ends the progress display on every way out, early returns included.
  struct ProgressEnd {
    Interaction& ui;
    ~ProgressEnd() { ui.progressEnd(); }
  } progressEnd{ui};
  try {
    for (std::int32_t r = 1; r <= df.NumRecords; ++r) {
      const char* record = in->Next();
      // Thrown so that a missing record leaves through the same handler as a failed decryption.
      if (!record) throw CoreError(20464, GetText(20464));
      if (IsProgressStep(df.NumRecords, r)) ui.progressStep(r, GetText(21114));
      for (int k = 1; k <= df.IndexCount; ++k) {
        const KeySource& src = keys[static_cast<std::size_t>(k)];
        if (!src.field) continue;
        std::string value = FieldFromRecord(*src.field, src.dataPos, record);
        if (src.field->Felttype == ftCrypt && !df.Key.empty()) value = DecryptText(value, df.Key.str());
        std::string text = KeyText(src.field->Felttype, value);
        // SlotOffset gives the record's first slot and key k lies k - 1 slots further on, so key 1
        // is at the offset itself.
        char* slot = bytes.data() + SlotOffset(df.IndexCount, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
        // The length byte is always the full slot, so KeyText must deliver at least kKeyTextLength
        // characters for the copy below.
        slot[0] = static_cast<char>(kKeyTextLength);
        std::memcpy(slot + 1, text.data(), kKeyTextLength);
      }
    }
    if (anyCrypt) {
      fileBytes = bytes;
      for (int k = 1; k <= df.IndexCount; ++k) {
        const KeySource& src = keys[static_cast<std::size_t>(k)];
        if (!src.field || src.field->Felttype != ftCrypt) continue;
        for (std::int32_t r = 1; r <= df.NumRecords; ++r) {
          // Trimmed so that the padding is not encrypted, then padded again as Base64 text, which
          // is longer: 10 characters become 16. DecryptKeys undoes these steps in reverse.
          std::string stored =
              LeftJustify(EncryptText(Trim(std::string(index->Slot(k, r))), df.Key.str()), kKeyTextLength);
          char* slot = fileBytes.data() + SlotOffset(df.IndexCount, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
          std::memcpy(slot + 1, stored.data(), kKeyTextLength);
        }
      }
    }
  } catch (const CoreError& e) {
    out.reset();
    ErrorMsg(ui, Format(GetText(20120), {df.RecFileName}) + "\r" + e.what());
    return false;
  }
  const IndexBytes& image = anyCrypt ? fileBytes : bytes;
  if (!out->WriteAt(0, image.data(), image.size())) {
    out.reset();
    ErrorMsg(ui, GetText(21112));
    return false;
  }
  // The work file is closed before Commit flushes it and renames it over the index file.
  out.reset();
  if (!swap.Commit()) {
    ErrorMsg(ui, GetText(21112) + "\r" + swap.Error());
    return false;
  }

  // Set before the check, because CheckUniqueKey is handed the index only through df.
  df.Index = index;
  for (int k = 1; k <= df.IndexCount; ++k) {
    if (!df.IndexIsUnique[static_cast<std::size_t>(k)]) continue;
    std::int32_t r1 = 0, r2 = 0;
    if (!CheckUniqueKey(df, k, &r1, &r2)) {
      const TeField* f = keys[static_cast<std::size_t>(k)].field;
      ShowMessageDlg(ui, df.RecFileName + "\r" +
                         Format(GetText(20126), {f ? Trim(f->FName) : std::string(), std::to_string(r1),
                                                 std::to_string(r2)}),
                     MsgKind::Warning, mbOK);
      // The new file already has the index name by now, so both it and the memory image are
      // dropped. The next OpenIndex finds no file and builds again, repeating the warning while
      // the duplicate remains.
      df.Index.reset();
      std::remove(df.IndexFileName.c_str());
      return false;
    }
  }
  return true;
}

// Loads the index file and rebuilds it at most once, when it is missing, has the wrong size or
// header, or holds keys that cannot be decrypted. A data file without keys succeeds at once.
bool OpenIndex(Interaction& ui, TDatafileInfo& df) {
  if (df.IndexCount == 0) return true;
  df.IndexFileName = IndexNameFor(df.RecFileName);
  df.Index.reset();
  auto inUse = [&] {
    // BuildIndex may have left its own image in df, which must not remain after a failure.
    df.Index.reset();
    ErrorMsg(ui, Format(GetText(20122), {df.IndexFileName}));
    return false;
  };

  std::shared_ptr<KeyIndex> index;
  bool rebuilt = false;
  if (!FileExists(df.IndexFileName)) {
    if (!BuildIndex(ui, df)) return false;
    rebuilt = true;
  }
  if (!LoadIndex(df, index)) return inUse();
  // A fresh build skips the header test, since a header too long for its slot would fail it every
  // time.
  if (!rebuilt && (!index || !HeaderMatches(df, *index))) {
    if (!BuildIndex(ui, df)) return false;
    rebuilt = true;
    if (!LoadIndex(df, index)) return inUse();
  }
  // Still null here means that even the rebuilt file has the wrong size.
  if (!index) return inUse();
  if (!DecryptKeys(df, *index)) {
    // Reloading replaces the partly decrypted image before the second attempt; a file built in
    // this call is not built again.
    if (rebuilt || !BuildIndex(ui, df) || !LoadIndex(df, index) || !index || !DecryptKeys(df, *index))
      return inUse();
  }
  // Opened last, because a rebuild renames a new file over the name and an earlier handle would
  // still lead to the old one.
  index->file = RecStream::Open(df.IndexFileName, df.IsReadOnly ? RecStream::Mode::Read : RecStream::Mode::ReadWrite);
  if (!index->file) return inUse();
  df.Index = std::move(index);
  return true;
}

}  // namespace quendra::core

#pragma once
// The key index of a data file: the ".eix" file of 31-byte slots (a length
// byte and 30 bytes of text) and its copy in memory. Slot 0 is the header
// ("count@field@field..."); key k of record r is slot (r - 1) * IndexCount + k.
// Keys of ftCrypt fields are encrypted in the file and plain in memory.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"

namespace quendra::core {

class RecStream;

// An allocator that leaves new bytes uninitialised unless a value is given,
// so a large index image read from disk is not zeroed first.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using IndexBytes = std::vector<char, UninitialisedAllocator<char>>;

constexpr int kSlotSize = 31;
constexpr int kKeyTextLength = 30;

class KeyIndex {
 public:
  // With `zeroed` false the slots are left for the caller to fill at once
  // (reading the index file). Room for more records is kept in reserve so
  // appending a record does not copy the whole image.
  KeyIndex(int keyCount, std::int32_t records, bool zeroed = true);
  ~KeyIndex();

  int keyCount() const { return keyCount_; }
  std::int32_t records() const { return records_; }

  // Text of slot (record r, key k); empty when out of range.
  std::string_view Slot(int k, std::int32_t r) const;
  // Stores `text` (cut to 30) in memory only.
  void SetSlot(int k, std::int32_t r, const std::string& text);
  // Adds `count` empty records at the end (memory only).
  void Grow(std::int32_t count);
  // Drops records beyond `records` (memory only; undoing a failed append).
  void Shrink(std::int32_t records);

  // The memory image: header slot and all record slots.
  IndexBytes& bytes() { return bytes_; }
  const IndexBytes& bytes() const { return bytes_; }

  // The index file kept open for writing slots (null when none).
  std::shared_ptr<RecStream> file;
  // Record numbers in combined-key order (SortByIndex).
  std::vector<std::int32_t> sorted;

  // First record (>= from, or <= from when backward) whose trimmed slot of key
  // k equals `value` ignoring letter case, using a hash of the slot texts
  // built on first use and kept up to date by SetSlot/Grow/Shrink.
  std::int32_t FindTrimmed(int k, const std::string& value, std::int32_t from, bool backward) const;
  // First record whose whole slot text of key k equals `value` ignoring case.
  std::int32_t FindWhole(int k, const std::string& value) const;
  // Builds the hash of key k now rather than on the first search (for a
  // unique key, before the user leaves the field the first time).
  void PrepareLookup(int k) const { Candidates(k, {}); }

 private:
  struct Lookup;
  std::span<const std::int32_t> Candidates(int k, std::string_view text) const;
  int keyCount_;
  std::int32_t records_;
  IndexBytes bytes_;
  mutable std::vector<std::unique_ptr<Lookup>> lookups_;  // per key, built lazily
};

// The 30-character key text of `value` for a field of `fieldType` (plain text,
// also for ftCrypt).
std::string KeyText(int fieldType, const std::string& value);

// Opens the index of df (nothing when IndexCount is 0): builds it when
// missing or not matching the key set-up, loads it into df.Index, keeps the
// file open for slot writes and decrypts ftCrypt keys. False (with message
// 20122, 21112, 20126, ...) when the index cannot be used.
bool OpenIndex(Interaction& ui, TDatafileInfo& df);

// Writes the index file of df from all records. When a unique key has
// duplicates shows 20126 and deletes the file. Returns success.
bool BuildIndex(Interaction& ui, TDatafileInfo& df);

// Key text of slot (record r, key k) of the in-memory index.
std::string ReadIndex(const TDatafileInfo& df, int k, std::int32_t r);
// Writes `text` (cut to 30) into slot (r, k) of the in-memory index.
void WriteIndex(TDatafileInfo& df, int k, std::int32_t r, const std::string& text);
// The key slots 1..IndexCount of record r, 30 characters each, joined.
std::string CombinedKey(const TDatafileInfo& df, std::int32_t r);

// First record whose slot of key k equals `value` (a 30-character key text)
// ignoring letter case, or -1.
std::int32_t SearchKey(const TDatafileInfo& df, int k, const std::string& value);

enum class FindDirection { Forward, Backward, Only };
// Record whose trimmed slot of key k equals `value` ignoring case: searching
// from `from` forward or backward, or checking record `from` only; -1 when none.
std::int32_t FindKey(const TDatafileInfo& df, int k, const std::string& value,
                     FindDirection direction, std::int32_t from);

// Sorts the record numbers by combined key (bytes, letter case matters).
void SortByIndex(TDatafileInfo& df);
// Record number at position i (1-based) of the sorted order.
std::int32_t SortedRecordAt(const TDatafileInfo& df, std::int32_t i);

// True when no two records have the same slot text for key k (bytes, case
// matters). Otherwise `first`/`second` get the first duplicate pair, in order
// of the first record then the second.
bool CheckUniqueKey(const TDatafileInfo& df, int k, std::int32_t* first = nullptr,
                    std::int32_t* second = nullptr);

// The key texts of the current field values for keys 1..IndexCount (plain,
// index 0 unused) and the bytes of their slots as the index file stores them
// (ftCrypt keys encrypted with df.Key).
struct RecordKeySlots {
  std::vector<std::string> plain;
  std::string fileBytes;
};
RecordKeySlots KeySlotsForRecord(const TDatafileInfo& df);

// Byte position of slot (record r, key 1) in the index file.
inline std::int64_t SlotOffset(int keyCount, std::int32_t r) {
  return static_cast<std::int64_t>(kSlotSize) * ((static_cast<std::int64_t>(r) - 1) * keyCount + 1);
}

}  // namespace quendra::core

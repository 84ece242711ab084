/*
 * Keeps the key slots of all records in one block of bytes and finds records by slot text. Slot
 * and SetSlot work on the bytes directly, while FindTrimmed and FindWhole go through Candidates,
 * which builds a hash table for a key on its first search. The table narrows the choice by hash
 * only, so both searches compare the real texts afterwards. Once a table exists, SetSlot, Grow and
 * Shrink must change it together with the bytes, or searches miss records.
 */
#include "core/index/key_index.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/rec/rec_stream.h"

namespace quendra::core {

namespace {

// Folds ASCII letters only; other bytes, accented letters included, are compared as they are.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Cuts every byte up to the blank, control characters and zero bytes included. The cast keeps
// bytes from 128 up from counting as negative and being trimmed.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Hash of the trimmed text with letters folded to upper case.
std::uint64_t FoldedHash(std::string_view s) {
  // Trimming and folding here must match what the searches treat as equal: " ab " and "AB" have to
  // give the same hash, or a match would never be among the candidates.
  s = TrimView(s);
  std::uint64_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(Upper(c));
    h *= 1099511628211ull;
  }
  return h;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

}  // namespace

// Records by folded trimmed slot text, in ascending order. Open addressing on
// the hash; a hash held by one record (the usual case for a key) keeps it in
// the table itself, more records share a sorted list: some 32 bytes a record.
struct KeyIndex::Lookup {
  // These marks share the record field with real numbers, which works because records count from
  // 1.
  static constexpr std::int32_t kEmpty = 0, kRemoved = -1, kShared = -2;
  struct Entry {
    std::uint64_t hash = 0;
    std::int32_t record = kEmpty;  // the one record, or kEmpty / kRemoved / kShared
    std::int32_t list = -1;        // index in lists when kShared
  };
  std::vector<Entry> table;
  std::vector<std::vector<std::int32_t>> lists;
  std::vector<std::int32_t> freeLists;
  // Removed entries still lengthen the probe chains, so they count towards the load that triggers
  // Rehash.
  std::size_t used = 0;  // entries not empty, removed ones included

  explicit Lookup(std::size_t records) { table.resize(TableSizeFor(records)); }

  // Gives a power of two, as the masks need, with more than twice as many places as live entries:
  // 600 entries need 1202 places and get 2048.
  static std::size_t TableSizeFor(std::size_t live) {
    std::size_t size = 1024;
    while (size < live * 2 + 2) size *= 2;
    return size;
  }
  std::size_t Start(std::uint64_t h) const {
    // The mask keeps only the low bits, so the high bits are mixed into them first.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & (table.size() - 1);
  }
  Entry* Find(std::uint64_t h) {
    for (std::size_t i = Start(h);; i = (i + 1) & (table.size() - 1)) {
      Entry& e = table[i];
      if (e.record == kEmpty) return nullptr;
      // A removed entry is stepped over, not taken as the end, because entries added after it may
      // lie further along the chain. The search ends since at least half of the table stays empty.
      if (e.record != kRemoved && e.hash == h) return &e;
    }
  }
  const Entry* Find(std::uint64_t h) const { return const_cast<Lookup*>(this)->Find(h); }

  // The span points into the table or a shared list, so it must not be used after an Add or
  // Remove.
  std::span<const std::int32_t> Records(std::uint64_t h) const {
    const Entry* e = Find(h);
    if (!e) return {};
    if (e->record == kShared) return lists[static_cast<std::size_t>(e->list)];
    return {&e->record, 1};
  }

  void Add(std::uint64_t h, std::int32_t r) {
    // A hash has at most one live entry. A second record with it turns the entry into a shared
    // list: record 7 joined by 3 becomes {3, 7}.
    if (Entry* e = Find(h)) {
      if (e->record != kShared) {
        if (e->record == r) return;
        std::int32_t list;
        if (!freeLists.empty()) {
          list = freeLists.back();
          freeLists.pop_back();
        } else {
          list = static_cast<std::int32_t>(lists.size());
          lists.emplace_back();
        }
        lists[static_cast<std::size_t>(list)] = {std::min(e->record, r), std::max(e->record, r)};
        e->record = kShared;
        e->list = list;
        return;
      }
      auto& v = lists[static_cast<std::size_t>(e->list)];
      if (v.back() < r) {  // records mostly come in ascending order
        v.push_back(r);
        return;
      }
      auto pos = std::lower_bound(v.begin(), v.end(), r);
      if (pos == v.end() || *pos != r) v.insert(pos, r);
      return;
    }
    // This has to come before Start, whose result depends on the table size.
    if ((used + 1) * 2 > table.size()) Rehash();
    std::size_t i = Start(h);
    while (table[i].record != kEmpty) i = (i + 1) & (table.size() - 1);
    table[i] = {h, r, -1};
    ++used;
  }

  void Remove(std::uint64_t h, std::int32_t r) {
    Entry* e = Find(h);
    if (!e) return;
    if (e->record != kShared) {
      if (e->record == r) e->record = kRemoved;
      return;
    }
    auto& v = lists[static_cast<std::size_t>(e->list)];
    auto pos = std::lower_bound(v.begin(), v.end(), r);
    if (pos != v.end() && *pos == r) v.erase(pos);
    // A list left with one record goes back into the entry itself; its memory is released and its
    // number is kept for the next list.
    if (v.size() == 1) {
      e->record = v.front();
      v = {};
      freeLists.push_back(e->list);
      e->list = -1;
    }
  }

  // A fresh table for the live entries (removed ones are dropped).
  void Rehash() {
    std::vector<Entry> old = std::move(table);
    std::size_t live = 0;
    for (const Entry& e : old)
      if (e.record != kEmpty && e.record != kRemoved) ++live;
    table.assign(TableSizeFor(live + 1), Entry{});
    used = 0;
    for (const Entry& e : old) {
      if (e.record == kEmpty || e.record == kRemoved) continue;
      // Live hashes are distinct, so looking for an empty place is enough. Shared lists stay where
      // they are, as the entry carries its list number along.
      std::size_t i = Start(e.hash);
      while (table[i].record != kEmpty) i = (i + 1) & (table.size() - 1);
      table[i] = e;
      ++used;
    }
  }
};

KeyIndex::KeyIndex(int keyCount, std::int32_t records, bool zeroed) : keyCount_(keyCount), records_(records) {
  const std::size_t recordBytes = static_cast<std::size_t>(kSlotSize) * static_cast<std::size_t>(keyCount);
  const std::size_t size = kSlotSize + static_cast<std::size_t>(records) * recordBytes;
  // Room for at least 1024 more records, or a sixteenth of the present number if that is larger:
  // 2000 records reserve 1024, 100000 reserve 6250.
  const std::size_t spare = std::max<std::size_t>(1024, static_cast<std::size_t>(records) / 16);
  bytes_.reserve(size + spare * recordBytes);
  if (zeroed)
    bytes_.resize(size, 0);
  else
    bytes_.resize(size);
  lookups_.resize(static_cast<std::size_t>(keyCount) + 1);
}

KeyIndex::~KeyIndex() = default;

std::string_view KeyIndex::Slot(int k, std::int32_t r) const {
  if (k < 1 || k > keyCount_ || r < 1 || r > records_) return {};
  // With 2 keys, key 2 of record 3 starts at 155 + 31 = byte 186.
  const char* slot = bytes_.data() + SlotOffset(keyCount_, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
  // Limiting the length byte to 30 keeps a larger value in the image from reaching into the next
  // slot.
  std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(slot[0]), kKeyTextLength);
  return {slot + 1, length};
}

void KeyIndex::SetSlot(int k, std::int32_t r, const std::string& text) {
  if (k < 1 || k > keyCount_ || r < 1 || r > records_) return;
  auto& lookup = lookups_[static_cast<std::size_t>(k)];
  // The old text gives the hash to remove, so this must run before the bytes are overwritten; the
  // matching Add has to follow the copy.
  if (lookup) lookup->Remove(FoldedHash(Slot(k, r)), r);
  char* slot = bytes_.data() + SlotOffset(keyCount_, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
  std::size_t length = std::min<std::size_t>(text.size(), kKeyTextLength);
  std::memset(slot, 0, kSlotSize);
  slot[0] = static_cast<char>(length);
  std::memcpy(slot + 1, text.data(), length);
  if (lookup) lookup->Add(FoldedHash(Slot(k, r)), r);
}

void KeyIndex::Grow(std::int32_t count) {
  if (count <= 0) return;
  std::int32_t first = records_ + 1;
  records_ += count;
  // The new slots are zero and read as empty text, hence the hash of an empty text below. The
  // resize may move the image and end views taken from Slot.
  bytes_.resize(bytes_.size() + static_cast<std::size_t>(count) * keyCount_ * kSlotSize, 0);
  for (int k = 1; k <= keyCount_; ++k)
    if (auto& lookup = lookups_[static_cast<std::size_t>(k)])
      for (std::int32_t r = first; r <= records_; ++r) lookup->Add(FoldedHash({}), r);
}

void KeyIndex::Shrink(std::int32_t records) {
  if (records < 0 || records >= records_) return;
  // The tables are cleaned while records_ still has its old value; afterwards Slot would return
  // empty text for the dropped records and the wrong hash would be removed.
  for (int k = 1; k <= keyCount_; ++k)
    if (auto& lookup = lookups_[static_cast<std::size_t>(k)])
      for (std::int32_t r = records + 1; r <= records_; ++r) lookup->Remove(FoldedHash(Slot(k, r)), r);
  records_ = records;
  bytes_.resize(static_cast<std::size_t>(kSlotSize) * (1 + static_cast<std::size_t>(records) * keyCount_));
  sorted.clear();
}

std::span<const std::int32_t> KeyIndex::Candidates(int k, std::string_view text) const {
  if (k < 1 || k > keyCount_) return {};
  auto& lookup = lookups_[static_cast<std::size_t>(k)];
  if (!lookup) {
    // Sized for all records at once, so filling the table needs no Rehash. Although the method is
    // const, the first search of a key writes to lookups_.
    lookup = std::make_unique<Lookup>(static_cast<std::size_t>(records_));
    for (std::int32_t r = 1; r <= records_; ++r) lookup->Add(FoldedHash(Slot(k, r)), r);
  }
  return lookup->Records(FoldedHash(text));
}

std::int32_t KeyIndex::FindTrimmed(int k, const std::string& value, std::int32_t from, bool backward) const {
  // A value with blanks at its ends can never equal a trimmed slot.
  if (TrimView(value).size() != value.size()) return -1;
  const auto v = Candidates(k, value);
  if (!backward) {
    // The list ascends: for {2, 5, 9} and from 6, forward starts at 9 and backward at 5. From 5,
    // both start at 5.
    for (auto p = std::lower_bound(v.begin(), v.end(), from); p != v.end(); ++p)
      if (EqualIgnoringCase(TrimView(Slot(k, *p)), value)) return *p;
  } else {
    for (auto p = std::upper_bound(v.begin(), v.end(), from); p != v.begin();) {
      --p;
      if (EqualIgnoringCase(TrimView(Slot(k, *p)), value)) return *p;
    }
  }
  return -1;
}

std::int32_t KeyIndex::FindWhole(int k, const std::string& value) const {
  // Equal whole texts have equal trimmed texts, so the trimmed list holds every match.
  for (std::int32_t r : Candidates(k, value))
    if (EqualIgnoringCase(Slot(k, r), value)) return r;
  return -1;
}

}  // namespace quendra::core

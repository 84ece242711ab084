/*
 * Holds the key slots of all records in a byte image and answers searches by slot text. Candidates
 * builds a map from text hash to ascending record numbers when a key is first searched, and
 * FindTrimmed and FindWhole then check the texts of those records. From then on SetSlot, Grow and
 * Shrink update the map along with the image, so the order of steps in them matters.
 */
#include "core/key_index.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/rec_stream.h"

namespace quendra::core {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Bytes are compared unsigned, so accented letters are kept while blanks, control characters and
// zero bytes at both ends are cut.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Hash of the trimmed text with letters folded to upper case.
std::uint64_t FoldedHash(std::string_view s) {
  // Texts that differ only in outer blanks or ASCII letter case get one hash, which lets both
  // kinds of search share a map.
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

// Records by folded trimmed slot text, each list in ascending order.
struct KeyIndex::Lookup {
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> records;

  void Add(std::uint64_t h, std::int32_t r) {
    // The record must not be in the list yet, since no check is made for duplicates. SetSlot
    // removes it first, and Grow and Candidates add each number once. Appending covers the usual
    // ascending order without a search.
    auto& v = records[h];
    if (v.empty() || v.back() < r) v.push_back(r);
    else v.insert(std::lower_bound(v.begin(), v.end(), r), r);
  }
  void Remove(std::uint64_t h, std::int32_t r) {
    auto it = records.find(h);
    if (it == records.end()) return;
    auto& v = it->second;
    auto pos = std::lower_bound(v.begin(), v.end(), r);
    if (pos != v.end() && *pos == r) v.erase(pos);
    // Dropping an empty list keeps the map from collecting hashes that no slot has any more.
    if (v.empty()) records.erase(it);
  }
};

KeyIndex::KeyIndex(int keyCount, std::int32_t records, bool zeroed) : keyCount_(keyCount), records_(records) {
  const std::size_t recordBytes = static_cast<std::size_t>(kSlotSize) * static_cast<std::size_t>(keyCount);
  // One header slot comes before the record slots: 2 keys and 100 records take 31 + 100 * 62 =
  // 6231 bytes if a slot is 31 bytes.
  const std::size_t size = kSlotSize + static_cast<std::size_t>(records) * recordBytes;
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
  const char* slot = bytes_.data() + SlotOffset(keyCount_, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
  // The stored length is capped, so the view cannot run past its own slot whatever the length byte
  // says.
  std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(slot[0]), kKeyTextLength);
  return {slot + 1, length};
}

void KeyIndex::SetSlot(int k, std::int32_t r, const std::string& text) {
  if (k < 1 || k > keyCount_ || r < 1 || r > records_) return;
  auto& lookup = lookups_[static_cast<std::size_t>(k)];
  // Removal needs the hash of the old text and therefore runs before the slot is cleared; adding
  // needs the new text and runs last.
  if (lookup) lookup->Remove(FoldedHash(Slot(k, r)), r);
  char* slot = bytes_.data() + SlotOffset(keyCount_, r) + static_cast<std::int64_t>(k - 1) * kSlotSize;
  std::size_t length = std::min<std::size_t>(text.size(), kKeyTextLength);
  // Clearing the slot first leaves no remains of a longer old text behind a shorter new one.
  std::memset(slot, 0, kSlotSize);
  slot[0] = static_cast<char>(length);
  std::memcpy(slot + 1, text.data(), length);
  if (lookup) lookup->Add(FoldedHash(Slot(k, r)), r);
}

void KeyIndex::Grow(std::int32_t count) {
  if (count <= 0) return;
  std::int32_t first = records_ + 1;
  records_ += count;
  // Added slots are filled with zeros and so have length 0, which is why they enter an existing
  // map under the hash of the empty text. A map not built yet picks them up later.
  bytes_.resize(bytes_.size() + static_cast<std::size_t>(count) * keyCount_ * kSlotSize, 0);
  for (int k = 1; k <= keyCount_; ++k)
    if (auto& lookup = lookups_[static_cast<std::size_t>(k)])
      for (std::int32_t r = first; r <= records_; ++r) lookup->Add(FoldedHash({}), r);
}

void KeyIndex::Shrink(std::int32_t records) {
  if (records < 0 || records >= records_) return;
  // Runs before records_ is lowered, because Slot gives empty text beyond it and the old hashes
  // could no longer be worked out.
  for (int k = 1; k <= keyCount_; ++k)
    if (auto& lookup = lookups_[static_cast<std::size_t>(k)])
      for (std::int32_t r = records + 1; r <= records_; ++r) lookup->Remove(FoldedHash(Slot(k, r)), r);
  records_ = records;
  bytes_.resize(static_cast<std::size_t>(kSlotSize) * (1 + static_cast<std::size_t>(records) * keyCount_));
  sorted.clear();
}

// Null means that no record has this hash. Otherwise the pointer leads into the map and must not
// be kept across a change to the slots, which may erase the list.
const std::vector<std::int32_t>* KeyIndex::Candidates(int k, std::string_view text) const {
  if (k < 1 || k > keyCount_) return nullptr;
  auto& lookup = lookups_[static_cast<std::size_t>(k)];
  if (!lookup) {
    lookup = std::make_unique<Lookup>();
    lookup->records.reserve(static_cast<std::size_t>(records_));
    for (std::int32_t r = 1; r <= records_; ++r) lookup->Add(FoldedHash(Slot(k, r)), r);
  }
  auto it = lookup->records.find(FoldedHash(text));
  return it == lookup->records.end() ? nullptr : &it->second;
}

std::int32_t KeyIndex::FindTrimmed(int k, const std::string& value, std::int32_t from, bool backward) const {
  // A value with blanks at its ends can never equal a trimmed slot.
  if (TrimView(value).size() != value.size()) return -1;
  const auto* v = Candidates(k, value);
  if (!v) return -1;
  if (!backward) {
    // For the list {2, 5, 9} and from 6, this starts at 9, while the backward branch steps down to
    // 5. A record equal to from is included both ways.
    for (auto p = std::lower_bound(v->begin(), v->end(), from); p != v->end(); ++p)
      if (EqualIgnoringCase(TrimView(Slot(k, *p)), value)) return *p;
  } else {
    for (auto p = std::upper_bound(v->begin(), v->end(), from); p != v->begin();) {
      --p;
      if (EqualIgnoringCase(TrimView(Slot(k, *p)), value)) return *p;
    }
  }
  return -1;
}

std::int32_t KeyIndex::FindWhole(int k, const std::string& value) const {
  // Equal whole texts have equal trimmed texts, so the trimmed list holds every match.
  const auto* v = Candidates(k, value);
  if (!v) return -1;
  // The list ascends, so the first match is the lowest record number. The whole slot is compared,
  // and texts that differ in their outer blanks are passed over.
  for (std::int32_t r : *v)
    if (EqualIgnoringCase(Slot(k, r), value)) return r;
  return -1;
}

}  // namespace quendra::core

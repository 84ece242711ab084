// Key texts, slot access, searching, sorting and the uniqueness check, all on
// the index held in memory.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/crypto/crypto.h"
#include "core/index/key_index.h"
#include "core/rec/rec_values.h"
#include "core/values/values.h"

namespace quendra::core {

namespace {

// KeyText keeps this many characters of an ftCrypt value, so two values that agree in their first
// 21 characters get the same key text.
constexpr int kCryptKeyPlainLength = 21;

// Whole numbers print without a decimal point (45000.0 gives 45000), and the 1e15 bound keeps the
// cast within long long. Other values print with up to 15 significant digits, so 45000.5 stays
// 45000.5.
std::string DayNumberText(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// k counts from 1, while the positions held in IndexFields count from 0. Either one out of range
// gives null, which the caller must test; FieldList keeps ownership of the field.
const TeField* KeyField(const TDatafileInfo& df, int k) {
  if (k < 1 || k > kMaxKeys) return nullptr;
  std::int32_t pos = df.IndexFields[static_cast<std::size_t>(k)];
  if (pos < 0 || static_cast<std::size_t>(pos) >= df.FieldList.size()) return nullptr;
  return df.FieldList[static_cast<std::size_t>(pos)].get();
}

// The slot text padded with blanks to 30 characters (bytes past it are not significant).
std::string_view Padded(std::string_view slot, char (&buf)[kKeyTextLength]) {
  // A full slot comes back as a view of the index itself, a shorter one as a view of buf, so the
  // result must not outlive either.
  if (slot.size() == kKeyTextLength) return slot;
  std::memset(buf, ' ', sizeof buf);
  std::memcpy(buf, slot.data(), slot.size());
  return {buf, sizeof buf};
}

}  // namespace

// The side of the padding decides the sort order, because keys are compared as bytes.
// Right-aligned, 7 sorts before 12 since a blank is lower than a digit; left-aligned, it would
// sort after. Text is left-aligned so that its first letter counts first.
std::string KeyText(int fieldType, const std::string& value) {
  switch (fieldType) {
    case ftInteger:
    case ftFloat: {
      // Trimming comes before the cut, so leading blanks do not use up the 30 characters. Text
      // that is not a valid integer keeps its own spelling and still gets a key.
      std::string t = Trim(value).substr(0, kKeyTextLength);
      if (IsValidInteger(t)) return RightJustify(PlainInteger(Trim(t)), kKeyTextLength);
      return RightJustify(t, kKeyTextLength);
    }
    case ftCrypt:
      return LeftJustify(value.substr(0, kCryptKeyPlainLength), kKeyTextLength);
    default:
      if (IsDateType(fieldType))
        return RightJustify(DayNumberText(DateTextToValue(Trim(value), fieldType)), kKeyTextLength);
      return LeftJustify(value.substr(0, kKeyTextLength), kKeyTextLength);
  }
}

RecordKeySlots KeySlotsForRecord(const TDatafileInfo& df) {
  RecordKeySlots out;
  out.plain.resize(static_cast<std::size_t>(df.IndexCount) + 1);
  // Zeroed slots mean that a key without a usable field, skipped below, is stored as an empty text
  // of length 0; its entry in plain stays empty too.
  out.fileBytes.assign(static_cast<std::size_t>(df.IndexCount) * kSlotSize, '\0');
  for (int k = 1; k <= df.IndexCount; ++k) {
    const TeField* f = KeyField(df, k);
    if (!f) continue;
    std::string plain = KeyText(f->Felttype, f->FFieldText);
    std::string stored = plain;
    // The padding is trimmed off before encryption and put back after it, so the blanks are not
    // part of the encrypted text. plain keeps the readable form for the index in memory.
    if (f->Felttype == ftCrypt && !df.Key.empty())
      stored = LeftJustify(EncryptText(Trim(plain), df.Key.str()), kKeyTextLength);
    // Key k starts at byte (k - 1) * 31: for key 2 the length byte is at 31 and the text begins at
    // 32.
    char* slot = out.fileBytes.data() + static_cast<std::size_t>(k - 1) * kSlotSize;
    std::size_t n = std::min<std::size_t>(stored.size(), kKeyTextLength);
    slot[0] = static_cast<char>(n);
    std::memcpy(slot + 1, stored.data(), n);
    out.plain[static_cast<std::size_t>(k)] = std::move(plain);
  }
  return out;
}

// Returns a copy, because the view from Slot points into the image, which SetSlot overwrites and
// Grow may move.
std::string ReadIndex(const TDatafileInfo& df, int k, std::int32_t r) {
  if (!df.Index) return {};
  return std::string(df.Index->Slot(k, r));
}

void WriteIndex(TDatafileInfo& df, int k, std::int32_t r, const std::string& text) {
  if (!df.Index) return;
  df.Index->SetSlot(k, r, text.substr(0, kKeyTextLength));
}

std::string CombinedKey(const TDatafileInfo& df, std::int32_t r) {
  std::string out;
  if (!df.Index) return out;
  for (int k = 1; k <= df.IndexCount; ++k) {
    char buf[kKeyTextLength];
    out += Padded(df.Index->Slot(k, r), buf);
  }
  return out;
}

// The whole slot is compared, padding included, so value must be padded as KeyText does it: a bare
// "abc" does not match a slot holding "abc" and 27 blanks.
std::int32_t SearchKey(const TDatafileInfo& df, int k, const std::string& value) {
  if (!df.Index || k < 1 || k > df.IndexCount) return -1;
  return df.Index->FindWhole(k, value);
}

std::int32_t FindKey(const TDatafileInfo& df, int k, const std::string& value, FindDirection direction,
                     std::int32_t from) {
  if (!df.Index || k < 1 || k > df.IndexCount) return -1;
  switch (direction) {
    case FindDirection::Forward:
      // A start below 1 is raised to the first record, whereas a backward search from below 1 has
      // nothing to visit and fails.
      return df.Index->FindTrimmed(k, value, std::max(from, 1), false);
    case FindDirection::Backward:
      if (from < 1) return -1;
      return df.Index->FindTrimmed(k, value, std::min(from, df.NumRecords), true);
    case FindDirection::Only:
      if (from < 1 || from > df.NumRecords) return -1;
      // The forward search returns the record at from first if it matches. A later hit means that
      // this record does not match, so it is turned into -1.
      return df.Index->FindTrimmed(k, value, from, false) == from ? from : -1;
  }
  return -1;
}

void SortByIndex(TDatafileInfo& df) {
  if (!df.Index) return;
  KeyIndex& index = *df.Index;
  // The smaller count keeps the order to records that both the data file and the index know.
  std::int32_t n = std::min(df.NumRecords, index.records());
  int keys = df.IndexCount;
  // Compares key by key as unsigned bytes over the full 30 characters; a later key counts only
  // when the earlier ones are equal.
  auto compare = [&](std::int32_t a, std::int32_t b) {
    for (int k = 1; k <= keys; ++k) {
      char ba[kKeyTextLength], bb[kKeyTextLength];
      std::string_view sa = Padded(index.Slot(k, a), ba), sb = Padded(index.Slot(k, b), bb);
      int c = std::memcmp(sa.data(), sb.data(), kKeyTextLength);
      if (c != 0) return c;
    }
    return 0;
  };
  // Most comparisons are settled by eight bytes of the first key taken after
  // the part every record shares (right-aligned numbers share their blanks),
  // kept next to the record number for locality.
  std::size_t common = 0;
  // With first keys 5, 12 and 87, right-aligned, the first 28 blanks are common and the prefix
  // starts at byte 28.
  if (keys > 0 && n > 1) {
    char b0[kKeyTextLength];
    std::string_view first = Padded(index.Slot(1, 1), b0);
    common = kKeyTextLength;
    for (std::int32_t r = 2; r <= n && common > 0; ++r) {
      char br[kKeyTextLength];
      std::string_view s = Padded(index.Slot(1, r), br);
      std::size_t i = 0;
      while (i < common && s[i] == first[i]) ++i;
      common = i;
    }
  }
  struct Item {
    std::uint64_t prefix;
    std::int32_t record;
  };
  std::vector<Item> items(static_cast<std::size_t>(n));
  for (std::int32_t r = 1; r <= n; ++r) {
    // The bytes are packed with the first one highest, so comparing two numbers orders them as
    // memcmp would. Positions past the 30th count as 0.
    std::uint64_t p = 0;
    if (keys > 0) {
      char br[kKeyTextLength];
      std::string_view s = Padded(index.Slot(1, r), br);
      for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (common + i < kKeyTextLength ? static_cast<unsigned char>(s[common + i]) : 0u);
    }
    items[static_cast<std::size_t>(r - 1)] = {p, r};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    int c = compare(a.record, b.record);
    // Equal keys fall back to the record number, which makes the result definite although
    // std::sort is not stable.
    return c != 0 ? c < 0 : a.record < b.record;
  });
  index.sorted.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) index.sorted[i] = items[i].record;
}

// Reads the order that SortByIndex left in sorted; while that list is empty, as after Shrink, the
// result is -1.
std::int32_t SortedRecordAt(const TDatafileInfo& df, std::int32_t i) {
  if (!df.Index || i < 1 || static_cast<std::size_t>(i) > df.Index->sorted.size()) return -1;
  return df.Index->sorted[static_cast<std::size_t>(i - 1)];
}

bool CheckUniqueKey(const TDatafileInfo& df, int k, std::int32_t* first, std::int32_t* second) {
  if (!df.Index || k < 1 || k > df.IndexCount) return true;
  const KeyIndex& index = *df.Index;
  std::int32_t n = std::min(df.NumRecords, index.records());
  // Open addressing over the first record of each distinct slot text: a pass
  // in record order meets every later copy of a text after its first record.
  std::size_t capacity = 16;
  while (capacity < 2 * static_cast<std::size_t>(n)) capacity <<= 1;
  // 0 marks a free place, which works because record numbers start at 1. The table is at least
  // twice as large as n, so probing meets a free place, and its power-of-two size lets the mask
  // wrap the position.
  std::vector<std::int32_t> table(capacity, 0);
  std::hash<std::string_view> hasher;
  std::int32_t bestFirst = 0, bestSecond = 0;
  for (std::int32_t r = 1; r <= n; ++r) {
    std::string_view text = index.Slot(k, r);
    std::size_t h = hasher(text) & (capacity - 1);
    for (;; h = (h + 1) & (capacity - 1)) {
      std::int32_t q = table[h];
      if (q == 0) {
        table[h] = r;
        break;
      }
      // Different texts can land on the same place, so the texts themselves are compared. With
      // slots A, B, B, A the pair (2, 3) is found first and then replaced by (1, 4).
      if (index.Slot(k, q) == text) {
        // The first copy of q's text settles q's pair; keep the lowest q.
        if (bestFirst == 0 || q < bestFirst) {
          bestFirst = q;
          bestSecond = r;
        }
        break;
      }
    }
  }
  if (bestFirst == 0) return true;
  if (first) *first = bestFirst;
  if (second) *second = bestSecond;
  return false;
}

}  // namespace quendra::core

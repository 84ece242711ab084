#pragma once
// The codebook: a data file described field by field together with
// statistics over its records (missing values, range, distinct values, a
// frequency table or examples, mean and standard deviation).

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "core/interaction.h"
#include "core/rec/datafile.h"
#include "exchange/export_options.h"
#include "reports/structure_report.h"

namespace quendra::reports {

struct CodebookData;

// Distinct texts with a count each: one block of text and a flat table of
// hashes, so a field with a million different values is counted without a
// node, a string and a cache miss or two for every value.
class DistinctCounter {
 public:
  struct Entry {
    std::uint64_t hash;
    std::uint32_t offset, length;
    std::int64_t count;
  };
  // Counts `text`. Texts wait in a small batch and are counted together,
  // their table places asked for first so the memory reads overlap; size()
  // and entries() count what waits before they answer.
  void add(std::string_view text);
  std::size_t size() const {
    settle();
    return entries_.size();
  }
  const std::vector<Entry>& entries() const {
    settle();
    return entries_;
  }
  std::string_view text(const Entry& e) const { return std::string_view(arena_).substr(e.offset, e.length); }

 private:
  // The codebook, seeing from its first records that a field's values are
  // nearly all different, makes room for them at once (no copying as the
  // texts and entries grow).
  friend std::optional<CodebookData> CollectCodebook(core::Interaction& ui, core::TDatafileInfo& df,
                                                     const exchange::ExportOptions& options);
  void reserve(std::size_t values, std::size_t bytes) {
    entries_.reserve(values);
    arena_.reserve(bytes);
  }
  static constexpr std::size_t kBatch = 32;
  // Tables up to this many places count each text at once (they stay in the cache).
  static constexpr std::size_t kDirectSlots = std::size_t{1} << 13;
  void settle() const;
  void count(std::string_view text, std::uint64_t h) const;
  void grow() const;
  // The table changes only when waiting texts are counted, which the const
  // accessors may do: the counts they show are then complete.
  mutable std::string arena_;
  mutable std::vector<Entry> entries_;
  struct Slot {
    std::uint32_t entry;  // 0 empty, else entry index + 1
    std::uint32_t tag;    // high bits of the hash, so most misses never touch the entry
  };
  // The places, looked up at random, on huge pages where the system offers
  // them once they are large: fewer page faults and address-cache misses.
  template <class T>
  struct PlaceAllocator {
    using value_type = T;
    PlaceAllocator() = default;
    template <class U>
    PlaceAllocator(const PlaceAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocatePlaces(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { FreePlaces(p); }
    template <class U>
    bool operator==(const PlaceAllocator<U>&) const {
      return true;
    }
  };
  static void* AllocatePlaces(std::size_t bytes);
  static void FreePlaces(void* p);
  mutable std::vector<Slot, PlaceAllocator<Slot>> slots_;
  struct Waiting {
    std::uint64_t hash;
    std::uint32_t offset, length;  // in waitingText_
  };
  mutable std::string waitingText_;
  mutable Waiting waiting_[kBatch] = {};
  mutable std::size_t waitingCount_ = 0;
};

// What the codebook counts of one field over the records used.
struct CodebookFieldStats {
  std::int64_t missing = 0;  // empty values and numbers that cannot be read
  double minimum = 1.7e308, maximum = -1.7e308;
  std::int64_t numbers = 0;  // numeric values read (mean and spread over these)
  double mean = 0, m2 = 0;   // running mean and sum of squared deviations
  DistinctCounter distinct;  // trimmed values ("." for empty) with their counts
  std::int64_t missingHits[6] = {};  // the three global, then the field's three missing values
  std::vector<std::string> examples;  // first five non-empty text values
  // The declared missing values (trimmed, and as numbers where they read as
  // such), in the order of missingHits; taken from the field at the first value.
  bool codesRead = false;
  std::string codeTexts[6];
  bool codeIsNumber[6] = {};
  double codeNumbers[6] = {};
};

// Adds the trimmed stored value `value` of `field` to `stats`. A declared
// missing value (the same text, or in a numeric field the same number) counts
// a hit and a distinct value but stays out of the range, mean and spread.
void AddCodebookValue(const core::TDatafileInfo& df, const core::TeField& field, const std::string& value,
                      CodebookFieldStats& stats);

// The lines describing one field (title, type, labels, checks, statistics,
// then an empty line). `checksApplied` is false when the check file had errors.
std::vector<std::string> CodebookFieldLines(const core::TDatafileInfo& df, const core::TeField& field,
                                            const CodebookFieldStats& stats, std::int64_t used,
                                            bool allChecks, bool checksApplied);

// A value label set's name as the codebook shows it (an unnamed set says so).
std::string LabelSetName(const core::ValueLabelSet& set);

// Whether the field gets a frequency table: labelled (checks applied), or of
// a plain type with fewer than 16 distinct values.
bool CodebookTabulates(const core::TeField& field, const CodebookFieldStats& stats, bool checksApplied);
// Whether the field gets its mean and spread: unlabelled numbers with
// decimals, or whole numbers with more than 10 distinct values.
bool CodebookShowsSpread(const core::TeField& field, const CodebookFieldStats& stats, bool checksApplied);

// One row of a field's frequency table: the value as stored (trimmed, "."
// for empty), its label (value label, or No/Yes for a Boolean), its count.
struct CodebookFrequency {
  std::string value, label;
  std::int64_t count = 0;
};
// The rows in the order the codebook lists them (stored texts, ignoring case).
std::vector<CodebookFrequency> CodebookFrequencies(const core::TeField& field, const CodebookFieldStats& stats,
                                                   bool checksApplied);

// What the codebook counted: the check file's state, the range of records,
// the fields in data file order with their statistics, the records used.
struct CodebookData {
  bool checksApplied = false, checkFileFound = false;
  std::int32_t from = 1, to = 0;
  std::vector<const core::TeField*> fields;
  std::vector<CodebookFieldStats> stats;
  std::int64_t used = 0;
};
// Applies the check file (asking as MakeCodebook does when it has errors)
// and counts every field over the records; nullopt when stopped.
std::optional<CodebookData> CollectCodebook(core::Interaction& ui, core::TDatafileInfo& df,
                                            const exchange::ExportOptions& options);

// Makes the codebook of the open data file `df` (opened with its password
// when it has encrypted fields) for `options.fields` over the range of
// `options` (deleted records left out), with all checks when
// `options.codebookAllChecks`. Applies the check file first; when it has
// errors, asks whether to go on without checks and labels (No: nothing).
// A cancel at a progress step asks "Abort codebook?". Caption "Codebook based on %s".
Report MakeCodebook(core::Interaction& ui, core::TDatafileInfo& df, const exchange::ExportOptions& options);

}  // namespace quendra::reports

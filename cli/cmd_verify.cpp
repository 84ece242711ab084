// quendra-cli verify: read every record and report each value that does not
// fit its field type, and every record whose line ends are damaged.

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/rec_file.h"
#include "core/values.h"

namespace quendra::cli {
namespace {

// Remembers the verdict for raw field texts of up to 15 bytes, so each
// distinct value of a column is checked once. Kept small enough to stay in
// the processor cache; once full it only answers for what it holds.
class VerdictMemo {
 public:
  // 0 unknown, 1 fits, 2 does not fit.
  int Find(std::uint64_t a, std::uint64_t b) const {
    if (table_.empty()) return 0;
    for (std::size_t i = Slot(a, b);; i = (i + 1) & (table_.size() - 1)) {
      const Entry& e = table_[i];
      if (e.b == 0) return 0;
      if (e.a == a && (e.b & kValueBits) == b) return static_cast<int>(e.b >> 56);
    }
  }
  void Add(std::uint64_t a, std::uint64_t b, bool fits) {
    if (used_ * 2 >= table_.size()) {
      if (table_.size() >= kMaxEntries) return;
      Rehash(table_.empty() ? 256 : table_.size() * 2);
    }
    std::size_t i = Slot(a, b);
    while (table_[i].b != 0) i = (i + 1) & (table_.size() - 1);
    table_[i] = {a, b | (static_cast<std::uint64_t>(fits ? 1 : 2) << 56)};
    ++used_;
  }

 private:
  // The verdict lives in the top byte of b, which a 15-byte text leaves free.
  struct Entry {
    std::uint64_t a = 0, b = 0;
  };
  static constexpr std::uint64_t kValueBits = (1ull << 56) - 1;
  static constexpr std::size_t kMaxEntries = 1 << 15;
  std::size_t Slot(std::uint64_t a, std::uint64_t b) const {
    std::uint64_t h = a ^ (b * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & (table_.size() - 1);
  }
  void Rehash(std::size_t size) {
    std::vector<Entry> old = std::move(table_);
    table_.assign(size, Entry{});
    used_ = 0;
    for (const Entry& e : old)
      if (e.b != 0) Add(e.a, e.b & kValueBits, (e.b >> 56) == 1);
  }
  std::vector<Entry> table_;
  std::size_t used_ = 0;
};

struct Column {
  const core::TeField* field;
  std::uint32_t dataPos;  // first data character
  bool contiguous;        // does not cross a line end
  std::uint32_t bytePos;  // position in the record when contiguous
  VerdictMemo memo;
  bool useMemo = true;    // dropped for columns of mostly distinct values
  std::uint64_t lookups = 0, hits = 0;
};

struct RangeResult {
  std::string out;
  long long findings = 0;
  bool failed = false;
};

// Types whose values can fail the type test; the others always fit.
bool NeedsCheck(int type) {
  return type == core::ftInteger || type == core::ftIdNum || type == core::ftFloat || type == core::ftUpperText ||
         type == core::ftBoolean || core::IsDateType(type);
}

struct Finding {
  std::int32_t record;
  std::size_t column;
  std::string value;
};

// Checks a block of records column by column, so each column's memo stays
// in the processor cache while its values stream past.
void CheckBlock(const char* block, std::size_t count, std::int32_t firstRecord, std::uint32_t recLength,
                std::vector<Column>& columns, std::vector<Finding>& found, std::string& value,
                std::string& scratch) {
  for (std::size_t ci = 0; ci < columns.size(); ++ci) {
    Column& c = columns[ci];
    const std::uint32_t width = c.field->FLength;
    for (std::size_t i = 0; i < count; ++i) {
      const char* record = block + i * recLength;
      const char* raw;
      if (c.contiguous) {
        raw = record + c.bytePos;
      } else {
        scratch.clear();
        for (std::uint32_t k = c.dataPos; k < c.dataPos + width; ++k)
          scratch += record[k + 3 * (k / core::kRecLineLength)];
        raw = scratch.data();
      }
      std::uint64_t a = 0, b = 0;
      const bool memo = c.useMemo && width <= 15;
      int known = 0;
      if (memo) {
        // A column whose values hardly repeat is checked value by value.
        if (++c.lookups == 65536 && c.hits * 4 < c.lookups) c.useMemo = false;
        std::memcpy(&a, raw, std::min<std::uint32_t>(width, 8));
        if (width > 8) std::memcpy(&b, raw + 8, width - 8);
        known = c.memo.Find(a, b);
        if (known != 0) ++c.hits;
        if (known == 1) continue;
      }
      value.assign(raw, width);
      value = core::Trim(value);
      bool fits = known == 0 && (value.empty() || core::IsCompliant(value, c.field->Felttype));
      if (memo && known == 0) c.memo.Add(a, b, fits);
      if (!fits) found.push_back({firstRecord + static_cast<std::int32_t>(i), ci, value});
    }
  }
}

RangeResult VerifyRange(const core::TDatafileInfo& df, std::vector<Column> columns, std::int32_t first,
                        std::int32_t last) {
  constexpr std::size_t kBlockRecords = 2048;
  RangeResult result;
  auto in = core::RecReader::Open(df);
  if (!in) {
    result.failed = true;
    return result;
  }
  in->Seek(first);
  const std::uint32_t recLength = df.RecLength;
  const std::uint32_t lines = (recLength - df.DataLength) / 3;
  std::string block, value, scratch;
  std::vector<Finding> found;
  for (std::int32_t r = first; r <= last && !result.failed;) {
    block.clear();
    std::int32_t blockFirst = r;
    for (; r <= last && block.size() < kBlockRecords * recLength; ++r) {
      const char* record = in->Next();
      if (!record) {
        result.failed = true;
        break;
      }
      block.append(record, recLength);
    }
    std::size_t count = block.size() / recLength;
    found.clear();
    // Every line ends in "!" CR LF, the last in "!" or "?".
    for (std::size_t i = 0; i < count; ++i) {
      const char* record = block.data() + i * recLength;
      for (std::uint32_t l = 1; l <= lines; ++l) {
        const char* end = record + (l == lines ? recLength : l * (core::kRecLineLength + 3)) - 3;
        if (!((end[0] == '!' || (l == lines && end[0] == '?')) && end[1] == '\r' && end[2] == '\n')) {
          found.push_back({blockFirst + static_cast<std::int32_t>(i), static_cast<std::size_t>(-1), {}});
          break;
        }
      }
    }
    CheckBlock(block.data(), count, blockFirst, recLength, columns, found, value, scratch);
    std::stable_sort(found.begin(), found.end(), [](const Finding& x, const Finding& y) {
      return x.record != y.record ? x.record < y.record : x.column + 1 < y.column + 1;
    });
    for (const Finding& f : found) {
      if (f.column == static_cast<std::size_t>(-1))
        result.out += std::to_string(f.record) + "\t\tdamaged line end\n";
      else
        result.out += std::to_string(f.record) + "\t" + core::Trim(columns[f.column].field->FName) + "\t" + f.value + "\n";
      ++result.findings;
    }
  }
  return result;
}

int RunVerify(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("verify", p.error);
  if (p.positional.size() != 1) return UsageError("verify", "give one data file");
  TerminalInteraction ui;
  auto df = OpenDataFileForCli(ui, p.positional[0], {});
  if (!df) return kExitFailure;

  std::vector<Column> columns;
  std::uint32_t pos = 0;
  for (const auto& f : df->FieldList) {
    if (f->Felttype == core::ftQuestion) continue;
    if (NeedsCheck(f->Felttype)) {
      std::uint32_t line = core::kRecLineLength;
      bool contiguous = pos / line == (pos + f->FLength - 1) / line;
      columns.push_back({f.get(), pos, contiguous, pos + 3 * (pos / line), {}});
    }
    pos += f->FLength;
  }
  // Records are checked in parallel ranges; findings keep their record order.
  const std::int32_t n = df->NumRecords;
  unsigned threads = n >= 200000 ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
  std::vector<RangeResult> results(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    std::int32_t first = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * t / threads) + 1;
    std::int32_t last = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * (t + 1) / threads);
    auto run = [&, t, first, last] { results[t] = VerifyRange(*df, columns, first, last); };
    if (t + 1 == threads) run();
    else workers.emplace_back(run);
  }
  for (auto& w : workers) w.join();
  long long findings = 0;
  for (const RangeResult& r : results) {
    if (r.failed) {
      PrintMessage("Cannot read " + df->RecFileName);
      return kExitFailure;
    }
    PrintOut(r.out);
    findings += r.findings;
  }
  if (findings > 0) {
    PrintMessage(std::to_string(findings) + " finding(s) in " + std::to_string(df->NumRecords) + " records.");
    return kExitFindings;
  }
  return kExitDone;
}

REGISTER_COMMAND(Command{"verify", "verify REC", "check every value of a data file against its field type",
                         "  REC    the data file (.rec)\n"
                         "  Prints one line per finding: record number, field name, value (tab-separated).\n"
                         "  Exit status 1 when any value does not fit its type or a record is damaged.\n",
                         RunVerify});

}  // namespace
}  // namespace quendra::cli

// quendra-cli verify: read every record and report each value that does not
// fit its field type, and every record whose line ends are damaged.

#include <cstring>
#include <vector>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/rec_file.h"
#include "core/values.h"

namespace quendra::cli {
namespace {

// Remembers the verdict for raw field texts of up to 16 bytes, so each
// distinct value of a column is checked once. Stops growing at a fixed size:
// columns of mostly distinct values are then checked value by value.
class VerdictMemo {
 public:
  // 0 unknown, 1 fits, 2 does not fit.
  int Find(std::uint64_t a, std::uint64_t b) const {
    if (table_.empty()) return 0;
    for (std::size_t i = Slot(a, b);; i = (i + 1) & (table_.size() - 1)) {
      const Entry& e = table_[i];
      if (e.state == 0) return 0;
      if (e.a == a && e.b == b) return e.state;
    }
  }
  void Add(std::uint64_t a, std::uint64_t b, bool fits) {
    if (used_ * 2 >= table_.size()) {
      if (table_.size() >= kMaxEntries) return;
      Rehash(table_.empty() ? 1024 : table_.size() * 2);
    }
    std::size_t i = Slot(a, b);
    while (table_[i].state != 0) i = (i + 1) & (table_.size() - 1);
    table_[i] = {a, b, static_cast<std::uint8_t>(fits ? 1 : 2)};
    ++used_;
  }

 private:
  struct Entry {
    std::uint64_t a = 0, b = 0;
    std::uint8_t state = 0;
  };
  static constexpr std::size_t kMaxEntries = 1 << 18;
  std::size_t Slot(std::uint64_t a, std::uint64_t b) const {
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (table_.size() - 1);
  }
  void Rehash(std::size_t size) {
    std::vector<Entry> old = std::move(table_);
    table_.assign(size, Entry{});
    used_ = 0;
    for (const Entry& e : old)
      if (e.state != 0) Add(e.a, e.b, e.state == 1);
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
};

// Types whose values can fail the type test; the others always fit.
bool NeedsCheck(int type) {
  return type == core::ftInteger || type == core::ftIdNum || type == core::ftFloat || type == core::ftUpperText ||
         type == core::ftBoolean || core::IsDateType(type);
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
  auto in = core::RecReader::Open(*df);
  if (!in) {
    PrintMessage("Cannot read " + df->RecFileName);
    return kExitFailure;
  }

  std::string out;
  long long findings = 0;
  std::string value, scratch;
  const std::uint32_t recLength = df->RecLength;
  const std::uint32_t lines = (recLength - df->DataLength) / 3;
  for (std::int32_t r = 1; const char* record = in->Next(); ++r) {
    // Every line ends in "!" CR LF, the last in "!" or "?".
    for (std::uint32_t l = 1; l <= lines; ++l) {
      const char* end = record + (l == lines ? recLength : l * (core::kRecLineLength + 3)) - 3;
      if (!((end[0] == '!' || (l == lines && end[0] == '?')) && end[1] == '\r' && end[2] == '\n')) {
        out += std::to_string(r) + "\t\tdamaged line end\n";
        ++findings;
        break;
      }
    }
    for (Column& c : columns) {
      const std::uint32_t width = c.field->FLength;
      const char* raw;
      if (c.contiguous) {
        raw = record + c.bytePos;
      } else {
        scratch.clear();
        for (std::uint32_t i = c.dataPos; i < c.dataPos + width; ++i)
          scratch += record[i + 3 * (i / core::kRecLineLength)];
        raw = scratch.data();
      }
      std::uint64_t a = 0, b = 0;
      const bool memo = width <= 16;
      int known = 0;
      if (memo) {
        std::memcpy(&a, raw, std::min<std::uint32_t>(width, 8));
        if (width > 8) std::memcpy(&b, raw + 8, width - 8);
        known = c.memo.Find(a, b);
        if (known == 1) continue;
      }
      value.assign(raw, width);
      value = core::Trim(value);
      bool fits = known == 0 && (value.empty() || core::IsCompliant(value, c.field->Felttype));
      if (memo && known == 0) c.memo.Add(a, b, fits);
      if (fits) continue;
      out += std::to_string(r) + "\t" + core::Trim(c.field->FName) + "\t" + value + "\n";
      ++findings;
    }
    if (out.size() > (1 << 16)) {
      PrintOut(out);
      out.clear();
    }
  }
  PrintOut(out);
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

// quendra-cli verify: read every record and report each value that does not
// fit its field type, and every record whose line ends are damaged.

#include <algorithm>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/datafile_open.h"
#include "cli/options.h"
#include "core/error.h"
#include "core/rec/rec_file.h"
#include "core/rec/rec_reader.h"
#include "core/rec/value_scan.h"
#include "core/values/values.h"

namespace quendra::cli {
namespace {

// Reads a data file record by record and prints a line for each damaged line end and each value
// that does not fit its field type. RunVerify first works out a Column for every field worth
// checking, then splits the records into ranges that VerifyRange checks, on several threads for
// large files. The threads share the data file description and the columns, which they only read,
// and each fills its own RangeResult. After all have joined, the results are printed in range
// order, so the output follows the record numbers.
struct Column {
  const core::TeField* field;
  std::uint32_t dataPos;  // first data character
  bool contiguous;        // does not cross a line end
  std::uint32_t bytePos;  // position in the record when contiguous
};

// What one range hands back. The text is gathered here instead of printed, since threads printing
// directly would mix their lines. failed decides whether the range was read to its end; error only
// adds a reason and may be empty.
struct RangeResult {
  std::string out;
  long long findings = 0;
  bool failed = false;
  std::string error;
};

// Types whose values can fail the type test; the others always fit.
bool NeedsCheck(int type) {
  return type == core::ftInteger || type == core::ftIdNum || type == core::ftFloat ||
         type == core::ftUpperText || type == core::ftBoolean || type == core::ftCrypt ||
         core::IsDateType(type);
}

// An encrypted value is stored as Base64: groups of four characters of the
// alphabet, "=" only as padding at the very end. Blank text fits.
bool IsStoredBase64(const char* p, std::size_t n) {
  while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= ' ') --n;
  while (n > 0 && static_cast<unsigned char>(*p) <= ' ') ++p, --n;
  // Trimming has removed blanks and control characters at both ends. Blank text is now length 0
  // and passes every test below; "QUI" with 3 characters is refused, "QUI=" goes on.
  if (n % 4 != 0) return false;
  std::size_t pad = 0;
  while (pad < 2 && pad < n && p[n - 1 - pad] == '=') ++pad;
  // At most two "=" were counted as padding, so a third one, as in "A===", is met here and
  // refused, as is any "=" further forward.
  for (std::size_t i = 0; i < n - pad; ++i) {
    const char c = p[i];
    const bool inAlphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!inAlphabet) return false;
  }
  return true;
}

// Every line of a record ends in "!" CR LF, the last in "!" or "?".
bool LineEndsIntact(const char* record, std::uint32_t recLength, std::uint32_t lines) {
  for (std::uint32_t l = 1; l <= lines; ++l) {
    const char* end = record + (l == lines ? recLength : l * (core::kRecLineLength + 3)) - 3;
    if (!((end[0] == '!' || (l == lines && end[0] == '?')) && end[1] == '\r' && end[2] == '\n')) return false;
  }
  return true;
}

// Checks records first to last, both included and counted from 1. Each call opens its own reader,
// so parallel ranges do not disturb each other's position. In an empty file the range is 1 to 0:
// the file is opened, but no record is read.
RangeResult VerifyRange(const core::TDatafileInfo& df, const std::vector<Column>& columns, std::int32_t first,
                        std::int32_t last) {
  RangeResult result;
  auto in = core::RecReader::Open(df);
  if (!in) {
    result.failed = true;
    return result;
  }
  in->Seek(first);
  const std::uint32_t recLength = df.RecLength;
  // Each line adds three bytes to the data. With lines of 10 and 25 data characters the record has
  // 34 bytes, and 9 / 3 gives 3 lines.
  const std::uint32_t lines = (recLength - df.DataLength) / 3;
  std::string gathered;
  auto report = [&](std::int32_t record, const std::string& name, const std::string& value) {
    result.out += std::to_string(record);
    result.out += '\t';
    result.out += name;
    result.out += '\t';
    result.out += value;
    result.out += '\n';
    ++result.findings;
  };
  for (std::int32_t r = first; r <= last; ++r) {
    const char* record = nullptr;
    try {
      record = in->Next();
    } catch (const core::CoreError& e) {
      // Runs on a worker thread: the error is handed back, never thrown out of it.
      result.error = e.what();
    }
    // Covers both ways a read can fail: Next() returning null and the exception above, which
    // leaves record null. Findings made so far stay in the result.
    if (!record) {
      result.failed = true;
      break;
    }
    // Damaged line ends are reported with an empty field name, and the values of the record are
    // still checked.
    if (!LineEndsIntact(record, recLength, lines)) report(r, "", "damaged line end");
    for (const Column& c : columns) {
      const std::uint32_t width = c.field->FLength;
      const char* raw = record + c.bytePos;
      // A value that runs over a line end is put together without the three end bytes. With lines
      // of 10, data characters 8 to 11 come from bytes 8, 9, 13 and 14. raw then points into
      // gathered, so it holds only until the next such column.
      if (!c.contiguous) {
        gathered.clear();
        for (std::uint32_t k = c.dataPos; k < c.dataPos + width; ++k)
          gathered += record[k + 3 * (k / core::kRecLineLength)];
        raw = gathered.data();
      }
      if (c.field->Felttype == core::ftCrypt) {
        if (!IsStoredBase64(raw, width))
          report(r, core::Trim(c.field->FName), core::Trim(std::string(raw, width)));
        continue;
      }
      core::Fit fit = core::QuickFit(raw, width, c.field->Felttype);
      if (fit == core::Fit::Yes) continue;
      std::string value = core::Trim(std::string(raw, width));
      // Unsure values get the full test, and blank ones pass. Any result other than Yes or Unsure
      // is reported without it.
      if (fit == core::Fit::Unsure && (value.empty() || core::IsCompliant(value, c.field->Felttype))) continue;
      report(r, core::Trim(c.field->FName), value);
    }
  }
  return result;
}

int RunVerify(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {}, {});
  if (!p.error.empty()) return UsageError("verify", p.error);
  if (p.positional.size() != 1) return UsageError("verify", "give one data file");
  TerminalInteraction ui;
  // The default options open the file read-only and ask for no password. Encrypted values thus
  // stay as stored, which is the form the Base64 test expects.
  auto df = OpenDataFileForCli(ui, p.positional[0], {});
  if (!df) return kExitFailure;

  std::vector<Column> columns;
  std::uint32_t pos = 0;
  for (const auto& f : df->FieldList) {
    // Question fields hold no data, so they must not move pos; otherwise every later column would
    // be read from the wrong place.
    if (f->Felttype == core::ftQuestion) continue;
    if (NeedsCheck(f->Felttype)) {
      std::uint32_t line = core::kRecLineLength;
      // True when the first and last characters lie on the same line. With lines of 10, a field at
      // 8 is contiguous with length 2 (8 and 9) but not with length 3.
      bool contiguous = pos / line == (pos + f->FLength - 1) / line;
      // Three bytes are added for each full line before the field: with lines of 10, data position
      // 12 is byte 15. The field pointer is borrowed, so df must outlive columns.
      columns.push_back({f.get(), pos, contiguous, pos + 3 * (pos / line)});
    }
    pos += f->FLength;
  }
  // Records are checked in parallel ranges; findings keep their record order.
  const std::int32_t n = df->NumRecords;
  // Below 200000 records one thread does it all. hardware_concurrency() may return 0 when the
  // number is unknown; the clamp makes that 1.
  unsigned threads = n >= 200000 ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
  // Sized before the threads start and not resized while they run, so each can write its own
  // element without a lock.
  std::vector<RangeResult> results(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    // Each range begins one past the end of the one before, so no record is skipped or read twice.
    // 200001 records on 4 threads give 1-50000, 50001-100000, 100001-150000 and 150001-200001. The
    // product is taken in 64 bits because n * t may not fit in 32.
    std::int32_t first = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * t / threads) + 1;
    std::int32_t last = static_cast<std::int32_t>(static_cast<std::int64_t>(n) * (t + 1) / threads);
    auto run = [&, t, first, last] { results[t] = VerifyRange(*df, columns, first, last); };
    // The calling thread takes the last range itself, so with one range no worker is started.
    if (t + 1 == threads) run();
    else workers.emplace_back(run);
  }
  // The results may be read only after every join; destroying a thread that is still joinable
  // would also end the program.
  for (auto& w : workers) w.join();
  long long findings = 0;
  for (const RangeResult& r : results) {
    PrintOut(r.out);
    // The findings of a failed range are printed first, then the run ends; ranges after it are not
    // printed.
    if (r.failed) {
      PrintMessage("Cannot read " + df->RecFileName + (r.error.empty() ? "" : ": " + r.error));
      return kExitFailure;
    }
    findings += r.findings;
  }
  if (findings > 0) {
    PrintMessage(std::to_string(findings) + " finding(s) in " + std::to_string(df->NumRecords) + " records.");
    return kExitFindings;
  }
  return kExitDone;
}

REGISTER_COMMAND(Command{
    "verify", "verify REC", "check every value of a data file against its field type",
    "  REC    the data file (.rec)\n"
    "  Prints one line per finding: record number, field name, value (tab-separated).\n"
    "  Encrypted values must be stored as Base64.\n"
    "  Exit status 1 when any value does not fit its type or a record is damaged.\n",
    RunVerify});

}  // namespace
}  // namespace quendra::cli

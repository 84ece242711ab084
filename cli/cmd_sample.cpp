// quendra-cli sample: write a synthetic data file for trying things out.

#include <filesystem>

#include "cli/command.h"
#include "cli/options.h"
#include "cli/terminal_interaction.h"
#include "core/rec/rec_sample.h"

namespace quendra::cli {
namespace {

// Checks the record count, the options and the target path, then has core::WriteSampleDataFile
// write the file. ParseNumber reads both the count and the seed, so the two accept the same form:
// plain digits without sign or blanks.
bool ParseNumber(const std::string& text, std::uint64_t& value) {
  // At most 18 digits are let through, so the largest value, 999999999999999999, fits 64 bits and
  // stoull cannot throw. On refusal value stays unchanged.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoull(text);
  return true;
}

int RunSample(const std::vector<std::string>& args) {
  ParsedArgs p = ParseArgs(args, {"--keys", "--force"}, {"--seed"});
  if (!p.error.empty()) return UsageError("sample", p.error);
  if (p.positional.size() != 2) return UsageError("sample", "give the number of records and the data file");
  core::SampleOptions options;
  std::uint64_t n = 0;
  // The count has a limit of its own on top of ParseNumber: 100000001 parses but is refused here.
  // The limit also keeps the cast below lossless.
  if (!ParseNumber(p.positional[0], n) || n > 100'000'000)
    return UsageError("sample", "the number of records must be 0 to 100000000");
  options.records = static_cast<std::int64_t>(n);
  // The seed is written straight into options.seed; without --seed the test ends early and the
  // default stays.
  if (auto seed = p.value("--seed"); seed && !ParseNumber(*seed, options.seed))
    return UsageError("sample", "--seed takes a whole number");
  options.keys = p.has("--keys");
  const std::string& path = p.positional[1];
  std::error_code ec;
  // With an error code, exists() returns false instead of throwing, so a path that cannot be
  // examined goes on to the writer.
  if (std::filesystem::exists(path, ec) && !p.has("--force")) {
    PrintMessage(path + " exists; give --force to replace it.");
    return kExitFailure;
  }
  TerminalInteraction ui;
  return core::WriteSampleDataFile(ui, path, options) ? kExitDone : kExitFailure;
}

REGISTER_COMMAND(Command{"sample", "sample N REC [--seed S] [--keys]",
                         "write a synthetic data file of N records (mixed field types)",
                         "  N          number of records\n"
                         "  REC        the data file to write (refused when it exists, unless --force)\n"
                         "  --seed S   seed of the generator (default 1): the same seed gives the same bytes\n"
                         "  --keys     also build the index: KEY 1 UNIQUE on ID, KEY 2 on NAME\n",
                         RunSample});

}  // namespace
}  // namespace quendra::cli

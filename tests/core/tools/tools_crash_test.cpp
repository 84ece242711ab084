// Pack, compress and rename killed at random moments of their rewrite: the
// data file always holds the original or the complete new file.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/rec/rec_file.h"
#include "core/rec/rec_sample.h"
#include "core/rec/rec_support.h"
#include "core/tools/compress.h"
#include "core/tools/pack.h"
#include "core/tools/rename_fields.h"
#include "core/tools/tools_kill_support.h"

namespace quendra::core {
namespace {

namespace fs = std::filesystem;
using testing::AgreeingInteraction;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int kRuns = 20;

class ToolsCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AgreeingInteraction ui;
    SampleOptions options;
    options.records = 20000;
    ASSERT_TRUE(WriteSampleDataFile(ui, rec, options));
    // Every seventh record marked as deleted, so pack has work to do.
    auto df = NewDataFileInfo();
    df->RecFileName = rec;
    ASSERT_TRUE(OpenDataFile(ui, *df));
    std::string bytes = ReadBytes(rec);
    for (std::int64_t r = 0; r < df->NumRecords; r += 7)
      bytes[static_cast<std::size_t>(df->Offset + (r + 1) * df->RecLength - 3)] = '?';
    df.reset();
    original = bytes;
    WriteBytes(rec, original);
  }

  void Prepare() {
    for (const auto& e : fs::directory_iterator(fs::path(rec).parent_path())) fs::remove(e.path());
    WriteBytes(rec, original);
  }

  // Runs the tool once to the end: its result and how long it took.
  std::pair<std::string, std::chrono::microseconds> Reference(const std::function<void()>& tool) {
    Prepare();
    auto took = testing::TimeInChild(tool);
    std::string result = ReadBytes(rec);
    EXPECT_NE(result, original);
    return {result, took};
  }

  void Check(const std::function<void()>& tool, std::uint32_t seed) {
    auto [expected, took] = Reference(tool);
    // Up to twice the whole run: a child on a busy machine may take longer,
    // and some kills should land after the swap.
    auto longest = 2 * took;
    testing::KillReport report =
        testing::KillAtRandomPoints(kRuns, longest, seed, [this] { Prepare(); }, tool, rec, original, expected,
                                    [](const std::string& p) { return ReadBytes(p); });
    EXPECT_EQ(report.kept + report.replaced, kRuns);
    std::cout << "  kept " << report.kept << ", replaced " << report.replaced << " of " << kRuns
              << " (a run takes " << took.count() << " us)\n";
  }

  ScratchDir dir;
  std::string rec = dir.file("sample.rec");
  std::string original;
};

TEST_F(ToolsCrashTest, Pack) {
  Check([this] {
    AgreeingInteraction ui;
    PackDataFile(ui, rec);
  }, 11);
}

TEST_F(ToolsCrashTest, Compress) {
  Check([this] {
    AgreeingInteraction ui;
    CompressDataFile(ui, rec);
  }, 12);
}

TEST_F(ToolsCrashTest, RenameFields) {
  Check([this] {
    AgreeingInteraction ui;
    RenameFields(ui, RenameRequest{rec, {{"NAME", "FULLNAME"}, {"AGE", "YEARS"}}, ""});
  }, 13);
}

}  // namespace
}  // namespace quendra::core

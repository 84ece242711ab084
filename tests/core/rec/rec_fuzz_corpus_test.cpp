// The seed corpus of the data file fuzz target, run in the normal test build.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/rec/rec_support.h"
#include "fuzz/rec_fuzz.cpp"

namespace {

TEST(RecFuzzCorpus, EverySeedOpensOrFailsCleanly) {
  const std::filesystem::path corpus = std::string(QUENDRA_FIXTURES) + "/fuzz/rec";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().string());
    std::string bytes = quendra::testing::ReadBytes(entry.path().string());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace

// Runs the seed corpus of the repair fuzz target through the same code in the
// normal test build: damaged seeds of each kind, and intact ones.

#define QUENDRA_FUZZ_NO_MAIN
#include <gtest/gtest.h>

#include "fuzz/repair_fuzz.cpp"

namespace {

TEST(RepairFuzzCorpus, EverySeedRepairsToAFileThatOpens) {
  const fs::path dir = fs::path(QUENDRA_FIXTURES) / "fuzz" / "repair";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const std::string data = Bytes(entry.path());
    // The fuzz body aborts on a changed input, a stray file or a new file
    // that does not open with the records reported kept.
    RepairFuzzOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    ++seeds;
  }
  EXPECT_GT(seeds, 10);
  fs::remove_all(RepairFolder());
}

}  // namespace

// Runs the seed corpus of the encrypted archive fuzz target through the same
// code in the normal test build, with and without the password's check block
// put before the bytes. The fuzz body aborts when decryption, the password
// check and encrypting again disagree, or a refused file leaves an output.

#define QUENDRA_FUZZ_NO_MAIN
#include "fuzz/key_fuzz.cpp"

#include <gtest/gtest.h>

#include "archive_test_util.h"

namespace {

TEST(KeyFuzzCorpus, SeedsDecryptConsistentlyInBothModes) {
  const fs::path dir = fs::path(QUENDRA_FIXTURES) / "fuzz" / "key";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::string data = quendra::archive::testing::ReadBytes(entry.path().string());
    ASSERT_FALSE(data.empty());
    for (char mode : {'\0', '\1'}) {
      data[0] = mode;
      KeyFuzzOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
  fs::remove_all(Root());
}

}  // namespace

// Runs the seed corpus of the zip restore fuzz target through the same code in
// the normal test build, in every mode of the first byte. The fuzz body
// aborts when anything lands outside the scratch folder.

#define QUENDRA_FUZZ_NO_MAIN
#include "fuzz/zip_fuzz.cpp"

#include <gtest/gtest.h>

#include "archive_test_util.h"

namespace {

TEST(ZipFuzzCorpus, SeedsStayInsideTheFolderInEveryMode) {
  const fs::path dir = fs::path(QUENDRA_FIXTURES) / "fuzz" / "zip";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::string data = quendra::archive::testing::ReadBytes(entry.path().string());
    ASSERT_FALSE(data.empty());
    for (int mode = 0; mode < 8; ++mode) {
      data[0] = static_cast<char>(mode);
      ZipFuzzOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
  fs::remove_all(Root());
}

}  // namespace

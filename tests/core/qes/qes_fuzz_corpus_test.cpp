// Runs the seed corpus of the questionnaire fuzz target through the same code
// in the normal test build.

#define QUENDRA_FUZZ_NO_MAIN
#include "fuzz/qes_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(QesFuzzCorpus, SeedsRunClean) {
  std::filesystem::path dir = std::filesystem::path(QUENDRA_FIXTURES) / "fuzz" / "qes";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string data = s.str();
    SCOPED_TRACE(entry.path().string());
    // The fuzz body aborts when written questionnaires do not parse back.
    for (char first : {'\0', '\1'}) {
      std::string variant = data;
      if (!variant.empty()) variant[0] = static_cast<char>((variant[0] & ~1) | first);
      QesFuzzOneInput(reinterpret_cast<const std::uint8_t*>(variant.data()), variant.size());
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace

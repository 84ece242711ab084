// Runs the check-file fuzz target's body in the normal test build: every
// seed in every mode, and line-level variants of the seeds (a line left out,
// a line doubled). The body aborts when a text that reads cleanly does not
// survive the check writer.

#define QUENDRA_FUZZ_NO_MAIN
#include "fuzz/chk_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

void FeedFuzzBody(char mode, const std::string& text) {
  std::string input = std::string(1, mode) + text;
  ChkFuzzOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(ChkFuzzCorpus, SeedsAndTheirVariantsSurviveTheWriter) {
  const std::filesystem::path dir = std::filesystem::path(QUENDRA_FIXTURES) / "fuzz" / "chk";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    SCOPED_TRACE(entry.path().string());
    const std::vector<std::string> lines = Lines(text);
    for (char mode : {'\0', '\1', '\2', '\3'}) {
      FeedFuzzBody(mode, text);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string dropped, doubled;
        for (std::size_t j = 0; j < lines.size(); ++j) {
          if (j != i) dropped += lines[j];
          doubled += lines[j];
          if (j == i) doubled += lines[j];
        }
        FeedFuzzBody(mode, dropped);
        FeedFuzzBody(mode, doubled);
      }
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

}  // namespace

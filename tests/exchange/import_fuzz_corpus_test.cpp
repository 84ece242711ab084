// The seed corpora of the importer fuzz targets (dBase, Stata, text), run in
// the normal test build through the same bodies: a body aborts when an import
// leaves something behind after a refusal, or what it imported does not open
// again with the records it reported.

#define QUENDRA_FUZZ_NO_MAIN
#include "fuzz/dbase_fuzz.cpp"
#include "fuzz/stata_fuzz.cpp"
#include "fuzz/text_import_fuzz.cpp"

#include <gtest/gtest.h>

#include "core/rec/rec_support.h"

namespace {

using FuzzBody = int (*)(const std::uint8_t*, std::size_t);

int RunCorpus(const char* name, FuzzBody body) {
  const fs::path corpus = fs::path(QUENDRA_FIXTURES) / "fuzz" / name;
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = quendra::testing::ReadBytes(entry.path().string());
    body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  return seeds;
}

TEST(ImportFuzzCorpus, EverySeedImportsOrIsRefusedCleanly) {
  struct Target {
    const char* name;
    FuzzBody body;
  } targets[] = {
      {"dbase", DbaseFuzzOneInput},
      {"stata", StataFuzzOneInput},
      {"text_import", TextImportFuzzOneInput},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    EXPECT_GT(RunCorpus(t.name, t.body), 0);
  }
  for (const fs::path& folder : {DbaseFolder(), StataFolder(), TextFuzzFolder()}) fs::remove_all(folder);
}

// The seeds are not all refusals: each importer takes the well-formed ones.
TEST(ImportFuzzCorpus, WellFormedSeedsImport) {
  using namespace quendra;
  const std::string dta = quendra::testing::ReadBytes(std::string(QUENDRA_FIXTURES) + "/fuzz/stata/v113_big.dta");
  const exchange::StataFile parsed = exchange::ParseStataFile(dta, 1);
  EXPECT_EQ(parsed.nobs, 3);
  EXPECT_TRUE(parsed.bigEndian);

  const std::string text = quendra::testing::ReadBytes(std::string(QUENDRA_FIXTURES) + "/fuzz/text_import/delimited.txt");
  const fs::path folder = TextFuzzFolder();
  TextImportFuzzOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_TRUE(fs::exists(folder / "out.rec"));
  fs::remove_all(folder);
}

}  // namespace

// Runs the fuzz seed corpus of the expression engine in the normal test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "expr/expression.h"
#include "fuzz/expr_fuzz.cpp"

namespace quendra::expr {
namespace {

// Feeds each file of the seed directory to ExprFuzzOne, which comes from the included fuzz source,
// and requires that no expression node outlives the run.
TEST(ExprFuzzCorpus, EverySeedParsesOrFailsCleanly) {
  std::filesystem::path dir = std::filesystem::path(QUENDRA_FIXTURES) / "fuzz" / "expr";
  int seeds = 0;
  long before = TExpression::LivingNodes();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    quendra::fuzz::ExprFuzzOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  // Without this check an empty directory would let the test pass with nothing having been run.
  EXPECT_GT(seeds, 0);
  EXPECT_EQ(TExpression::LivingNodes(), before);
}

}  // namespace
}  // namespace quendra::expr

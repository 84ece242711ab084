// AUDITREASON, a top-level line of the check file: read without an error
// (in any letter case, beside field blocks) and written back by the check writer.

#include <gtest/gtest.h>

#include "check_fixture.h"
#include "checks/check_file_data.h"
#include "checks/check_writer.h"

namespace quendra::checks {
namespace {

using test::Chk;

TEST(AuditReason, IsReadAndWrittenBack) {
  const struct {
    std::vector<std::string> lines;
    bool asks;
  } cases[] = {
      {{"AUDITREASON"}, true},
      {{"auditreason", "AGE", "RANGE 0 120", "END"}, true},
      {{"AGE", "RANGE 0 120", "END", "AuditReason"}, true},
      {{"AGE", "RANGE 0 120", "END"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    auto df = test::MakeDatafile({{"AGE", core::ftInteger, 3}});
    TCheckObj reader;
    reader.ShowLines = false;
    ASSERT_TRUE(reader.ParseChecks(*df, Chk(c.lines)));
    EXPECT_EQ(reader.ErrorCount(), 0) << reader.ErrorText();
    ASSERT_TRUE(df->CheckData);
    EXPECT_EQ(df->CheckData->AuditReason, c.asks);
    const std::string written = CheckFileText(*df);
    EXPECT_EQ(written.find("AUDITREASON\r\n") != std::string::npos, c.asks) << written;

    auto again = test::MakeDatafile({{"AGE", core::ftInteger, 3}});
    TCheckObj second;
    second.ShowLines = false;
    ASSERT_TRUE(second.ParseChecks(*again, written));
    EXPECT_EQ(again->CheckData && again->CheckData->AuditReason, c.asks);
  }
}

}  // namespace
}  // namespace quendra::checks

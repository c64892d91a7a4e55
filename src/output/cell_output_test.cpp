#include "output/cell_output.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::output {
namespace {

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// Cells through the run's own port: the bytes on the printer channel, the cursor on the screen.
struct CellOutputTest : ::testing::Test {
  CellOutputTest() {
    output.channel = host.dosFake.openOutput("LPT1:");
    output.page.layoutWidth = 80;
    output.page.printableLines = 60;
  }
  const std::string& printed() { return host.dosFake.file("LPT1:"); }

  platform::testing::TestHost host;
  session::Session ctx{host};
  OutputState output;
};

// A row that ends in blanks goes out as a copy, any other from the row buffer itself; neither
// may leave a mark on the rows after it.
TEST_F(CellOutputTest, RowsReachTheChannelWithTheirLineEnds) {
  struct Case {
    std::vector<std::string> cells;  // then a row end
    std::string bytes;
  };
  const Case cases[] = {
      {{"A", "B"}, "A" + blanks(39) + "B\r\n"},   {{"A  "}, "A\r\n"}, {{"   "}, "\r\n"},
      {{"A", "B  "}, "A" + blanks(39) + "B\r\n"}, {{}, "\r\n"},       {{"C"}, "C\r\n"},
  };
  std::string expected;
  for (const Case& c : cases) {
    for (const auto& t : c.cells) cellOutput(ctx, output, t, kAddCell);
    if (c.cells.size() < 2) cellOutput(ctx, output, "", kEndRow);  // two cells fill the row
    expected += c.bytes;
    EXPECT_EQ(printed(), expected) << c.bytes;
  }
}

// A handler that asks for a retry gets the whole line written again, whichever way it went out.
TEST_F(CellOutputTest, AFailedRowIsWrittenWholeOnRetry) {
  int retries = 0;
  session::ArmedHandler retry(ctx,
                              [&](session::Session&, const platform::DosError&) { ++retries; });
  for (const char* last : {"B", "B  "}) {
    host.dosFake.files["LPT1:"].clear();
    host.dosFake.writeErrors["LPT1:"] = {25, 25};
    cellOutput(ctx, output, "A", kAddCell);
    cellOutput(ctx, output, last, kAddCell);
    EXPECT_EQ(printed(), "A" + blanks(39) + "B\r\n") << last;
  }
  EXPECT_EQ(retries, 4);
}

// A handler may give the line up by throwing; the row stays pending, byte for byte.
TEST_F(CellOutputTest, ARowGivenUpOnAFailedWriteIsStillWholeAtTheNextRowEnd) {
  struct GiveUp {};
  for (const char* cell : {"A", "A  "}) {
    host.dosFake.files["LPT1:"].clear();
    {
      session::ArmedHandler giveUp(
          ctx, [](session::Session&, const platform::DosError&) { throw GiveUp{}; });
      host.dosFake.writeErrors["LPT1:"] = {25};
      cellOutput(ctx, output, cell, kAddCell);
      EXPECT_THROW(cellOutput(ctx, output, "", kEndRow), GiveUp);
    }
    EXPECT_EQ(printed(), "");
    cellOutput(ctx, output, "", kEndRow);
    EXPECT_EQ(printed(), "A\r\n") << cell;
  }
}

TEST_F(CellOutputTest, EveryCallPutsTheCursorOnRow22) {
  for (CellAction action : {kAddCell, kEndRow, kResetLayout, kPageBreak}) {
    host.console().locate(5, 7);
    cellOutput(ctx, output, "x", action);
    EXPECT_EQ(host.console().cursorRow(), 22) << static_cast<int>(action);
    EXPECT_EQ(host.console().cursorCol(), 7) << static_cast<int>(action);
  }
}

}  // namespace
}  // namespace qx::output

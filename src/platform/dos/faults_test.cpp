/*
 * Checks how fault words are parsed and when a table built from specs injects its errors. The
 * parser tests run over rows of good and bad words, while the table test makes a sequence of calls
 * whose order matters, because each matching call advances a count.
 */
#include "platform/dos/faults.h"

#include <gtest/gtest.h>

#include "platform/host_services.h"

namespace qx::platform {
namespace {

TEST(ParseFaultSpec, ReadsEveryPart) {
  struct Case {
    const char* text;
    const char* op;
    const char* target;
    int error, nth, count;
  } cases[] = {
      {"write:PROG.$$4=61@100", "write", "PROG.$$4", 61, 100, 1},
      {"printer-write=27", "printer-write", "", 27, 1, 1},
      {"open:W:\\SRC\\A.BAS=53@2x3", "open", "W:\\SRC\\A.BAS", 53, 2, 3},
      {"search:a=b=76x0", "search", "a=b", 76, 1, 0},  // a target may hold "="
      {"READ=57X2", "read", "", 57, 1, 2},
      {"chdrive:=5", "chdrive", "", 5, 1, 1},
  };
  for (const auto& c : cases) {
    auto spec = parseFaultSpec(c.text);
    // Stops the test here when parsing fails, since the lines below dereference the result.
    ASSERT_TRUE(spec) << c.text;
    EXPECT_EQ(spec->operation, c.op) << c.text;
    EXPECT_EQ(spec->target, c.target) << c.text;
    EXPECT_EQ(spec->error, c.error) << c.text;
    EXPECT_EQ(spec->nth, c.nth) << c.text;
    EXPECT_EQ(spec->count, c.count) << c.text;
  }
}

// A position of 0 is refused because matches are numbered from 1, whereas a count of 0 is valid
// and means without end.
TEST(ParseFaultSpec, RejectsMalformedWords) {
  for (const char* text :
       {"", "write", "write=", "write=x", "frobnicate=5", "write=61@0", "write=61@", "write=61x",
        "write=61junk", "write=0", "write=256", "write=61x2@3"})
    EXPECT_FALSE(parseFaultSpec(text)) << text;
}

TEST(FaultTable, FiresOnTheNthMatchForCountTimes) {
  FaultTable t({{"write", "prog.$$4", 61, 2, 2}, {"read", "", 57, 3, 0}});
  // Only writes whose subject holds the target, in any case, are counted.
  EXPECT_EQ(t.check("write", "W:\\PROG.$$4"), 0);
  EXPECT_EQ(t.check("write", "W:\\OTHER.TXT"), 0);
  EXPECT_EQ(t.check("create", "W:\\PROG.$$4"), 0);
  // This is the second match: the other file and the "create" call above did not count.
  EXPECT_EQ(t.check("write", "W:\\Prog.$$4"), 61);
  EXPECT_EQ(t.check("write", "W:\\PROG.$$4"), 61);
  EXPECT_EQ(t.check("write", "W:\\PROG.$$4"), 0);

  // Count 0: every time from the nth on.
  EXPECT_EQ(t.check("read", "a"), 0);
  EXPECT_EQ(t.check("read", "b"), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.check("read", "c"), 57);
}

}  // namespace
}  // namespace qx::platform

#include "control/command_line.h"

#include <gtest/gtest.h>

namespace qx::control {
namespace {

TEST(ScanCommandLine, FindsTheNameAfterTheKey) {
  struct Case {
    std::string_view tail, name;
  } cases[] = {
      {"/n=C:\\SRC\\PROG.BAS", "C:\\SRC\\PROG.BAS"},
      {"  /x /n=C:\\SRC\\PROG.BAS /y", "C:\\SRC\\PROG.BAS"},
      {"/n=A.BAS /n=B.BAS", "A.BAS"},  // the first match wins
      {"/N=PROG.BAS", ""},             // case-sensitive
      {"/n= PROG.BAS", ""},            // the name is a word of its own
      {"/n=", ""},
      {"", ""},
      {"   ", ""},
      {"/n=/n=PROG.BAS", "PROG.BAS"},  // every leading repetition of the key goes
      {"ab ab /n=X", "X"},
      {"abab /n=X", "X"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanCommandLine(c.tail), c.name) << c.tail;
}

}  // namespace
}  // namespace qx::control

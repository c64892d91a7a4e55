/*
 * Checks the splitting of file specs and the work file names derived from them. A table of specs
 * feeds one parameterized test, which compares the four parts and then the two accessors built on
 * the same split; a second table covers the work base.
 */
#include "platform/dos/file_spec.h"

#include <gtest/gtest.h>

namespace qx::platform {
namespace {

// A spec with the parts expected from it. In each row below, the four parts joined in this order
// give the spec back, so a new row can be checked by eye.
struct SplitCase {
  const char* spec;
  const char* drive;
  const char* directory;
  const char* baseName;
  const char* extension;
};

// Makes a separate test of each row, so one failing spec does not hide the results of the others.
class FileSpecSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(FileSpecSplitTest, GivesTheFourParts) {
  const SplitCase& c = GetParam();
  FileSpecParts p = splitFileSpec(c.spec);
  EXPECT_EQ(p.drive, c.drive);
  EXPECT_EQ(p.directory, c.directory);
  EXPECT_EQ(p.baseName, c.baseName);
  EXPECT_EQ(p.extension, c.extension);
  // The accessors agree with the split.
  EXPECT_EQ(driveOf(c.spec), c.drive);
  EXPECT_EQ(directoryOf(c.spec), c.directory);
}

INSTANTIATE_TEST_SUITE_P(
    FileSpec, FileSpecSplitTest,
    ::testing::Values(SplitCase{R"(C:\SRC\PROG.BAS)", "C:", R"(\SRC\)", "PROG", ".BAS"},
                      SplitCase{"PROG.BAS", "", "", "PROG", ".BAS"},
                      SplitCase{"A:PROG", "A:", "", "PROG", ""},
                      // Stripping the base name stops at the separator.
                      SplitCase{R"(C:\PROG\PROG.BAS)", "C:", R"(\PROG\)", "PROG", ".BAS"},
                      SplitCase{R"(C:\SRC\FILE.)", "C:", R"(\SRC\)", "FILE", "."},
                      // The first "." starts the extension; case is kept.
                      SplitCase{R"(c:\a\b\prog.old.bas)", "c:", R"(\a\b\)", "prog", ".old.bas"},
                      SplitCase{R"(\SRC\PROG.BAS)", "", R"(\SRC\)", "PROG", ".BAS"},
                      SplitCase{R"(SRC\.BAS)", "", R"(SRC\)", "", ".BAS"},
                      SplitCase{R"(C:\SRC\)", "C:", R"(\SRC\)", "", ""},
                      // The drive text is whatever stands before the first ":".
                      SplitCase{R"(W:\A:B)", "W:", R"(\)", "A:B", ""},
                      // "/" separates like "\" and is kept as written.
                      SplitCase{"C:/SRC/PROG.BAS", "C:", "/SRC/", "PROG", ".BAS"},
                      SplitCase{"/home/me/prog.bas", "", "/home/me/", "prog", ".bas"},
                      SplitCase{R"(W:\sub/deep\X.INC)", "W:", R"(\sub/deep\)", "X", ".INC"},
                      SplitCase{"W:/PROG.BAS", "W:", "/", "PROG", ".BAS"},
                      SplitCase{"", "", "", "", ""}));

// "PROG." loses its dot, because that dot is the whole extension. "SRC\.BAS" has an empty base
// name, so only the directory is left.
TEST(FileSpec, TheWorkBaseKeepsAllButTheLastExtension) {
  struct Case {
    const char* spec;
    const char* workBase;
  } cases[] = {
      {R"(C:\SRC\PROG.BAS)", R"(C:\SRC\PROG)"},
      {R"(c:\a\b\prog.old.bas)", R"(c:\a\b\prog.old)"},
      {"longname9.bas", "longname9"},
      {"PROG", "PROG"},
      {"PROG.", "PROG"},
      {R"(SRC\.BAS)", R"(SRC\)"},
      {"a.b.c.d", "a.b.c"},
      {"", ""},
  };
  // The spec is printed on a mismatch, as the rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(workBaseOf(c.spec), c.workBase) << c.spec;
}

}  // namespace
}  // namespace qx::platform

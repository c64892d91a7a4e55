/*
 * Pins down which command lines count as a printable "dir" and the exact text of a listing, column
 * by column. The listings are built by hand with fixed times, so the results depend on neither the
 * disk nor the clock. The failure outcomes are checked by where the text stops as well as by the
 * message it carries.
 */
#include "platform/dos/dir_command.h"

#include <gtest/gtest.h>

namespace qx::platform {
namespace {

TEST(ParseDirCommand, OnlyDirWithARedirection) {
  auto c = parseDirCommand("dir W:\\SRC\\PROG.BAS >lpt1:");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "W:\\SRC\\PROG.BAS");
  EXPECT_EQ(c->device, "lpt1:");
  // Blanks around the line and before the name are dropped, and ">" needs none beside it.
  c = parseDirCommand("  DIR  prog.bas>PRN ");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "prog.bas");
  EXPECT_EQ(c->device, "PRN");
  // Each line breaks one rule: no ">", no name, no device, no blank after "dir", another command,
  // a second ">", or nothing at all.
  for (const char* other : {"dir prog.bas", "dir >lpt1:", "dir x >", "dirx a >lpt1:",
                            "del prog.bas >lpt1:", "dir a >>lpt1:", "dir a > b > c", ""})
    EXPECT_FALSE(parseDirCommand(other)) << other;
}

// std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
std::tm at(int y, int mo, int d, int h, int mi) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  return t;
}

TEST(FormatDirListing, DosFiveLook) {
  DirListing l;
  l.drive = 'W';
  l.directory = "W:\\SRC";
  // The times cover both ends of the 12-hour clock: 0:05 is 12:05a, 12:00 is 12:00p and 23:59 is
  // 11:59p. The byte total is 12345 + 7 = 12352, while the count of 4 takes in the two
  // directories.
  l.entries = {{".", true, 0, at(2026, 1, 2, 0, 5)},
               {"PROG.BAS", false, 12345, at(2026, 1, 2, 3, 4)},
               {"README", false, 7, at(1999, 12, 31, 12, 0)},
               {"SUB", true, 0, at(2001, 10, 9, 23, 59)}};
  l.freeBytes = 1234567890;
  std::string text = formatDirListing(l);
  // The nine characters after the label are read back from the output, so the comparison below
  // does not fix the serial's value.
  std::string serial = text.substr(text.find("Number is ") + 10, 9);
  EXPECT_EQ(text,
            "\r\n"
            " Volume in drive W has no label\r\n"
            " Volume Serial Number is " +
                serial +
                "\r\n"
                " Directory of W:\\SRC\r\n"
                "\r\n"
                ".            <DIR>     01-02-26  12:05a\r\n"
                "PROG     BAS     12345 01-02-26   3:04a\r\n"
                "README               7 12-31-99  12:00p\r\n"
                "SUB          <DIR>     10-09-01  11:59p\r\n"
                "        4 file(s)      12352 bytes\r\n"
                "                  1234567890 bytes free\r\n");
  // The serial number depends on the drive only.
  DirListing other = l;
  other.entries.clear();
  other.outcome = DirListing::fileNotFound;
  EXPECT_NE(formatDirListing(other).find(" Volume Serial Number is " + serial), std::string::npos);
}

TEST(FormatDirListing, Failures) {
  DirListing l;
  l.drive = 'W';
  l.directory = "W:\\";
  l.outcome = DirListing::fileNotFound;
  std::string s = formatDirListing(l);
  EXPECT_NE(s.find(" Directory of W:\\\r\n\r\nFile not found\r\n"), std::string::npos) << s;
  // The totals must be absent when no entry matched.
  EXPECT_EQ(s.find("bytes free"), std::string::npos);
  l.outcome = DirListing::pathNotFound;
  EXPECT_NE(formatDirListing(l).find("\r\nPath not found\r\n"), std::string::npos);
  l.outcome = DirListing::invalidDrive;
  // Compared whole, because an invalid drive must print no volume or serial line.
  EXPECT_EQ(formatDirListing(l), "\r\nInvalid drive specification\r\n");
}

}  // namespace
}  // namespace qx::platform

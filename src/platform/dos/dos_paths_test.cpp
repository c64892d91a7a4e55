/*
 * Checks the DOS naming rules on plain strings first, then the mapping of DOS paths to files on
 * the host. The drive tests share a fixture that builds a small tree in a temporary directory and
 * maps part of it as drive W. Its helper makes a new DriveTable for each lookup, parses the path,
 * locates it and turns the result back into DOS form, so a test can add files before it resolves a
 * path. Failures are compared by DOS error number.
 */
#include "platform/dos/dos_paths.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_error.h"
#include "platform/dos/testing_dos.h"

namespace qx::platform {
namespace {

using testing::TempDir;

using testing::errorOf;

TEST(DosNames, PaddingAndShortForms) {
  EXPECT_EQ(trimPadding("PBSCR   .INC"), "PBSCR.INC");
  EXPECT_EQ(trimPadding("PBSCR.INC  "), "PBSCR.INC");
  // Only blanks that end a field go: the one between A and B stays, while those before the dot and
  // at the very end are dropped.
  EXPECT_EQ(trimPadding("A B .C D "), "A B.C D");
  EXPECT_EQ(trimPadding(".."), "..");

  // Long names are cut, not refused: "verylongname.basic" keeps 8 and 3 characters. For
  // "archive.tar.gz" the extension starts at the first dot, so "tar.gz" is cut to TAR.
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"prog.bas", "PROG.BAS"}, {"verylongname.basic", "VERYLONG.BAS"}, {"README", "README"},
      {"file.", "FILE"},        {"archive.tar.gz", "ARCHIVE.TAR"},      {"Mixed.Inc", "MIXED.INC"},
  };
  for (const auto& c : cases) EXPECT_EQ(dosName83(c.host), c.dos) << c.host;
}

// Base and extension are compared apart, so "*" without a dot asks for an empty extension and
// misses PROG.BAS. Whatever follows a "*" within its field is ignored, which is why "PR*X.BAS"
// accepts PROG.BAS.
TEST(DosNames, MasksCompareFieldByField) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "PROG.BAS", true},     {"*.*", "README", true},      {"*.BAS", "PROG.BAS", true},
      {"*.bas", "PROG.BAS", true},   {"*.BAS", "PROG.BAK", false}, {"*.BAS", "README", false},
      {"P*.*", "PROG.BAS", true},    {"P*.*", "XPROG.BAS", false}, {"PR?G.BAS", "PROG.BAS", true},
      {"PRO?.BAS", "PRO.BAS", true},  // "?" also matches the padding
      {"*", "README", true},         {"*", "PROG.BAS", false},     {"*.", "README", true},
      {"PROG", "PROG", true},        {"PROG", "PROGRAM", false},   {"*.*", ".", true},
      {"*.*", "..", true},           {"*.BAS", ".", false},        {"PR*X.BAS", "PROG.BAS", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matchesMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

TEST(ParseDosPath, SplitsDrivesAndNamesAndRejectsBadOnes) {
  DosPath p = parseDosPath("w:\\Src/./PBSCR   .INC");
  EXPECT_EQ(p.drive, 'W');
  EXPECT_TRUE(p.rooted);
  EXPECT_FALSE(p.endsWithSeparator);
  EXPECT_EQ(p.names, (std::vector<std::string>{"Src", "PBSCR.INC"}));

  // A bare drive names a directory although no separator was written, and it is not rooted, so it
  // stands for that drive's current directory.
  EXPECT_TRUE(parseDosPath("C:").endsWithSeparator);
  EXPECT_FALSE(parseDosPath("C:").rooted);
  EXPECT_TRUE(parseDosPath("SUB\\..").endsWithSeparator);
  EXPECT_EQ(parseDosPath("*.BAS", true).names.back(), "*.BAS");

  for (const char* bad :
       {"AB:X", "C:\\A:B", "C:\\*\\X", "   ", "X\\ \\Y", "A|B", "A\x01", "...", "::"})
    EXPECT_EQ(errorOf([&] { parseDosPath(bad, true); }), 64) << bad;
  // The same mask passed above with the flag set; without it a wildcard is refused even in the
  // last name.
  EXPECT_EQ(errorOf([&] { parseDosPath("*.BAS"); }), 64);
}

class DriveTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.file("w/Src/Prog.bas", "x");
    tmp.file("w/PBSCR.INC");
    tmp.file("w/verylongname.bas");
    tmp.file("w/file.txt");
    tmp.dir("w/Src/Deep");
    tmp.dir("start");
    options.startDirectory = tmp.at("start");
    // The key is lower case while the tests expect "W:" in the results, so the table has to fold
    // drive letters.
    options.drives['w'] = tmp.at("w");
  }
  // Errors from parsing and locating pass through to the caller, which the failure test relies on.
  std::string resolve(const std::string& path) {
    DriveTable t(options);
    Location loc = t.locate(parseDosPath(path));
    return dosPathOf(loc) + (loc.exists ? (loc.isDirectory ? " dir" : " file") : " new");
  }
  TempDir tmp;
  HostOptions options;
};

TEST_F(DriveTableTest, ResolvesNamesInAnyCaseWithPadding) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"W:\\SRC\\PROG.BAS", "W:\\Src\\Prog.bas file"},
      {"w:/src/prog.bas", "W:\\Src\\Prog.bas file"},
      {"W:\\SRC\\DEEP\\..\\..\\PBSCR   .INC", "W:\\PBSCR.INC file"},
      {"W:\\VERYLONGNAME.BAS", "W:\\verylongname.bas file"},
      {"W:\\VERYLONG.BAS", "W:\\VERYLONG.BAS new"},  // never by its 8.3 form
      {"W:\\verylongname9.bas", "W:\\verylongname9.bas new"},
      {"W:PBSCR.INC", "W:\\PBSCR.INC file"},
      {"W:\\SRC\\", "W:\\Src dir"},
      {"W:\\", "W:\\ dir"},
      {"W:\\Src\\New File.Bas", "W:\\Src\\New File.Bas new"},  // a new file as written
  };
  for (const auto& c : cases) EXPECT_EQ(resolve(c.path), c.want) << c.path;
}

// A missing directory, a file used as a directory and a climb above the root all give 76. "1:X"
// still parses as a drive, so it fails as unmapped with 71 and not as malformed with 64.
TEST_F(DriveTableTest, FailuresAsDosNumbers) {
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"W:\\..", 76},
      {"W:\\SRC\\..\\..\\X", 76},
      {"W:\\NOSUCH\\X.BAS", 76},
      {"W:\\FILE.TXT\\X", 76},
      {"W:\\FILE.TXT\\", 76},
      {"W:\\NOSUCH\\", 76},
      {"Q:\\X", 71},
      {"1:X", 71},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { resolve(c.path); }), c.error) << c.path;
}

// These three names differ only in case, so the test needs a host file system that tells them
// apart.
TEST_F(DriveTableTest, ExactNameWinsOverOtherCases) {
  tmp.file("w/case/A.BAS");
  tmp.file("w/case/a.bas");
  tmp.file("w/case/a.Bas");
  EXPECT_EQ(resolve("W:\\case\\a.bas"), "W:\\case\\a.bas file");
  EXPECT_EQ(resolve("W:\\case\\A.bAS"), "W:\\case\\A.BAS file");  // first in byte order
}

TEST_F(DriveTableTest, DriveCStartsInTheStartDirectory) {
  DriveTable t(options);
  EXPECT_EQ(t.current(), 'C');
  std::string cwd = t.currentDirectory();
  EXPECT_EQ(cwd.substr(0, 3), "C:\\");
  EXPECT_NE(cwd.find("\\start"), std::string::npos) << cwd;
  // Created after the table, so locate must look at the disk when it is called.
  tmp.file("start/Here.txt");
  EXPECT_EQ(dosPathOf(t.locate(parseDosPath("HERE.TXT"))), cwd + "\\Here.txt");
  EXPECT_EQ(dosPathOf(t.locate(parseDosPath("\\"))), "C:\\");

  t.setCurrent('w');
  EXPECT_EQ(t.currentDirectory(), "W:\\");
  EXPECT_EQ(dosPathOf(t.locate(parseDosPath("SRC\\PROG.BAS"))), "W:\\Src\\Prog.bas");
}

// V's root lies inside W's, so w/bin/qxref is below both and the longer root wins. The path wx
// merely begins with the same text as W's root and must fall to C:.
TEST_F(DriveTableTest, HostPathsOnTheDriveWithTheLongestRoot) {
  tmp.dir("w/bin");
  options.drives['V'] = tmp.at("w/bin");
  DriveTable t(options);
  EXPECT_EQ(t.dosPathOfHost(tmp.at("w/tool")), "W:\\tool");
  EXPECT_EQ(t.dosPathOfHost(tmp.at("w/bin/qxref")), "V:\\qxref");
  EXPECT_EQ(t.dosPathOfHost(tmp.at("wx")).substr(0, 3), "C:\\");  // not inside W
}

}  // namespace
}  // namespace qx::platform

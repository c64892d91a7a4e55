/*
 * Drives the whole finder from key scripts against a directory tree in memory, then checks what it
 * leaves behind: the returned path, the screen rows, the searches sent to DOS and the
 * FileselState. The interactive tests build a Rig, change its tree or queue errors if needed, add
 * keys and then run it. A run ends with a result, with the script used up so that the screen can
 * be read in the middle of a question, or with the program's exit. The last test checks the cell
 * formatter alone.
 */
#include "filesel/file_finder.h"

#include <gtest/gtest.h>

#include "control/error_screen.h"
#include "control/run_program.h"
#include "filesel/finder_listing.h"
#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::filesel {
namespace {

using platform::testing::MemoryDos;
using platform::testing::TestHost;

// Gives the entry the same host and DOS name; entries whose two names differ are written out as a
// full Node.
MemoryDos::Node file(std::string name) {
  return {name, name, false};
}
MemoryDos::Node dir(std::string name) {
  return {name, name, true};
}

// Screen rows are compared at their full width of 80, so the expected text needs its trailing
// blanks; anything past 80 would be cut off.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The finder on the test host: keys in the key-script syntax, lines typed and ended by Enter,
// and the real error screen answered like any other question.
struct Rig {
  // Has to stay first: members are initialised in this order, dos refers into host and ctx is
  // built from it.
  TestHost host;
  MemoryDos& dos = host.dosFake;
  session::Session ctx{host};
  FileselState filesel;

  Rig() {
    control::installScreens(ctx, {});
    // The order matters to the key scripts. Six entries list as four cells on row 2 (PROG.BAS,
    // README, SUB, LONG_P~1.BAS) and two on row 3 (TOOLS.OLD, LIBRAR~1).
    dos.addDir("C:", {file("PROG.BAS"),
                      file("README"),
                      dir("SUB"),
                      {"long_program_name.bas", "LONG_P~1.BAS", false},
                      dir("TOOLS.OLD"),
                      {"Library Files", "LIBRAR~1", true}});
    dos.addDir("C:\\SUB", {dir("DEEP"), file("INC.INC")});
    dos.addDir("C:\\SUB\\DEEP", {file("X.BAS")});
    dos.addDir("C:\\TOOLS.OLD", {});
    dos.addDir("C:\\LIBRARY FILES", {file("A.BAS")});
  }

  void script(std::string_view keys) { host.script(keys); }
  std::string run() { return runFileFinder(ctx, filesel); }
  // Runs until the script is used up.
  void runOut() { EXPECT_THROW(run(), platform::InputExhausted); }
  // Runs until the finder ends the program; its exit status.
  int exitStatus() {
    try {
      run();
      ADD_FAILURE() << "the finder should end the program";
    } catch (const session::ProgramExit& e) {
      return e.status;
    }
    // Reached only after the failure recorded above; -1 differs from the status 1 the tests
    // expect.
    return -1;
  }

  std::string row(int r, int page = 0) { return host.console().rowText(page, r); }
  const std::vector<std::string>& prompts() const { return host.prompts; }
  int bells() const { return host.display.bells; }
  // The error numbers of the error screens shown, one for each answer asked there.
  std::vector<int> errorsShown() const {
    // Pictures without this label are passed over. The conversion stops at the first character
    // after the digits, so the rest of the picture does not matter.
    constexpr std::string_view kNumber = "CURRENT ERROR NUMBER = ";
    std::vector<int> numbers;
    for (const std::string& picture : host.pictures)
      if (auto at = picture.find(kNumber); at != std::string::npos)
        numbers.push_back(std::stoi(picture.substr(at + kNumber.size())));
    return numbers;
  }
  // The highlighted cells of the working page, as row and column of each.
  std::vector<std::pair<int, int>> highlighted() {
    // Rows and columns count from 1 but the cells are one flat array from 0: with 80 columns, row
    // 2, column 19 is index 98.
    auto attrAt = [this](int r, int c) {
      return host.console().page(0).cells[(r - 1) * platform::kCols + c - 1].attr;
    };
    // Only the left end of each run of 0x70 cells is recorded, so one highlighted entry gives one
    // position however wide it is.
    std::vector<std::pair<int, int>> at;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (attrAt(r, c) == 0x70 && (c == 1 || attrAt(r, c - 1) != 0x70)) at.emplace_back(r, c);
    return at;
  }
};

// Both keys end the run before DOS is asked for anything, which the empty search list shows. The
// opening screen is still up afterwards and can be checked row by row.
TEST(FileFinderTest, EnterOrAnExtendedKeyAtTheDriveQuestionGivesNoName) {
  for (std::string_view key : {"{Enter}", "{Down}"}) {
    Rig rig;
    rig.script(key);
    EXPECT_EQ(rig.run(), "");
    EXPECT_TRUE(rig.dos.searches.empty());
    EXPECT_EQ(rig.row(1), padded(std::string(26, ' ') + "File Finder Control Program"));
    EXPECT_EQ(rig.row(3).substr(16, 47), "Enter a valid  (Ready and Online) drive letter.");
    EXPECT_EQ(rig.row(15).substr(17, 45), "The 'End' key will back up one path at a time");
    EXPECT_EQ(rig.row(17).substr(26, 27), "File Finder Control Program");
    EXPECT_EQ(rig.row(23), padded(std::string(19, ' ') + "Enter Base Drive Letter  a-z ? "));
  }
}

// The drive letter needs no Enter. The search gets the root with its backslash, while the
// free-space query gets the bare drive; both keep the letter's case as typed.
TEST(FileFinderTest, ListsTheRootFourCellsALineAndConfirmsAFile) {
  Rig rig;
  rig.script("c");
  rig.runOut();
  EXPECT_EQ(rig.dos.searches, std::vector<std::string>{"c:\\"});
  EXPECT_EQ(rig.dos.freeQueries, std::vector<std::string>{"c:"});
  EXPECT_EQ(rig.row(1), padded(""));
  // Four cells of 18 characters fill columns 1 to 72, and the padding supplies the last 8.
  EXPECT_EQ(rig.row(2), padded("PROG    .BAS      README            SUB         <DIR> "
                               "LONG_P~1.BAS      "));
  EXPECT_EQ(rig.row(3), padded("TOOLS   .OLD<DIR> LIBRAR~1    <DIR> "));
  EXPECT_EQ(rig.row(4), padded("")) << "the free-space line is blanked";
  EXPECT_EQ(rig.row(25), padded("c:\\"));
  EXPECT_EQ(rig.highlighted(), (std::vector<std::pair<int, int>>{{2, 1}}));
}

TEST(FileFinderTest, ConfirmTakesOnlyYOrN) {
  Rig rig;
  // The answer "yes" is not taken for "y": the question comes back, which is why the same prompt
  // is recorded twice.
  rig.script("c{Enter}yes{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\PROG.BAS");
  EXPECT_EQ(rig.row(12), padded("C:\\PROG.BAS"));
  EXPECT_EQ(rig.prompts(),
            (std::vector<std::string>{"is this correct ? y/n ? ", "is this correct ? y/n ? "}));
  EXPECT_EQ(rig.filesel.level, 1);
  // The stack keeps the drive letter as typed; the returned path has it in capitals.
  EXPECT_EQ(rig.filesel.pathStack[1], "c:\\PROG.BAS");

  // "n" starts again from the drive question.
  Rig again;
  // The last Enter answers the new drive question, so the second round ends without a name.
  again.script("c{Enter}n{Enter}{Enter}");
  EXPECT_EQ(again.run(), "");
  EXPECT_EQ(again.row(23).substr(19, 31), "Enter Base Drive Letter  a-z ? ");
}

// Keys pressed once the root is listed, and the row and column where the highlight must then
// stand.
struct MoveCase {
  std::string_view keys;
  std::pair<int, int> at;
};

// A move onto a position without a listed entry puts the highlight back at row 2, column 1. Left
// from column 1 goes to column 55 of the same row: on row 2 that is LONG_P~1.BAS, but on row 3
// nothing is there, so the highlight falls back.
TEST(FileFinderTest, HighlightMovesAndFallsBackToTheFirstCell) {
  const std::vector<MoveCase> cases = {
      {"", {2, 1}},
      {"{Down}", {3, 1}},
      {"{Down}{Down}", {2, 1}},  // the blanked free-space line
      {"{Down}{Right}", {3, 19}},
      {"{Down}{Right}{Right}", {2, 1}},  // the empty cell after the last entry
      {"{Right}{Right}{Right}", {2, 55}},
      {"{Right}{Right}{Right}{Right}", {2, 1}},
      {"{Left}", {2, 55}},
      {"{Down}{Left}", {2, 1}},  // column 55 of that row is empty
      {"{Up}", {2, 1}},          // row 1 of a listing that did not scroll
      {"{Down}{Up}", {2, 1}},
      {"x{Home}{Down}", {3, 1}},  // other keys are ignored
  };
  for (const MoveCase& c : cases) {
    Rig rig;
    rig.script("c");
    rig.script(c.keys);
    rig.runOut();
    EXPECT_EQ(rig.highlighted(), (std::vector<std::pair<int, int>>{c.at})) << "after " << c.keys;
  }
}

// Climbing searches the parent again, so the root and SUB each appear three times. Enter on either
// dot entry climbs one level, just as End does. The final End, pressed at the root, makes no
// search and asks for a drive again.
TEST(FileFinderTest, DescendsAndClimbsBack) {
  Rig rig;
  // SUB, then "." back up, then SUB, DEEP, ".." up, End up, End up to the drive question.
  rig.script(
      "c{Right}{Right}{Enter}{Enter}{Right}{Right}{Enter}{Right}{Right}"
      "{Enter}{Right}{Enter}{End}{End}");
  rig.runOut();
  EXPECT_EQ(rig.dos.searches, (std::vector<std::string>{"c:\\", "c:\\SUB\\", "c:\\", "c:\\SUB\\",
                                                        "c:\\SUB\\DEEP\\", "c:\\SUB\\", "c:\\"}));
  EXPECT_EQ(rig.row(23).substr(19, 31), "Enter Base Drive Letter  a-z ? ");
  EXPECT_EQ(rig.filesel.level, 0);
  EXPECT_EQ(rig.filesel.pathStack[0], "");  // emptied for the new start
}

// The two dot entries look alike and take the first two cells. The first real entry therefore
// stands at column 37, which is why scripts press Right twice after entering a subdirectory.
TEST(FileFinderTest, SubdirectoryListingStartsWithDotEntries) {
  Rig rig;
  rig.script("c{Right}{Right}{Enter}");
  rig.runOut();
  EXPECT_EQ(rig.row(2),
            padded("        .   <DIR>         .   <DIR> DEEP        <DIR> INC     .INC      "));
  EXPECT_EQ(rig.row(25), padded("c:\\SUB\\"));
  EXPECT_EQ(rig.filesel.pathStack[1], "c:\\SUB\\");
}

// The cells show the short DOS name, but the path is built from the host name: choosing
// LONG_P~1.BAS returns C:\LONG_PROGRAM_NAME.BAS.
TEST(FileFinderTest, LongHostNamesAreWhatIsChosen) {
  Rig rig;
  rig.script("c{Left}{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\LONG_PROGRAM_NAME.BAS");

  Rig dirRig;
  // Down and Right reach LIBRAR~1 at row 3, column 19; inside it, two more Rights pass the dot
  // entries and reach A.BAS.
  dirRig.script("c{Down}{Right}{Enter}{Right}{Right}{Enter}y{Enter}");
  EXPECT_EQ(dirRig.run(), "C:\\LIBRARY FILES\\A.BAS");
  // The directory's name is already in capitals when it is searched, while the drive letter is
  // still as typed.
  EXPECT_EQ(dirRig.dos.searches[1], "c:\\LIBRARY FILES\\");

  // Bytes of a UTF-8 host name are left as they are: only ASCII letters are raised.
  Rig utf8;
  // Takes the place of the root set up by the Rig, so this file is the first cell and Enter
  // selects it at once.
  utf8.dos.addDir("C:", {{"b\xc3\xa4r.bas", "B~1.BAS", false}});
  utf8.script("c{Enter}y{Enter}");
  EXPECT_EQ(utf8.run(), "C:\\B\xc3\xa4R.BAS");
}

TEST(FileFinderTest, MaskNarrowsTheListingUntilADirectoryIsEntered) {
  Rig rig;
  // The "n" rejects *.BAS and asks for a mask again. S* then leaves SUB alone, as no other DOS
  // name in the root begins with S.
  rig.script("c{Insert}*.BAS{Enter}n{Enter}S*{Enter}y{Enter}");
  rig.runOut();
  EXPECT_EQ(rig.row(2), padded("SUB         <DIR> "));
  EXPECT_EQ(rig.row(25), padded("c:\\S*"));

  Rig entered;
  entered.script("c{Insert}S*{Enter}y{Enter}{Enter}");
  entered.runOut();
  // Entering SUB replaces the mask with the directory's path, so the third search asks for all of
  // SUB and not for SUB\S*.
  EXPECT_EQ(entered.dos.searches, (std::vector<std::string>{"c:\\", "c:\\S*", "c:\\SUB\\"}));
  EXPECT_EQ(entered.filesel.searchPath, "c:\\SUB\\");
}

TEST(FileFinderTest, MaskScreenShowsTheOldAndNewSearchPath) {
  Rig rig;
  // PROG.BAS and LONG_P~1.BAS are the only matches, so a single Right reaches the second.
  rig.script("c{Insert}*.BAS{Enter}y{Enter}{Right}{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\LONG_PROGRAM_NAME.BAS");
  EXPECT_EQ(rig.dos.searches.back(), "c:\\*.BAS");

  Rig shown;
  // Stops at the unanswered confirmation, while the mask screen is still up to be read.
  shown.script("c{Insert}*.BAS{Enter}");
  shown.runOut();
  EXPECT_EQ(shown.row(10), padded("current search path is  c:\\"));
  EXPECT_EQ(shown.row(12), padded("enter a DOS path or file.ext mask"));
  EXPECT_EQ(shown.row(13), padded("a 'cr' is no search mask  ? *.BAS"));
  EXPECT_EQ(shown.row(15), padded(" new search path is  c:\\*.BAS"));
  EXPECT_EQ(shown.prompts().back(), "is this ok ? y/n  ? ");
}

// Error 53 leads back to the mask question, not to the drive question. A bare Enter there,
// confirmed with "y", drops the failed mask, and the third search is the plain root again.
TEST(FileFinderTest, MaskMatchingNothingReturnsToTheMaskQuestion) {
  Rig rig;
  rig.script("c{Insert}*.XYZ{Enter}y{Enter}");
  rig.script("{Enter}");  // the error screen: re-enter
  rig.runOut();
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{53});
  EXPECT_EQ(rig.prompts().back(), "a 'cr' is no search mask  ? ");

  Rig shown;
  shown.script("c{Insert}*.XYZ{Enter}y{Enter}");
  shown.script("{Enter}");  // the error screen: re-enter
  shown.script("{Enter}");  // a fresh mask question...
  shown.script("y{Enter}");
  shown.runOut();  // ...and the full listing again
  EXPECT_EQ(shown.dos.searches, (std::vector<std::string>{"c:\\", "c:\\*.XYZ", "c:\\"}));
}

TEST(FileFinderTest, RecoveryMessagesStandAtRowFive) {
  Rig rig;
  rig.script("c{Insert}*.XYZ{Enter}y{Enter}");
  rig.script("q{Enter}");  // the error screen: quit
  // Quitting leaves the page as it stands, so the recovery text can still be read after the
  // exception.
  EXPECT_THROW(rig.run(), session::ProgramExit);
  EXPECT_EQ(rig.row(5), padded("c:\\*.XYZ  mask not valid   no files found "));
  EXPECT_EQ(rig.row(7), padded(" enter 'cr' to renter a new  mask  "));
  EXPECT_EQ(rig.row(8), padded(" program Problem "));
}

// Unlike a mask without matches, errors 71 and 76 lead back to the drive question. The second
// Enter is answered there and ends the run with no name.
TEST(FileFinderTest, BadDriveOrPathStartsAgainOrEndsTheProgram) {
  // A digit is taken as a drive letter; the listing fails with 71.
  Rig rig;
  rig.script("1");
  rig.script("{Enter}");  // the error screen: retry, which for a bad path starts again
  rig.script("{Enter}");
  EXPECT_EQ(rig.run(), "");
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{71});
  EXPECT_EQ(rig.dos.searches, std::vector<std::string>{"1:\\"});
  EXPECT_EQ(rig.row(23).substr(19, 31), "Enter Base Drive Letter  a-z ? ");

  // A missing directory typed as a mask (76) starts again too.
  Rig missing;
  missing.script("c{Insert}NOPE\\{Enter}y{Enter}");
  missing.script("{Enter}");  // the error screen: re-enter
  missing.script("{Enter}");
  EXPECT_EQ(missing.run(), "");
  EXPECT_EQ(missing.errorsShown(), std::vector<int>{76});

  Rig stop;
  stop.script("1");
  stop.script("q{Enter}");  // the error screen: quit
  EXPECT_EQ(stop.exitStatus(), 1);
  EXPECT_EQ(stop.row(5), padded("1:\\  not a valid disk or path or both "));
  EXPECT_EQ(stop.row(7), padded(" enter 'cr' to enter a correct drive or path "));
  EXPECT_EQ(stop.row(8), padded(" program Problem "));
}

TEST(FileFinderTest, AnErrorThatCannotBeRetriedEndsTheProgram) {
  // An error outside the disk and path classes leaves the listing page without a message.
  Rig rig;
  // The error is keyed in capitals, although the finder searches for the root of "c:".
  rig.dos.searchErrors["C:\\"] = {5};
  rig.script("c");
  rig.script("{Enter}");  // the error screen: the program is stopping
  EXPECT_EQ(rig.exitStatus(), 1);
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{5});
  EXPECT_EQ(rig.row(1), padded(" program Problem "));
  EXPECT_EQ(rig.row(5), padded(""));
  EXPECT_EQ(rig.row(7), padded(""));
}

TEST(FileFinderTest, OtherErrorsListAgainOnACleanScreen) {
  Rig rig;
  // One error is queued, so the first search fails and the repeat succeeds. The two equal searches
  // show that the finder kept the path and did not ask for the drive again.
  rig.dos.searchErrors["C:\\"] = {57};
  rig.script("c");
  rig.script("{Enter}");  // the error screen: retry
  rig.script("{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\PROG.BAS");
  EXPECT_EQ(rig.errorsShown(), std::vector<int>{57});
  EXPECT_EQ(rig.dos.searches, (std::vector<std::string>{"c:\\", "c:\\"}));
}

// Zero-fills to three digits, so 7 gives F007.BAS. The number must be 0 to 999: with four digits
// the unsigned 3 - n.size() would wrap round.
std::string numbered(int i) {
  std::string n = std::to_string(i);
  return "F" + std::string(3 - n.size(), '0') + n + ".BAS";
}

// Replaces the Rig's whole root, so it has to be called before the run.
void fillRoot(Rig& rig, int count) {
  std::vector<MemoryDos::Node> nodes;
  for (int i = 0; i < count; ++i) nodes.push_back(file(numbered(i)));
  rig.dos.addDir("C:", nodes);
}

// The 25 lines start on row 2 and scroll up by three lines of cells, which takes F000 to F011 off
// the screen. F012 then heads row 1 and F099 ends row 22. The Enter after the drive letter answers
// the help page's prompt.
TEST(FileFinderTest, ScrolledListingShowsTheMaskHelpAndKeepsCellsInStep) {
  for (bool mono : {false, true}) {
    Rig rig;
    rig.ctx.monochromeDisplay = mono;
    fillRoot(rig, 100);  // 25 lines of cells: the first entries scroll away
    rig.script("c{Enter}");
    rig.runOut();
    // On a monochrome display the help is written over the listing on page 0, so the directory has
    // to be searched and listed again. Otherwise it goes to page 1 and the listing on page 0
    // survives.
    const int helpPage = mono ? 0 : 1;
    EXPECT_EQ(rig.prompts().front(), " ");
    EXPECT_EQ(rig.dos.searches.size(), mono ? 2u : 1u) << "mono lists again over the help";
    if (!mono) {
      EXPECT_EQ(rig.row(5, helpPage).substr(26, 27), "File Finder Control Program");
      EXPECT_EQ(rig.row(8, helpPage).substr(9, 61),
                "Directory too large  for  screen!  Use  insert  key (while in");
      EXPECT_EQ(rig.row(11, helpPage).substr(9, 15), "current screen)");
      EXPECT_EQ(rig.row(15, helpPage).substr(25, 30), "To Continue press the 'CR' key");
      EXPECT_EQ(rig.row(17, helpPage).substr(26, 27), "File Finder Control Program");
    }
    EXPECT_EQ(rig.host.console().visiblePage(), 0);
    EXPECT_EQ(rig.host.console().activePage(), 0);
    EXPECT_EQ(rig.row(1).substr(0, 12), "F012    .BAS");
    EXPECT_EQ(rig.row(22).substr(54, 12), "F099    .BAS");
    EXPECT_EQ(rig.row(23), padded(""));
    EXPECT_EQ(rig.row(25), padded("c:\\"));

    Rig pick;
    pick.ctx.monochromeDisplay = mono;
    fillRoot(pick, 100);
    // After scrolling, row 1 holds entries too, so Up from row 2 reaches F012 and Right then
    // reaches F013. In a listing that did not scroll, the same Up falls back to the first cell.
    pick.script("c{Enter}{Up}{Right}{Enter}y{Enter}");
    EXPECT_EQ(pick.run(), "C:\\F013.BAS");
  }
}

// Row 1 stays empty when nothing scrolls, so Up falls back to F000. The single prompt is the file
// confirmation, which shows that the help page never asked for its Enter.
TEST(FileFinderTest, ListingThatFitsShowsNoHelp) {
  Rig rig;
  fillRoot(rig, 84);  // 21 lines: the free-space line ends on row 23
  rig.script("c{Up}{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\F000.BAS");
  EXPECT_EQ(rig.prompts().size(), 1u);
}

TEST(FileFinderTest, TenthLevelIsTheDeepest) {
  Rig rig;
  auto level = [](int n) {
    std::string name = "D";
    name += std::to_string(n);
    return name;
  };
  std::string key = "C:";
  rig.dos.addDir(key, {dir("D1")});
  // Each directory holds the next one, and D10 also holds F.BAS as its second entry.
  for (int i = 1; i <= 11; ++i) {
    key += '\\';
    key += level(i);
    std::vector<MemoryDos::Node> nodes = {dir(level(i + 1))};
    if (i == 10) nodes.push_back(file("F.BAS"));
    rig.dos.addDir(key, nodes);
  }
  rig.script("c{Enter}");
  for (int i = 1; i < 10; ++i) rig.script("{Right}{Right}{Enter}");
  // The refused directory rings the bell, makes no search and leaves the highlight where it was,
  // so one Right moves on to F.BAS.
  rig.script("{Right}{Right}{Enter}");  // D11: no slot left
  rig.script("{Right}{Enter}y{Enter}");
  EXPECT_EQ(rig.run(), "C:\\D1\\D2\\D3\\D4\\D5\\D6\\D7\\D8\\D9\\D10\\F.BAS");
  EXPECT_EQ(rig.bells(), 1);
  // One search for the root and one for each of D1 to D10.
  EXPECT_EQ(rig.dos.searches.size(), 11u);
  EXPECT_EQ(rig.filesel.level, 10);
}

// The second Down lands on the free-space row. A digit left there could pass for an entry, so the
// highlight must fall back to the first cell.
TEST(FileFinderTest, LongFreeSpaceFigureIsBlankedWhole) {
  Rig rig;
  rig.dos.freeBytes = 123456789012ull;
  rig.script("c{Down}{Down}");
  rig.runOut();
  EXPECT_EQ(rig.row(4), padded(""));
  EXPECT_EQ(rig.highlighted(), (std::vector<std::pair<int, int>>{{2, 1}}));
}

// The text comes from the DOS name alone: the last case ignores the host name "x" and cuts
// TOOLONGNAME.HTML to eight and three characters.
TEST(FileFinderCellTest, LaysOutNameExtensionAndDirectoryMark) {
  struct Case {
    platform::DirEntry entry;
    const char* cell;
  };
  const Case cases[] = {
      {{"PROG.BAS", "PROG.BAS", false}, "PROG    .BAS      "},
      {{"README", "README", false}, "README            "},
      {{"SUB", "SUB", true}, "SUB         <DIR> "},
      {{"a.b", "a.b", true}, "A       .B  <DIR> "},
      {{".", ".", true}, "        .   <DIR> "},
      {{"..", "..", true}, "        .   <DIR> "},
      {{"x", "TOOLONGNAME.HTML", false}, "TOOLONGN.HTM      "},
  };
  for (const Case& c : cases) EXPECT_EQ(cellText(c.entry), c.cell) << c.entry.dosName;
}

}  // namespace
}  // namespace qx::filesel

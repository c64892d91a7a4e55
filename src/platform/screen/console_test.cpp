/*
 * Drives a Console over a FakeDisplay and reads back rows, attributes, cursor and search answers.
 * The plain tests print, move and clear, then compare the page with what BASIC's PRINT rules give.
 * The tests of deferred rows run the same steps on a second console that is flushed early, and
 * require both to agree. Order matters there: reading the cursor or a page's text brings pending
 * rows out, while a search answers without drawing them.
 */
#include "platform/screen/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/testing_display.h"

namespace qx::platform {
namespace {

using testing::FakeDisplay;

// An all-blank row gives npos from the search; npos + 1 wraps to 0, so the erase empties the
// string.
std::string trimmedRow(const Console& c, int page, int row) {
  std::string s = c.rowText(page, row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The console keeps a reference to the display, so the display must be declared first: it is then
// built before the console and destroyed after it.
struct ConsoleTest : ::testing::Test {
  FakeDisplay display;
  Console con{display};
};

TEST_F(ConsoleTest, EightyCharactersAndALineEndGiveOneRow) {
  // Filling column 80 only marks a wrap as pending. The line end uses that up, so the cursor
  // reaches row 2, not row 3.
  con.print(std::string(80, 'x'));
  EXPECT_EQ(con.cursorRow(), 1);
  con.newline();
  EXPECT_EQ(con.cursorRow(), 2);
  EXPECT_EQ(con.cursorCol(), 1);

  // The 81st character carries out the pending wrap: it lands in row 3, column 1, and leaves the
  // cursor at column 2.
  con.print(std::string(81, 'y'));
  EXPECT_EQ(trimmedRow(con, 0, 2), std::string(80, 'y'));
  EXPECT_EQ(trimmedRow(con, 0, 3), "y");
  EXPECT_EQ(con.cursorRow(), 3);
  EXPECT_EQ(con.cursorCol(), 2);

  // locate cancels a pending wrap
  con.locate(5, 1);
  // If the wrap from row 5 survived the locate, "a" would land on row 7.
  con.print(std::string(80, 'z'));
  con.locate(6, 1);
  con.print("a");
  EXPECT_EQ(trimmedRow(con, 0, 6), "a");
}

TEST_F(ConsoleTest, LineEndOnRow24Or25ScrollsRowsOneTo24) {
  // Printing on row 25 without a line end scrolls nothing, so all 25 labels stay in place.
  for (int r = 1; r <= 25; ++r) {
    con.locate(r, 1);
    con.print("row" + std::to_string(r));
  }
  con.locate(24, 1);
  con.newline();
  EXPECT_EQ(trimmedRow(con, 0, 1), "row2");
  EXPECT_EQ(trimmedRow(con, 0, 23), "row24");
  EXPECT_EQ(trimmedRow(con, 0, 24), "");
  EXPECT_EQ(trimmedRow(con, 0, 25), "row25");
  EXPECT_EQ(con.cursorRow(), 24);

  con.locate(25, 1);
  // The trailing blank covers the 5 of "row25". Row 25 is outside the scrolled area and keeps its
  // text, while the cursor goes up to row 24.
  con.printLine("last ");
  EXPECT_EQ(trimmedRow(con, 0, 1), "row3");
  EXPECT_EQ(trimmedRow(con, 0, 25), "last");
  EXPECT_EQ(con.cursorRow(), 24);
  EXPECT_EQ(con.cursorCol(), 1);

  // a full row 24 wraps into a scroll only when more follows
  con.locate(24, 1);
  // Row 23 is still empty after 80 characters, which shows that no scroll has happened yet; the
  // "v" triggers it.
  con.print(std::string(80, 'w'));
  EXPECT_EQ(trimmedRow(con, 0, 23), "");
  con.print("v");
  EXPECT_EQ(trimmedRow(con, 0, 23), std::string(80, 'w'));
  EXPECT_EQ(trimmedRow(con, 0, 24), "v");
}

TEST_F(ConsoleTest, PrintZonesAreFourteenColumnsAndOverwrite) {
  con.print(std::string(78, '#'));
  con.locate(1, 1);
  con.print("A");
  // The comma writes blanks up to the next zone instead of just moving: columns 2-14, then 15-28,
  // lose their '#', and those from column 29 on stay.
  con.nextZone();
  EXPECT_EQ(con.cursorCol(), 15);
  con.nextZone();
  EXPECT_EQ(con.cursorCol(), 29);
  EXPECT_EQ(con.rowText(0, 1).substr(0, 30), "A" + std::string(27, ' ') + "##");
  // Zones start at 1, 15, 29, 43, 57 and 71. The next would start at 85, past column 80, so the
  // comma ends the line.
  con.locate(1, 71);
  con.nextZone();
  EXPECT_EQ(con.cursorRow(), 2);
  EXPECT_EQ(con.cursorCol(), 1);

  // The numbers take 3, 5 and 4 columns with sign position and trailing blank, so the cursor ends
  // at 13. The zero before the point is dropped.
  con.printNumber(5);
  con.printNumber(-2.5);
  con.printNumber(0.5);
  EXPECT_EQ(trimmedRow(con, 0, 2), " 5 -2.5  .5");
  EXPECT_EQ(con.cursorCol(), 13);

  // TAB goes to the next 8-column stop; other control codes are glyphs
  con.locate(3, 1);
  // From column 1 the TAB reaches column 9; its 8 blanks and the 3 in the text make 11.
  con.printLine("\t   Program Is DONE ");
  EXPECT_EQ(trimmedRow(con, 0, 3), std::string(11, ' ') + "Program Is DONE");
  con.print("ab\tc\x07\x0d");
  EXPECT_EQ(trimmedRow(con, 0, 4), "ab      c\x07\x0d");
}

TEST_F(ConsoleTest, PagesKeepTheirOwnCellsAndCursors) {
  con.printLine("zero");
  con.setPages(1, 0);
  con.cls();
  con.locate(10, 5);
  con.print("one");
  EXPECT_EQ(con.charAt(10, 5), 'o');
  EXPECT_EQ(con.cursorRow(), 10);
  EXPECT_TRUE(con.visibleContains("zero"));
  EXPECT_FALSE(con.visibleContains("one"));
  con.setVisiblePage(1);
  EXPECT_TRUE(con.visibleContains("one"));
  con.setPages(0, 0);
  // The locate to row 10 was on page 1; page 0 still has the cursor its own line end left on row
  // 2.
  EXPECT_EQ(con.cursorRow(), 2);
  EXPECT_EQ(con.charAt(1, 1), 'z');
  EXPECT_EQ(trimmedRow(con, 1, 10), "    one");
}

TEST_F(ConsoleTest, ColoursAndClearing) {
  // The attribute is background * 16 + foreground: 1 * 16 + 14 = 0x1E.
  con.color(14, 1);
  con.cls();
  EXPECT_EQ(con.attrAt(25, 80), 0x1E);
  con.color(-1, 4);
  con.print("r");
  EXPECT_EQ(con.attrAt(1, 1), 0x4E);
  con.color(7, -1);
  con.print("s");
  EXPECT_EQ(con.attrAt(1, 2), 0x47);
  // 23 is colour 7 plus 16; the blink goes to bit 7, giving 0x87.
  con.color(23, 0);  // 16-31 blink
  con.print("t");
  EXPECT_EQ(con.attrAt(1, 3), 0x87);
  con.locate(0, 40);
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorCol(), 40);
}

// Deferring the progress rows must leave exactly what writing them at once would.
TEST_F(ConsoleTest, DeferredRowsEqualImmediateWrites) {
  FakeDisplay otherDisplay;
  Console eager{otherDisplay};
  auto step = [&](auto&& action) {
    action(con);
    action(eager);
    // Flushing after each step makes this console write every deferred row at once, as the
    // reference for the other.
    eager.flushDeferred();
  };
  step([](Console& c) { c.printLine("top"); });
  for (long n = 1; n <= 120; ++n) {
    step([n](Console& c) { c.deferLineProgress(n); });
    step([](Console& c) { c.deferConstantWorkingRow("Working 3"); });
    step([](Console& c) { c.deferConstantWorkingRow("Working "); });
  }
  // The line row is deferred last, so it decides the cursor: row 21, below row 20.
  step([](Console& c) { c.deferLineProgress(121); });
  EXPECT_EQ(con.cursorRow(), eager.cursorRow());
  EXPECT_EQ(con.pageText(0), eager.pageText(0));
  EXPECT_EQ(trimmedRow(con, 0, 7), "Working        60864         385024        15360");
  EXPECT_EQ(con.rowText(0, 20).substr(0, 24), " TESTING LINE #  121    ");
  EXPECT_EQ(con.cursorRow(), 21);

  // The print forces the pending row 7 out first; its line end puts "after" at the start of row 8.
  step([](Console& c) { c.deferConstantWorkingRow("Working 4"); });
  step([](Console& c) { c.print("after"); });
  EXPECT_EQ(con.pageText(0), eager.pageText(0));
  EXPECT_EQ(trimmedRow(con, 0, 8), "after");
  // The figures are read only when a row is really written.
  EXPECT_LT(display.figureReads, 5);
}

// The output engine moves the cursor to row 22 between progress rows; a move must not force
// the rows out, yet the cursor, the rows and the text after them must be as if it had.
TEST_F(ConsoleTest, LocateBetweenDeferredRowsActsAsAfterThem) {
  FakeDisplay otherDisplay;
  Console eager{otherDisplay};
  auto step = [&](auto&& action) {
    action(con);
    action(eager);
    eager.flushDeferred();
  };
  step([](Console& c) { c.locate(3, 30); });
  for (long n = 1; n <= 50; ++n) {
    step([n](Console& c) { c.deferLineProgress(n); });
    step([](Console& c) { c.locate(22, 0); });
    step([](Console& c) { c.deferConstantWorkingRow("Working 4"); });
    step([](Console& c) { c.locate(22, 0); });
    // A zero keeps what an earlier pending locate set, so (22, 0) followed by (0, 9) ends as row
    // 22, column 9.
    step([](Console& c) { c.locate(0, 9); });
  }
  EXPECT_EQ(con.cursorRow(), eager.cursorRow());
  EXPECT_EQ(con.cursorCol(), eager.cursorCol());
  EXPECT_EQ(con.cursorRow(), 22);
  EXPECT_EQ(con.cursorCol(), 9);

  step([](Console& c) { c.deferLineProgress(51); });
  step([](Console& c) { c.locate(22, 0); });
  step([](Console& c) { c.deferConstantWorkingRow("Working "); });  // moves the cursor again
  step([](Console& c) { c.print("x"); });
  EXPECT_EQ(con.pageText(0), eager.pageText(0));
  EXPECT_EQ(trimmedRow(con, 0, 8), "x");
  EXPECT_EQ(con.rowText(0, 20).substr(0, 23), " TESTING LINE #  51    ");
  EXPECT_LT(display.figureReads, 5);
}

TEST_F(ConsoleTest, RefreshShowsOnlyChangesUnlessForced) {
  con.refresh(false);
  // Taken after a first refresh, so the baseline doesn't depend on whether an untouched console
  // counts as changed.
  int shown = display.shows;
  con.refresh(false);
  EXPECT_EQ(display.shows, shown);
  con.print("x");
  display.allowRedraw = false;
  con.refresh(false);
  EXPECT_EQ(display.shows, shown);
  con.refresh(true);
  EXPECT_EQ(display.shows, shown + 1);
  display.allowRedraw = true;
  // A row that is only pending must still count as a change for an unforced refresh.
  con.deferLineProgress(3);
  con.refresh(false);
  EXPECT_EQ(display.shows, shown + 2);
  EXPECT_TRUE(con.visibleContains("TESTING LINE #  3 "));
}

// A wait's search sees the pending progress rows as drawn, though it does not draw them: the
// same answers as on a twin console whose rows were drawn first, over rows that held more.
TEST(ConsoleSearch, PendingRowsAreFoundAsTheyWouldBeDrawn) {
  struct State {
    const char* what;
    bool working, progress, otherPage;
    long count;
  } states[] = {
      {"line row", false, true, false, 4711},
      {"working row", true, false, false, 0},
      {"both", true, true, false, 200000},
      {"both, drawn on a page not shown", true, true, true, 12},
  };
  // Some texts must survive and others vanish: "tail kept" starts at column 61, beyond the last
  // figure, while the line row overwrites "OLD ROW TWENTY".
  const char* texts[] = {"TESTING LINE #  4711    ", "TESTING LINE #  200000 ", " 4711",
                         "Working 3",  "Working 3      60864", "385024        15360",
                         "tail kept",  "OLD ROW TWENTY", "ROW EIGHT", "Working 4", "    x"};
  for (const State& st : states) {
    FakeDisplay d1, d2;
    Console lazy{d1}, drawn{d2};
    for (Console* c : {&lazy, &drawn}) {
      c->locate(7, 1);
      c->print(std::string(60, '.') + "tail kept");
      c->locate(8, 1);
      c->print("ROW EIGHT");
      c->locate(20, 1);
      c->print("OLD ROW TWENTY");
      // The pending rows then belong to page 1, so a search of visible page 0 must not find them.
      if (st.otherPage) c->setPages(1, 0);
      if (st.working) c->deferConstantWorkingRow("Working 3");
      if (st.progress) c->deferLineProgress(st.count);
    }
    drawn.flushDeferred();
    for (const char* t : texts) {
      EXPECT_EQ(lazy.visibleContains(t), drawn.visibleContains(t)) << st.what << ": " << t;
    }
    // The rows still come out when something else touches the screen, and the search keeps up.
    lazy.print("    x");
    drawn.print("    x");
    // The same texts again, so an answer remembered from before the print would show up as a
    // difference. With only the working row pending, "ROW EIGHT" becomes "    xIGHT".
    for (const char* t : texts)
      EXPECT_EQ(lazy.visibleContains(t), drawn.visibleContains(t)) << st.what << ", later: " << t;
    EXPECT_EQ(lazy.pageText(0), drawn.pageText(0)) << st.what;
  }
}

TEST_F(ConsoleTest, SearchSeesEveryChangeAfterTheLastSearch) {
  EXPECT_FALSE(con.visibleContains("late"));
  con.locate(25, 70);
  con.print("late");
  EXPECT_TRUE(con.visibleContains("late"));
  con.newline();  // scrolls rows 1-24 only: row 25 is overwritten by nothing
  con.cls();
  EXPECT_FALSE(con.visibleContains("late"));
  con.print("late");
  const Console::Picture before = con.picture();
  con.cls();
  EXPECT_FALSE(con.visibleContains("late"));
  con.restore(before);
  EXPECT_TRUE(con.visibleContains("late"));
  // No cell changes here; switching the visible page alone must make the earlier answer invalid.
  con.setPages(2, 2);
  EXPECT_FALSE(con.visibleContains("late"));
  con.setVisiblePage(0);
  EXPECT_TRUE(con.visibleContains("late"));
}

}  // namespace
}  // namespace qx::platform

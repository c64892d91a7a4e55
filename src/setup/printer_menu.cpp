/*
 * Lets the user pick one of the table's printers and confirm it, storing the device in the
 * settings. A key that is no item redraws the menu, a stray key at the question repeats the
 * question alone, and No goes back to the menu. The menu is composed on the drawing page in its
 * own colour, and leaving gives back page 0 and sets colour 7.
 */
#include "setup/printer_menu.h"

#include <string>

#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "setup/dialog.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

constexpr int kHiddenPage = 2;
// (24 - (2 * items + 5)) / 2, cut down, + 3
constexpr int kFirstItemRow = (24 - (2 * static_cast<int>(printerTable.size()) + 5)) / 2 + 3;

void drawMenu(session::Session& session) {
  auto& con = session.host.console();
  beginDrawing(session, session.monochromeDisplay, kHiddenPage);
  session::flushKeyboard(session);
  con.color(15, 0);
  con.cls();
  // With three items the first row is (24 - 11) / 2, cut to 6, plus 3 = 9; the others follow on 11
  // and 13.
  int row = kFirstItemRow;
  for (std::size_t n = 1; n <= printerTable.size(); ++n, row += 2) {
    con.locate(row, 20);
    std::string item = " ";
    item += text::printedNumber(static_cast<double>(n));
    con.printLine(item + ": " + std::string(printerTable[n - 1].label));
    con.newline();
  }
  session::promptLine(session, 22, 0);
  con.setVisiblePage(drawingPage(session.monochromeDisplay, kHiddenPage));
  session::promptLine(session, 22, 0);
  con.print(" WHICH PRINTER ?    ENTER CHOICE ");
}

// A valid item number, once one is typed; the menu is drawn anew after any other key.
int readChoice(session::Session& session) {
  for (;;) {
    drawMenu(session);
    int n = keyNumber(session::promptKey(session));
    // The number is echoed in place of the key, so a letter or Enter shows as 0.
    session.host.console().printLine(text::printedNumber(n));
    if (n >= 1 && n <= static_cast<int>(printerTable.size())) return n;
  }
}

enum class Answer { yes, no };

Answer confirm(session::Session& session, const std::string& printerDevice) {
  auto& con = session.host.console();
  for (;;) {
    session::promptLine(session, 22, 0);
    con.print(printerDevice + "  selected    Is this the correct printer ? Y('cr')/N  ");
    // Upper case first, so one comparison serves both y and Y.
    platform::Key key = text::toUpper(session::promptKey(session));
    con.printLine(key);
    if (key == "N") return Answer::no;
    if (key == "Y" || session::isEnter(key)) return Answer::yes;
  }
}

}  // namespace

void choosePrinter(session::Session& session, SetupState& settings) {
  do {
    int n = readChoice(session);
    // Stored at once: a rejected choice stays until another is made.
    settings.printerDevice = std::string(printerTable[n - 1].device);
    session::flushKeyboard(session);
  } while (confirm(session, settings.printerDevice) == Answer::no);
  auto& con = session.host.console();
  endDrawing(session);
  // Replaces the colour 15 that drawMenu set.
  con.color(7, 0);
}

}  // namespace qx::setup

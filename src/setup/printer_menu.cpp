#include "setup/printer_menu.h"

#include <string>

#include "control/pause.h"
#include "control/run_context.h"
#include "setup/dialog.h"
#include "setup/prompt.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

constexpr int kHiddenPage = 2;
// (24 - (2 * items + 5)) / 2, cut down, + 3
constexpr int kFirstItemRow = (24 - (2 * static_cast<int>(printerTable.size()) + 5)) / 2 + 3;

void drawMenu(RunContext& ctx) {
  auto& con = ctx.host.console();
  beginDrawing(ctx, ctx.control.monochromeDisplay, kHiddenPage);
  flushKeyboard(ctx);
  con.color(15, 0);
  con.cls();
  int row = kFirstItemRow;
  for (std::size_t n = 1; n <= printerTable.size(); ++n, row += 2) {
    con.locate(row, 20);
    std::string item = " ";
    item += text::printedNumber(static_cast<double>(n));
    con.printLine(item + ": " + std::string(printerTable[n - 1].label));
    con.newline();
  }
  promptLine(ctx, 22, 0);
  con.setVisiblePage(drawingPage(ctx.control.monochromeDisplay, kHiddenPage));
  promptLine(ctx, 22, 0);
  con.print(" WHICH PRINTER ?    ENTER CHOICE ");
}

// A valid item number, once one is typed; the menu is drawn anew after any other key.
int readChoice(RunContext& ctx) {
  for (;;) {
    drawMenu(ctx);
    int n = keyNumber(control::promptKey(ctx));
    ctx.host.console().printLine(text::printedNumber(n));
    if (n >= 1 && n <= static_cast<int>(printerTable.size())) return n;
  }
}

enum class Answer { yes, no };

Answer confirm(RunContext& ctx) {
  auto& con = ctx.host.console();
  for (;;) {
    promptLine(ctx, 22, 0);
    con.print(ctx.setup.printerDevice + "  selected    Is this the correct printer ? Y('cr')/N  ");
    platform::Key key = text::toUpper(control::promptKey(ctx));
    con.printLine(key);
    if (key == "N") return Answer::no;
    if (key == "Y" || isEnter(key)) return Answer::yes;
  }
}

}  // namespace

void choosePrinter(RunContext& ctx) {
  do {
    int n = readChoice(ctx);
    // Stored at once: a rejected choice stays until another is made.
    ctx.setup.printerDevice = std::string(printerTable[n - 1].device);
    flushKeyboard(ctx);
  } while (confirm(ctx) == Answer::no);
  auto& con = ctx.host.console();
  endDrawing(ctx);
  con.color(7, 0);
}

}  // namespace qx::setup

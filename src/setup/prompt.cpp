/*
 * Serves one prompt row in ways chosen by a mode number, and empties the keyboard buffer. The row
 * travels by reference down to clearRow, so a corrected row number reaches the caller too.
 */
#include "setup/prompt.h"

#include <string>

#include "control/run_context.h"
#include "setup/dialog.h"

namespace qx::setup {

namespace {

void clearRow(RunContext& ctx, int& row) {
  if (row < 1 || row > 23) row = 22;
  auto& con = ctx.host.console();
  con.locate(row, 1);
  con.print(std::string(80, ' '));
  con.locate(row, 1);
}

void waitForEnter(RunContext& ctx, int& row) {
  // Keys typed before the prompt appeared must not answer it.
  flushKeyboard(ctx);
  auto& con = ctx.host.console();
  for (;;) {
    con.bell();
    // A wrong key was echoed, so the row is wiped and the prompt written again.
    clearRow(ctx, row);
    con.locate(row, 28);
    con.print(" 'CR'  TO CONTINUE ");
    if (isEnter(readEchoedKey(ctx))) return;
  }
}

[[noreturn]] void improperFunction(RunContext& ctx) {
  auto& con = ctx.host.console();
  con.cls();
  con.locate(12, 20);
  con.printLine("improper function");
  ctx.host.sleep(6);
  throw control::ProgramExit{1};
}

}  // namespace

void promptLine(RunContext& ctx, int& row, int mode) {
  switch (mode) {
    case 0:
      clearRow(ctx, row);
      return;
    case 1:
      waitForEnter(ctx, row);
      return;
    default:
      improperFunction(ctx);
  }
}

void flushKeyboard(RunContext& ctx) {
  ctx.host.keyboard().flush();
}

}  // namespace qx::setup

/*
 * Clears one screen row, or waits there for Enter, or ends the run, depending on the mode it is
 * given. The row travels by reference, so a corrected number reaches the caller. The waiting loop
 * reads its keys through promptKey, which handles the pause keys before a key is echoed and
 * tested.
 */
#include "session/prompt_line.h"

#include <string>

#include "session/pause.h"
#include "session/session.h"

namespace qx::session {

namespace {

void clearRow(Session& session, int& row) {
  if (row < 1 || row > 23) row = 22;
  auto& con = session.host.console();
  con.locate(row, 1);
  con.print(std::string(80, ' '));
  con.locate(row, 1);
}

void waitForEnter(Session& session, int& row) {
  flushKeyboard(session);
  auto& con = session.host.console();
  for (;;) {
    con.bell();
    clearRow(session, row);
    con.locate(row, 28);
    con.print(" 'CR'  TO CONTINUE ");
    // Tested after the bell and the prompt, so an unattended run still gives both before it goes
    // on without a key.
    if (answeredByBatch(session)) return;
    if (isEnter(readEchoedKey(session))) return;
  }
}

[[noreturn]] void improperFunction(Session& session) {
  auto& con = session.host.console();
  con.cls();
  con.locate(12, 20);
  con.printLine("improper function");
  session.host.sleep(6);
  throw ProgramExit{1};
}

}  // namespace

void promptLine(Session& session, int& row, int mode) {
  switch (mode) {
    case 0:
      clearRow(session, row);
      return;
    case 1:
      waitForEnter(session, row);
      return;
    default:
      improperFunction(session);
  }
}

void flushKeyboard(Session& session) { session.host.keyboard().flush(); }

platform::Key readEchoedKey(Session& session) {
  platform::Key key = promptKey(session);
  session.host.console().printLine(key);
  return key;
}

bool isEnter(const platform::Key& key) { return key.size() == 1 && key[0] == platform::kEnter; }

}  // namespace qx::session

/*
 * Opens the pause menu for a pause key, whether polled during work or typed at a question, and
 * lets batch mode answer yes/no questions. The menu opens only once armPauseKeys has run, and not
 * while menuOpen is set.
 */
#include "session/pause.h"

#include "session/session.h"

namespace qx::session {

namespace {

bool trapsTake(const Session& session) {
  return session.pause.keysArmed && !session.pause.menuOpen;
}

void openMenu(Session& session) {
  if (session.pause.menu) session.pause.menu(session);
}

// The menu over a question: its screen is given back whole, pages and colours included.
void pauseOverQuestion(Session& session) {
  const platform::Console::Picture shown = session.host.console().picture();
  openMenu(session);
  // Skipped when the menu leaves by an exception.
  session.host.console().restore(shown);
}

}  // namespace

void armPauseKeys(Session& session) { session.pause.keysArmed = true; }

void pollPauseKeys(Session& session) {
  if (!session.pause.keysArmed || session.pause.menuOpen) return;
  if (session.host.keyboard().pollPauseKey()) openMenu(session);
}

platform::Key promptKey(Session& session) {
  for (;;) {
    platform::Key key = session.host.waitKey();
    // With the traps off, a pause key goes to the caller like any other key.
    if (!platform::isPauseKey(key) || !trapsTake(session)) return key;
    pauseOverQuestion(session);
  }
}

bool answeredByBatch(const Session& session) {
  // Keys still waiting take precedence over the batch answer.
  return session.requests.batch && !session.host.keyboard().keysLeft();
}

std::string batchAnswer(Session& session, std::string_view prompt, bool yes) {
  if (!answeredByBatch(session)) return promptAnswer(session, prompt);
  auto& con = session.host.console();
  con.print(prompt);
  con.printLine(yes ? "Y" : "N");
  return yes ? "Y" : "N";
}

std::string promptAnswer(Session& session, std::string_view prompt) {
  platform::Host::TypedLine line = session.host.inputLine(prompt);
  // Unlike promptKey, this does not ask again: the line is already complete, and its answer stands
  // after the menu closes.
  if (line.pauseKeyTyped && trapsTake(session)) pauseOverQuestion(session);
  return line.answer;
}

}  // namespace qx::session

/*
 * Runs the pause menu as a loop that draws, waits for one key, then either leaves or draws again.
 * Continuing is a plain return; stopping and restarting leave by exceptions for the caller to pass
 * on. A guard object holds the session's menu-open mark for that whole time.
 */
#include "control/pause.h"

#include <array>
#include <string_view>

#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"
#include "text/basic_text.h"

namespace qx::control {

namespace {

constexpr std::array<std::string_view, 9> pauseScreenLines{
    "", "                               Program Is Paused",
    "", "              Enter 's' cr To stop this program and return to DOS",
    "", "                    Enter 'r' cr To restart at the beginning",
    "", "                            Enter 'c' cr To continue",
    "",
};

// Keeps the traps from being taken again while the menu is up, whichever way it is left.
class MenuOpen {
 public:
  explicit MenuOpen(session::PauseState& state) : state_(state) { state_.menuOpen = true; }
  ~MenuOpen() { state_.menuOpen = false; }
  MenuOpen(const MenuOpen&) = delete;
  MenuOpen& operator=(const MenuOpen&) = delete;

 private:
  session::PauseState& state_;
};

}  // namespace

void pauseMenu(session::Session& session, const std::function<void()>& closeRunFiles) {
  MenuOpen open(session.pause);
  auto& con = session.host.console();
  // Page 0 stays visible while page 1 is drawn, so "c" finds the working screen unchanged.
  const int drawPage = session.monochromeDisplay ? 0 : 1;
  for (;;) {
    con.setActivePage(drawPage);
    con.cls();
    con.color(7, 0);
    con.locate(8, 1);
    for (std::string_view line : pauseScreenLines) con.printLine(line);
    con.setVisiblePage(drawPage);

    con.locate(19, 30);
    con.print(" Enter  s /c/ r ");
    // Upper case lets either case of a letter match; a key that matches none falls through to a
    // fresh drawing.
    const std::string key = text::toUpper(session.host.waitKey());
    con.printLine(key);

    if (key == "C") {
      con.cls();
      con.setPages(0, 0);
      return;
    }
    if (key == "S") {
      // The wait comes before the page switch, so the echoed S stays in view for that second.
      session.host.sleep(1);
      con.setPages(0, 0);
      throw session::ProgramExit{3};
    }
    if (key == "R") {
      con.cls();
      con.setPages(0, 0);
      // An empty function is skipped, since calling one would throw std::bad_function_call in
      // place of the restart.
      if (closeRunFiles) closeRunFiles();
      throw session::RestartRequested{};
    }
  }
}

}  // namespace qx::control

#include "control/pause.h"

#include <array>
#include <string_view>

#include "control/run_context.h"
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
  explicit MenuOpen(ControlState& state) : state_(state) { state_.pauseMenuOpen = true; }
  ~MenuOpen() { state_.pauseMenuOpen = false; }
  MenuOpen(const MenuOpen&) = delete;
  MenuOpen& operator=(const MenuOpen&) = delete;

 private:
  ControlState& state_;
};

bool trapsTake(const RunContext& ctx) {
  return ctx.control.pauseKeysArmed && !ctx.control.pauseMenuOpen;
}

// The menu over a question: its screen is given back whole, pages and colours included.
void pauseOverQuestion(RunContext& ctx) {
  const platform::Console::Picture shown = ctx.host.console().picture();
  pauseMenu(ctx);
  ctx.host.console().restore(shown);
}

}  // namespace

void armPauseKeys(RunContext& ctx) {
  ctx.control.pauseKeysArmed = true;
}

void pollPauseKeys(RunContext& ctx) {
  if (!ctx.control.pauseKeysArmed || ctx.control.pauseMenuOpen) return;
  if (ctx.host.keyboard().pollPauseKey()) pauseMenu(ctx);
}

void pauseMenu(RunContext& ctx) {
  MenuOpen open(ctx.control);
  auto& con = ctx.host.console();
  // Page 0 stays visible while page 1 is drawn, so "c" finds the working screen unchanged.
  const int drawPage = ctx.control.monochromeDisplay ? 0 : 1;
  for (;;) {
    con.setActivePage(drawPage);
    con.cls();
    con.color(7, 0);
    con.locate(8, 1);
    for (std::string_view line : pauseScreenLines) con.printLine(line);
    con.setVisiblePage(drawPage);

    con.locate(19, 30);
    con.print(" Enter  s /c/ r ");
    const std::string key = text::toUpper(ctx.host.waitKey());
    con.printLine(key);

    if (key == "C") {
      con.cls();
      con.setPages(0, 0);
      return;
    }
    if (key == "S") {
      ctx.host.sleep(1);
      con.setPages(0, 0);
      throw ProgramExit{3};
    }
    if (key == "R") {
      con.cls();
      con.setPages(0, 0);
      closeAllFiles(ctx);
      throw RestartRequested{};
    }
  }
}

platform::Key promptKey(RunContext& ctx) {
  for (;;) {
    platform::Key key = ctx.host.waitKey();
    if (!platform::isPauseKey(key) || !trapsTake(ctx)) return key;
    pauseOverQuestion(ctx);
  }
}

std::string promptAnswer(RunContext& ctx, std::string_view prompt) {
  platform::Host::TypedLine line = ctx.host.inputLine(prompt);
  if (line.pauseKeyTyped && trapsTake(ctx)) pauseOverQuestion(ctx);
  return line.answer;
}

}  // namespace qx::control

#include "platform/terminal/terminal_session.h"

#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "platform/terminal/signals.h"

namespace qx::platform::terminal {

namespace {
constexpr int kEscDelayMs = 25;  // a lone Esc is the pause key: do not make it wait

void useUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}
}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& error) {
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  useUtf8Locale();
  session->input_ = stdin;
  if (!isatty(STDIN_FILENO)) {
    session->input_ = std::fopen("/dev/tty", "r");
    session->ownInput_ = session->input_ != nullptr;
    if (!session->input_) {
      error = "no terminal to read keys from (use --headless)";
      return nullptr;
    }
  }
  termios saved{};
  bool haveModes = tcgetattr(STDOUT_FILENO, &saved) == 0;
  SCREEN* screen = newterm(nullptr, stdout, session->input_);
  if (!screen) {
    const char* term = std::getenv("TERM");
    error =
        std::string("cannot drive the terminal type '") + (term ? term : "") + "' (use --headless)";
    return nullptr;
  }
  session->screen_ = screen;
  set_term(screen);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  if (has_colors() && start_color() == OK) session->colours_ = true;
  if (haveModes)
    restoreOnSignals(STDOUT_FILENO, saved,
                     capability("sgr0") + capability("cnorm") + capability("rmcup"));
  clear();
  return session;
}

TerminalSession::~TerminalSession() {
  if (screen_) {
    endwin();
    stopRestoringOnSignals();
    delscreen(static_cast<SCREEN*>(screen_));
  }
  if (ownInput_) std::fclose(input_);
}

}  // namespace qx::platform::terminal

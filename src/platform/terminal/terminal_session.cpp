/*
 * Takes over the terminal through ncurses and gives it back on destruction. Opening goes from
 * locale to key input to a check of the terminal type, and only then starts curses and arms the
 * signal-time restore. A failure on the way returns null with a reason, and the half-built
 * session's destructor releases just what was acquired.
 */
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

// Must run before curses starts, which takes its character encoding from the locale. If the user's
// is not UTF-8, only the character type category is replaced.
void useUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Needs a terminal description loaded by setupterm or newterm. tigetstr gives null for an absent
// capability and -1 for a name that is not a string one; both become an empty string.
std::string capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return s;
}
const char* termName() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

// The screen is drawn by moving the cursor: a terminal that cannot (dumb, a printing
// terminal) would smear it. Looked at before anything is sent to it.
bool addressesCursor(std::string& error) {
  int status = 0;
  // With a status pointer setupterm reports failure instead of printing a message and exiting.
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    error = std::string("cannot drive the terminal type '") + termName() +
            "' (use --headless or --batch)";
    return false;
  }
  const bool canMove = !capability("cup").empty();
  del_curterm(cur_term);
  if (!canMove)
    error = std::string("the terminal type '") + termName() +
            "' cannot move the cursor, which the screen needs (use --headless or --batch)";
  return canMove;
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& error) {
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  useUtf8Locale();
  session->input_ = stdin;
  // With standard input redirected, keys are read from the controlling terminal; only that stream
  // is closed by the destructor.
  if (!isatty(STDIN_FILENO)) {
    session->input_ = std::fopen("/dev/tty", "r");
    session->ownInput_ = session->input_ != nullptr;
    if (!session->input_) {
      error = "no terminal to read keys from (use --headless)";
      return nullptr;
    }
  }
  if (!addressesCursor(error)) return nullptr;
  termios saved{};
  // Read before newterm and cbreak change the modes, so these are the ones to go back to.
  bool haveModes = tcgetattr(STDOUT_FILENO, &saved) == 0;
  SCREEN* screen = newterm(nullptr, stdout, session->input_);
  if (!screen) {
    error = std::string("cannot drive the terminal type '") + termName() +
            "' (use --headless or --batch)";
    return nullptr;
  }
  session->screen_ = screen;
  set_term(screen);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Makes arrows and function keys arrive as single key codes instead of escape sequences.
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
    // The restore stays armed until endwin is done, so a crash in between still puts the terminal
    // back. The input stream is closed last because the screen reads from it.
    endwin();
    stopRestoringOnSignals();
    delscreen(static_cast<SCREEN*>(screen_));
  }
  if (ownInput_) std::fclose(input_);
}

}  // namespace qx::platform::terminal

/*
 * Copies the console's visible page to the curses screen cell by cell, turning each attribute byte
 * into a colour pair plus curses attributes. Pairs are set up on first use and remembered. The
 * time of the last drawing is kept for the rate limit, which show itself does not apply: the
 * caller asks first.
 */
#include "platform/terminal/terminal_display.h"

#include <algorithm>
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "platform/screen/cp437.h"

namespace qx::platform::terminal {

namespace {
constexpr auto kMinRedrawGap = std::chrono::milliseconds(33);
// PC colour order (black, blue, green, cyan, red, magenta, brown, white) in curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
}  // namespace

TerminalDisplay::TerminalDisplay(MemorySampler& memory, ScreenLog* log, bool colours)
    : memory_(memory), log_(log), colours_(colours) {
  // COLORS and COLOR_PAIRS are set by start_color, so curses must be running before this object is
  // built. The highest pair used with bright colours is 1 + 127 = 128, which needs more than 128
  // pairs.
  brightColours_ = colours_ && COLORS >= 16 && COLOR_PAIRS > 128;
}

short TerminalDisplay::pairFor(unsigned attr) {
  if (!colours_) return 0;
  unsigned fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  // Pair 0 is the terminal's default, hence the 1 added below. Attribute 0x1F (foreground 15,
  // background 1) gives key 31 and pair 32 with bright colours, else key 7 + 8 = 15 and pair 16.
  unsigned key = brightColours_ ? fg + 16 * bg : (fg & 7) + 8 * bg;
  auto pair = static_cast<short>(1 + key);
  if (!pairReady_[key]) {
    short fgColour = kCursesColour[fg & 7];
    if (brightColours_ && (fg & 8)) fgColour = static_cast<short>(fgColour + 8);
    init_pair(pair, fgColour, kCursesColour[bg]);
    pairReady_[key] = true;
  }
  return pair;
}

unsigned long TerminalDisplay::attributesFor(unsigned attr) const {
  unsigned long a = A_NORMAL;
  // Without colours any background but black becomes reverse video. With 8 colours bold stands in
  // for the bright bit, which pairFor drops from its key; with 16 the pair itself is bright.
  if (!colours_) {
    if ((attr & 0x70) != 0) a |= A_REVERSE;
    if (attr & 0x08) a |= A_BOLD;
  } else if (!brightColours_ && (attr & 0x08)) {
    a |= A_BOLD;
  }
  if (attr & 0x80) a |= A_BLINK;
  return a;
}

void TerminalDisplay::show(const Console& console) {
  lastShow_ = std::chrono::steady_clock::now();
  const Page& page = console.page(console.visiblePage());
  // A smaller terminal shows the top left part of the page; cells are still indexed with the full
  // kCols stride.
  const int rows = std::min(kRows, LINES), cols = std::min(kCols, COLS);
  const bool small = LINES < kRows || COLS < kCols;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = page.cells[r * kCols + c];
      // Every byte is drawn as its glyph, so program text never reaches the terminal as a
      // control code.
      wchar_t glyph[2] = {static_cast<wchar_t>(cp437Glyph(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, glyph, static_cast<attr_t>(attributesFor(cell.attr)), pairFor(cell.attr),
               nullptr);
      if (r == LINES - 1 && c == COLS - 1)
        mvwins_wch(stdscr, r, c, &cc);  // the last cell: writing it must not scroll
      else
        mvwadd_wch(stdscr, r, c, &cc);
    }
  }
  if (small) {
    std::string notice = "qxref needs 80 x 25; this terminal is " + std::to_string(COLS) +
                         " x " + std::to_string(LINES) + ": enlarge it";
    // Padded or cut to one column less than the width, so the text never fills the last cell; max
    // keeps a zero width from becoming a huge size.
    notice.resize(std::max(0, COLS - 1), ' ');
    attron(A_REVERSE);
    mvaddnstr(LINES - 1, 0, notice.c_str(), COLS - 1);
    attroff(A_REVERSE);
  }
  // Page positions count from 1, curses from 0. Row 25 on a 20-line terminal is clamped to 20 and
  // becomes 19. The move comes last because drawing shifts the cursor.
  int row = std::clamp(page.row, 1, rows) - 1, col = std::clamp(page.col, 1, cols) - 1;
  wmove(stdscr, row, col);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDisplay::bell() {
  beep();
  if (log_) log_->picture("bell");
}

bool TerminalDisplay::rateLimitAllows() {
  return std::chrono::steady_clock::now() - lastShow_ >= kMinRedrawGap;
}

void TerminalDisplay::memoryFigures(double& text, double& memory, double& stack) {
  MemoryFigures f = memory_.sample();
  text = f.text;
  memory = f.memory;
  stack = f.stack;
}

}  // namespace qx::platform::terminal

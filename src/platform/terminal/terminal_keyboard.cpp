/*
 * Turns curses input into PC keys and watches for a break while doing so. All reading goes through
 * readRaw, which handles breaks and resizes itself, and pcKeyFor, which drops what has no PC key.
 * pollPauseKey queues ordinary keys for readKey, while an Esc met by flush is held in
 * pausePending_ until either of them takes it.
 */
#include "platform/terminal/terminal_keyboard.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include <utility>

#include "platform/keys/key_script.h"
#include "platform/terminal/signals.h"

namespace qx::platform::terminal {

namespace {
constexpr auto kLookEvery = std::chrono::milliseconds(10);
constexpr int kReadSliceMs = 100;  // a blocked read wakes this often to see Control-C

struct CodeKey {
  int code;
  int scan;
};
constexpr CodeKey kCodeKeys[] = {
    {KEY_UP, kScanUp},   {KEY_DOWN, kScanDown}, {KEY_LEFT, kScanLeft}, {KEY_RIGHT, kScanRight},
    {KEY_END, kScanEnd}, {KEY_IC, kScanInsert}, {KEY_HOME, 71},        {KEY_PPAGE, 73},
    {KEY_NPAGE, 81},     {KEY_DC, 83},          {KEY_F(11), 133},      {KEY_F(12), 134},
};

void checkBreak() {
  if (interruptRequested()) throw BreakPressed{};
}
}  // namespace

// The flag matters because key codes and characters overlap in number: the same value can be an
// arrow key or a letter. F3 gives 59 + 2 = 61; F11 and F12 do not continue that run and come from
// the table.
std::optional<Key> pcKeyFor(bool isCode, unsigned value) {
  if (isCode) {
    if (value == KEY_ENTER) return Key(1, kEnter);
    if (value == KEY_BACKSPACE) return Key(1, kBackspace);
    if (value >= static_cast<unsigned>(KEY_F(1)) && value <= static_cast<unsigned>(KEY_F(10)))
      return extendedKey(59 + static_cast<int>(value - KEY_F(1)));
    for (const CodeKey& k : kCodeKeys)
      if (static_cast<unsigned>(k.code) == value) return extendedKey(k.scan);
    return std::nullopt;
  }
  if (value == '\r' || value == '\n') return Key(1, kEnter);
  if (value == 127 || value == 8) return Key(1, kBackspace);
  if (value < 0x80) return Key(1, static_cast<char>(value));
  int byte = cp437FromCodePoint(static_cast<long>(value));
  // A typed question mark is below 0x80 and has already returned, so here '?' can only mean that
  // nothing matched.
  if (byte == '?') return std::nullopt;  // no such character in code page 437
  return Key(1, static_cast<char>(byte));
}

int TerminalKeyboard::readRaw(int waitMs, unsigned& value) {
  for (;;) {
    checkBreak();
    // An endless wait is cut into slices, each starting with a break check; a wait of 0 just takes
    // what is there.
    wtimeout(stdscr, waitMs < 0 ? kReadSliceMs : waitMs);
    wint_t ch = 0;
    int r = wget_wch(stdscr, &ch);
    if (r == ERR) {
      if (waitMs < 0) continue;
      return ERR;
    }
    if (r == KEY_CODE_YES && ch == KEY_RESIZE) {
      console_.refresh(true);
      continue;
    }
    if (r != KEY_CODE_YES && ch == 3) throw BreakPressed{};  // Control-C without a signal
    value = static_cast<unsigned>(ch);
    return r;
  }
}

Key TerminalKeyboard::readKey() {
  // A held Esc comes before the queued keys. The forced redraw further down is reached only when
  // the keyboard must really be read, so the user sees the current screen while being waited for.
  if (std::exchange(pausePending_, false)) return Key(1, kEsc);
  if (!typeAhead_.empty()) {
    Key k = std::move(typeAhead_.front());
    typeAhead_.pop_front();
    return k;
  }
  console_.refresh(true);
  for (;;) {
    unsigned value = 0;
    int r = readRaw(-1, value);
    if (std::optional<Key> key = pcKeyFor(r == KEY_CODE_YES, value)) return *key;
  }
}

void TerminalKeyboard::flush() {
  // No Esc is lost here, since pollPauseKey never queues a pause key. Several of them in the input
  // below count as one.
  typeAhead_.clear();
  unsigned value = 0;
  for (int r; (r = readRaw(0, value)) != ERR;) {
    std::optional<Key> key = pcKeyFor(r == KEY_CODE_YES, value);
    if (key && isPauseKey(*key)) pausePending_ = true;
  }
}

bool TerminalKeyboard::pollPauseKey() {
  // The break check and the held Esc come before the time limit, so neither waits for the next
  // look; only the redraw and the reading are limited to once per kLookEvery.
  checkBreak();
  if (std::exchange(pausePending_, false)) return true;
  auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < kLookEvery) return false;
  lastLook_ = now;
  console_.refresh(false);
  bool pause = false;
  unsigned value = 0;
  // Takes in everything waiting: after a, Esc, b the result is true and a, b stay queued in that
  // order.
  for (int r; (r = readRaw(0, value)) != ERR;) {
    std::optional<Key> key = pcKeyFor(r == KEY_CODE_YES, value);
    if (!key) continue;
    if (isPauseKey(*key))
      pause = true;
    else
      typeAhead_.push_back(std::move(*key));
  }
  return pause;
}

}  // namespace qx::platform::terminal

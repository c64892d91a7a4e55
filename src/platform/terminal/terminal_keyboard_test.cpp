/*
 * Checks the translation from curses input to PC keys with a table of cases; pcKeyFor keeps no
 * state, so no terminal has to be opened.
 */
#include "platform/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace qx::platform::terminal {
namespace {

TEST(TerminalKeys, MapToPcKeys) {
  // The flag is part of each case because a number means different things as a key code and as a
  // character. An empty key stands for input that must be dropped.
  struct Case {
    bool isCode;
    unsigned value;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {false, '\r', Key("\r")},
      {false, '\n', Key("\r")},
      {true, KEY_ENTER, Key("\r")},
      {false, 27, Key("\x1b")},
      {false, 127, Key("\b")},
      {true, KEY_BACKSPACE, Key("\b")},
      {false, '\t', Key("\t")},
      {false, 'y', Key("y")},
      {true, KEY_UP, extendedKey(72)},
      {true, KEY_DOWN, extendedKey(80)},
      {true, KEY_LEFT, extendedKey(75)},
      {true, KEY_RIGHT, extendedKey(77)},
      {true, KEY_END, extendedKey(79)},
      {true, KEY_IC, extendedKey(82)},
      {true, KEY_HOME, extendedKey(71)},
      {true, KEY_PPAGE, extendedKey(73)},
      {true, KEY_NPAGE, extendedKey(81)},
      {true, static_cast<unsigned>(KEY_F(1)), extendedKey(59)},
      {true, static_cast<unsigned>(KEY_F(10)), extendedKey(68)},
      {false, 0xE9, Key("\x82")},     // é
      {false, 0x4E00, std::nullopt},  // no such character in code page 437
      {true, KEY_MOUSE, std::nullopt},
  };
  // The value is printed on failure, since the loop gives each case the same source position.
  for (const Case& c : cases) EXPECT_EQ(pcKeyFor(c.isCode, c.value), c.key) << c.value;
}

}  // namespace
}  // namespace qx::platform::terminal

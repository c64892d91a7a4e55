#pragma once

#include <chrono>
#include <deque>
#include <optional>

#include "platform/keys/keyboard.h"
#include "platform/screen/console.h"

namespace qx::platform::terminal {

// Terminal keys as PC keys. Esc is the pause key (a terminal cannot see Scroll Lock);
// Control-C (SIGINT) is Control-Break. Keys seen while polling wait in a type-ahead buffer;
// a flush throws keys away but not Esc, which the pause traps take whenever it was pressed.
class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(Console& console) : console_(console) {}
  Key readKey() override;
  void flush() override;
  bool pollPauseKey() override;

 private:
  // The next terminal key, as wget_wch gives it (ERR: none came within `waitMs`; < 0 waits
  // as long as needed). Control-C throws BreakPressed; a resize redraws.
  int readRaw(int waitMs, unsigned& value);

  Console& console_;
  std::deque<Key> typeAhead_;
  bool pausePending_ = false;  // Esc was among the keys a flush threw away
  std::chrono::steady_clock::time_point lastLook_{};
};

// The PC key of an ncurses key code (`isCode`) or character; nullopt when it has none.
std::optional<Key> pcKeyFor(bool isCode, unsigned value);

}  // namespace qx::platform::terminal

#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/keys/keyboard.h"
#include "platform/screen/console.h"

namespace qx::platform {

// Everything of the PC and DOS the program speaks to. Built once per process; a restart
// of the program keeps it (the printer streams and the terminal belong to the process).
class Host {
 public:
  virtual ~Host() = default;
  virtual Console& console() = 0;
  virtual Keyboard& keyboard() = 0;
  virtual Dos& dos() = 0;
  virtual Clock& clock() = 0;
  virtual std::string commandTail() = 0;  // the DOS command tail

  // A picture of the visible page for the screen log (if one is kept), with the reason.
  virtual void logScreen(std::string_view reason) = 0;

  // Waits that the screen log records: a key, a typed line, time passing.
  Key waitKey();
  void sleep(int seconds);
  // BASIC INPUT: writes the prompt, echoes, Backspace edits, Enter ends; leading blanks
  // skipped; the answer ends at the first comma outside double quotes. Scroll Lock and
  // Escape belong to the pause traps: they never edit the line, they are only noted.
  struct TypedLine {
    std::string answer;
    bool pauseKeyTyped = false;
  };
  TypedLine inputLine(std::string_view prompt);
};

}  // namespace qx::platform

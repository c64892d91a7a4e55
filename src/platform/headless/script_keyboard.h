#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/keys/key_script.h"
#include "platform/keys/keyboard.h"
#include "platform/screen/console.h"

namespace qx::platform::headless {

// More script steps from a stream (a standard input that is not a terminal).
class KeyFeed {
 public:
  enum class Result { more, none, end };
  virtual ~KeyFeed() = default;
  // Appends what has arrived. `block`: wait for input (none then means interrupted).
  virtual Result fill(std::deque<ScriptStep>& steps, bool block) = 0;
};

// The keyboard of a key script: a key is typed only when the program reads one; Esc and
// Scroll Lock also when the pause traps are polled and that key is next; a {Wait:TEXT}
// holds what follows until TEXT stands on the visible page.
class ScriptKeyboard : public Keyboard {
 public:
  using BreakCheck = bool (*)();
  ScriptKeyboard(const Console& console, std::vector<ScriptStep> steps,
                 std::unique_ptr<KeyFeed> feed = nullptr, BreakCheck breakCheck = nullptr);

  Key readKey() override;
  void flush() override {}  // nothing is typed ahead, and the script is never swallowed
  bool pollPauseKey() override;
  bool keysLeft() const override { return !steps_.empty() || feed_ != nullptr; }

 private:
  [[noreturn]] void exhausted(const std::string& why) const;
  void checkBreak() const;
  // Drops a satisfied wait at the front; false while one holds.
  bool waitsSatisfied();

  const Console& console_;
  std::deque<ScriptStep> steps_;
  std::unique_ptr<KeyFeed> feed_;
  BreakCheck breakCheck_;
  bool streamed_;  // the keys come from standard input
  // The next step is a key that is no pause key: polls have nothing to do until it is read.
  bool plainKeyNext_ = false;
};

}  // namespace qx::platform::headless

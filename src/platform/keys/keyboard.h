#pragma once

#include <string>
#include <string_view>

namespace qx::platform {

class Console;

// A PC key as INKEY$ gives it: one byte, or a 0 byte followed by the scan code.
using Key = std::string;

inline constexpr char kEnter = 13;
inline constexpr char kEsc = 27;
inline constexpr char kBackspace = 8;
inline constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
inline constexpr int kScanEnd = 79, kScanInsert = 82, kScanScrollLock = 70;

inline Key extendedKey(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The two keys the pause traps take.
inline bool isPauseKey(const Key& key) {
  return key == Key(1, kEsc) || key == extendedKey(kScanScrollLock);
}

// No key can come any more (key script or piped input exhausted): the host ends the run.
struct InputExhausted {
  std::string message;
};

// Control-Break: the program ends at once.
struct BreakPressed {};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Waits for one key (without echo). Throws InputExhausted or BreakPressed.
  virtual Key readKey() = 0;
  // Discards keys typed ahead; never types a scripted key.
  virtual void flush() = 0;
  // The pause traps: true (and the key is taken) when Scroll Lock or Escape is pressed now.
  virtual bool pollPauseKey() = 0;
  // A key script still holds keys for the program (an unattended run answers once none is).
  virtual bool keysLeft() const { return false; }
};

}  // namespace qx::platform

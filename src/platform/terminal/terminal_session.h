#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace qx::platform::terminal {

// The terminal taken over by ncursesw for the life of the object, and given back as it was
// (also when a signal ends the process).
class TerminalSession {
 public:
  // nullptr, with the reason in `error`, when the terminal cannot be used.
  static std::unique_ptr<TerminalSession> open(std::string& error);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool colours() const { return colours_; }

 private:
  TerminalSession() = default;
  void* screen_ = nullptr;  // SCREEN*
  std::FILE* input_ = nullptr;
  bool ownInput_ = false;
  bool colours_ = false;
};

}  // namespace qx::platform::terminal

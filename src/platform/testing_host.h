#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/headless/script_keyboard.h"
#include "platform/host.h"
#include "platform/testing_display.h"

namespace qx::platform::testing {

// No files at all: every operation fails with "file not found".
class NullDos : public Dos {
 public:
  std::unique_ptr<InputFile> openInput(const std::string&) override { throw DosError(53); }
  std::unique_ptr<OutputFile> openOutput(const std::string&) override { throw DosError(53); }
  void remove(const std::string&) override { throw DosError(53); }
  bool exists(const std::string&) override { return false; }
  char currentDrive() override { return 'C'; }
  std::string currentDirectory() override { return "C:\\"; }
  void changeDrive(std::string_view) override {}
  std::vector<DirEntry> search(const std::string&) override { throw DosError(53); }
  std::uint64_t freeSpace(const std::string&) override { return 0; }
  std::string programPath() override { return "C:\\QXREF"; }
  void runCommand(const std::string&) override {}
};

class FrozenClock : public Clock {
 public:
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  void sleepSeconds(int seconds) override { slept += seconds; }
  int slept = 0;
};

// A host on a fake display with a key script; it notes the screen-log reasons.
class ScriptHost : public Host {
 public:
  explicit ScriptHost(std::string_view script, std::string tail = {})
      : tail_(std::move(tail)), keyboard_(console_, parse(script)) {}
  Console& console() override { return console_; }
  Keyboard& keyboard() override { return keyboard_; }
  Dos& dos() override { return dos_; }
  Clock& clock() override { return clock_; }
  std::string commandTail() override { return tail_; }
  void logScreen(std::string_view reason) override { pictures.emplace_back(reason); }

  FakeDisplay display;
  FrozenClock clock_;
  std::vector<std::string> pictures;

 private:
  static std::vector<ScriptStep> parse(std::string_view script) {
    ParsedKeyScript p = parseKeyScript(script);
    if (!p.error.empty()) throw std::invalid_argument(p.error);
    return p.steps;
  }
  std::string tail_;
  Console console_{display};
  NullDos dos_;
  headless::ScriptKeyboard keyboard_;
};

}  // namespace qx::platform::testing

#pragma once

// A host for tests: a real console on a display that shows nothing, scripted keys, a DOS
// that records what it is asked to do, a clock that only counts its waits. Every wait the
// host records (key, line, time) leaves a picture of the visible page in `pictures`.

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace qx::control::testing {

class NullDisplay : public platform::Display {
 public:
  void show(const platform::Console&) override {}
  void bell() override { ++bells; }
  void memoryFigures(double& text, double& memory, double& stack) override {
    text = memory = stack = 0;
  }
  int bells = 0;
};

class ScriptKeyboard : public platform::Keyboard {
 public:
  platform::Key readKey() override {
    if (onRead) onRead();
    if (keys.empty()) throw platform::InputExhausted{"no key left"};
    platform::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  void flush() override {}
  // As the host does: a pause key is taken only when it is the next key of the script.
  bool pollPauseKey() override {
    ++polls;
    if (keys.empty()) return false;
    const platform::Key& k = keys.front();
    if (k != std::string(1, platform::kEsc) &&
        k != platform::extendedKey(platform::kScanScrollLock))
      return false;
    keys.pop_front();
    return true;
  }
  std::deque<platform::Key> keys;
  int polls = 0;
  std::function<void()> onRead;  // runs as each key is read, before it is taken
};

class NullInput : public platform::InputFile {
 public:
  bool atEnd() override { return true; }
  bool readLine(std::string&) override { return false; }
};

class RecordingOutput : public platform::OutputFile {
 public:
  explicit RecordingOutput(bool* closed) : closed_(closed) {}
  void write(std::string_view) override {}
  void close() override { *closed_ = true; }

 private:
  bool* closed_;
};

class FakeDos : public platform::Dos {
 public:
  std::unique_ptr<platform::InputFile> openInput(const std::string&) override {
    return std::make_unique<NullInput>();
  }
  std::unique_ptr<platform::OutputFile> openOutput(const std::string&) override {
    return std::make_unique<RecordingOutput>(&outputClosed);
  }
  void remove(const std::string& path) override {
    if (!removeErrors.empty()) {
      const int n = removeErrors.front();
      removeErrors.pop_front();
      throw platform::DosError(n);
    }
    removed.push_back(path);
  }
  bool exists(const std::string&) override { return false; }
  char currentDrive() override { return drive; }
  std::string currentDirectory() override { return std::string(1, drive) + ":\\"; }
  void changeDrive(std::string_view d) override {
    if (d.empty()) throw platform::DosError(5);
    drive = d[0];
    driveChanges.emplace_back(d);
  }
  std::vector<platform::DirEntry> search(const std::string&) override {
    throw platform::DosError(53);
  }
  std::uint64_t freeSpace(const std::string&) override { return 0; }
  std::string programPath() override { return "C:\\QXREF.EXE"; }
  void runCommand(const std::string&) override {}

  std::deque<int> removeErrors;  // the next removes fail with these numbers
  std::vector<std::string> removed;
  std::vector<std::string> driveChanges;
  char drive = 'C';
  bool outputClosed = false;
};

class FakeClock : public platform::Clock {
 public:
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  void sleepSeconds(int seconds) override { sleeps.push_back(seconds); }
  std::vector<int> sleeps;
};

class FakeHost : public platform::Host {
 public:
  explicit FakeHost(int videoMode = 3) : console_(display, videoMode) {}
  platform::Console& console() override { return console_; }
  platform::Keyboard& keyboard() override { return keys; }
  platform::Dos& dos() override { return dosFake; }
  platform::Clock& clock() override { return clockFake; }
  std::string commandTail() override { return ""; }
  void logScreen(std::string_view reason) override {
    pictures.push_back(console_.pageText(console_.visiblePage()));
    visiblePages.push_back(console_.visiblePage());
  }

  // Each character a key; "\r" is Enter.
  void type(std::string_view text) {
    for (char c : text) keys.keys.emplace_back(1, c);
  }
  void press(const platform::Key& key) { keys.keys.push_back(key); }

  NullDisplay display;
  ScriptKeyboard keys;
  FakeDos dosFake;
  FakeClock clockFake;
  std::vector<std::string> pictures;  // the visible page at each recorded wait
  std::vector<int> visiblePages;

 private:
  platform::Console console_;
};

struct Placed {
  int row;
  int col;
  std::string_view text;
};

// A page picture as 25 rows with trailing blanks cut, joined by '\n'.
inline std::string trimmedPage(const std::string& picture) {
  std::string out;
  std::size_t start = 0;
  for (int row = 0; row < platform::kRows; ++row) {
    std::size_t end = picture.find('\n', start);
    if (end == std::string::npos) end = picture.size();
    std::string line = picture.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row) out += '\n';
    out += line;
    start = end + 1;
  }
  return out;
}

// The picture of an otherwise blank page holding these texts.
inline std::string pagePicture(std::initializer_list<Placed> texts) {
  std::vector<std::string> rows(platform::kRows, std::string(platform::kCols, ' '));
  for (const Placed& p : texts) rows[p.row - 1].replace(p.col - 1, p.text.size(), p.text);
  std::string joined;
  for (int r = 0; r < platform::kRows; ++r) joined += (r ? "\n" : "") + rows[r];
  return trimmedPage(joined);
}

}  // namespace qx::control::testing

#pragma once

// A host for tests: the real console on a display that shows nothing, scripted keys, a DOS
// kept in memory, a frozen clock. Every wait (key, line, time) leaves a picture of the
// visible page, so tests see the screen as the user would at each question.

#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/testing_dos.h"
#include "platform/host.h"
#include "platform/keys/key_script.h"
#include "platform/screen/testing_display.h"

namespace qx::platform::testing {

// Keys in a queue, typed only when the program reads the keyboard, as the host does.
class TestKeyboard : public Keyboard {
 public:
  Key readKey() override {
    if (onRead) onRead();
    if (keys.empty()) throw InputExhausted{"no key left"};
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
  // Nothing is typed ahead, so a flush never swallows a key.
  void flush() override {
    ++flushes;
    if (onFlush) onFlush();
  }
  // A pause key is taken only when it is the next key.
  bool pollPauseKey() override {
    ++polls;
    if (keys.empty()) return false;
    const Key& k = keys.front();
    if (k != Key(1, kEsc) && k != extendedKey(kScanScrollLock)) return false;
    keys.pop_front();
    return true;
  }

  std::deque<Key> keys;
  int flushes = 0;
  int polls = 0;
  std::function<void()> onRead;   // runs as each key is read, before it is taken
  std::function<void()> onFlush;  // a look at the screen between a key and the redraw
};

class FrozenClock : public Clock {
 public:
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  void sleepSeconds(int seconds) override { sleeps.push_back(seconds); }
  std::vector<int> sleeps;
};

class TestHost : public Host {
 public:
  explicit TestHost(int videoMode = 3, std::string tail = {})
      : tail_(std::move(tail)), console_(display, videoMode) {}
  Console& console() override { return console_; }
  Keyboard& keyboard() override { return keys; }
  Dos& dos() override { return dosFake; }
  Clock& clock() override { return clockFake; }
  std::string commandTail() override { return tail_; }
  void logScreen(std::string_view reason) override {
    reasons.emplace_back(reason);
    pictures.push_back(console_.pageText(console_.visiblePage()));
    visiblePages.push_back(console_.visiblePage());
    if (reason == "line") {
      // The prompt: what stands before the cursor on its row.
      const Page& p = console_.page(console_.activePage());
      const int before = p.wrapPending ? kCols : p.col - 1;
      prompts.push_back(console_.rowText(console_.activePage(), p.row).substr(0, before));
    }
  }

  // Each character one key; "\r" is Enter.
  void type(std::string_view text) {
    for (char c : text) keys.keys.emplace_back(1, c);
  }
  void press(const Key& key) { keys.keys.push_back(key); }
  // Keys in the key-script syntax ("c{Insert}*.BAS{Enter}"); only keys, no waits.
  void script(std::string_view text) {
    ParsedKeyScript parsed = parseKeyScript(text);
    if (!parsed.error.empty()) throw std::invalid_argument(parsed.error);
    for (ScriptStep& step : parsed.steps) {
      if (step.kind != ScriptStep::Kind::key) throw std::invalid_argument("not a key");
      keys.keys.push_back(std::move(step.text));
    }
  }

  // Row `row` (1-based) of picture `n`; a negative n counts from the last.
  std::string pictureRow(int n, int row) const {
    const std::string& p = pictures.at(n < 0 ? pictures.size() + n : n);
    return p.substr(static_cast<std::size_t>(row - 1) * (kCols + 1), kCols);
  }
  // How many pictures show the text.
  int picturesWith(std::string_view text) const {
    int count = 0;
    for (const auto& p : pictures) count += p.find(text) != std::string::npos;
    return count;
  }

  FakeDisplay display;
  TestKeyboard keys;
  MemoryDos dosFake;
  FrozenClock clockFake;
  // At each wait: why, the visible page and which page it was; at each line, its prompt.
  std::vector<std::string> reasons;
  std::vector<std::string> pictures;
  std::vector<int> visiblePages;
  std::vector<std::string> prompts;

 private:
  std::string tail_;
  Console console_;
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
  for (int row = 0; row < kRows; ++row) {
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
  std::vector<std::string> rows(kRows, std::string(kCols, ' '));
  for (const Placed& p : texts) rows[p.row - 1].replace(p.col - 1, p.text.size(), p.text);
  std::string joined;
  for (int r = 0; r < kRows; ++r) joined += (r ? "\n" : "") + rows[r];
  return trimmedPage(joined);
}

}  // namespace qx::platform::testing

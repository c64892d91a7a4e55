/*
 * Replaces the machine around the code under test with fakes that a test fills beforehand and
 * reads back afterwards. FakeHost owns the fakes as public members and hands out references to
 * them through the Host interface, so the test and the code under test work on the same keys,
 * files and clock. A test queues keys, puts files and error numbers in place, runs the code, then
 * looks at the pictures, file contents and counters. MemoryDos upper-cases the path at each file
 * call, so lookups ignore case; its error queues are filled directly and need upper-cased keys.
 */
#pragma once

// A host for the setup tests: the real console on a display that shows nothing, scripted
// keys, DOS files kept in memory (with failures on request), a frozen clock. Every wait
// (key, line, time) leaves a picture of the visible page.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "scan/basic_text.h"

namespace qx::setup::testing {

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
  // An empty queue throws instead of waiting, so a script that is too short ends the run and
  // cannot hang it.
  platform::Key readKey() override {
    if (keys.empty()) throw platform::InputExhausted{"no key left"};
    platform::Key k = keys.front();
    keys.pop_front();
    return k;
  }
  // Leaves the scripted keys in the queue: they are all typed ahead, and dropping them here would
  // lose the rest of the script.
  void flush() override {
    ++flushes;
    if (onFlush) onFlush();
  }
  bool pollPauseKey() override { return false; }
  std::deque<platform::Key> keys;
  int flushes = 0;
  std::function<void()> onFlush;  // a look at the screen between a key and the redraw
};

// Files by upper-cased DOS path. A queue of error numbers per path makes the next opens
// (or writes) fail; a 0 in a queue lets that one succeed.
class MemoryDos : public platform::Dos {
 public:
  class Reader : public platform::InputFile {
   public:
    // The text ends at the first 1A byte, the DOS end-of-file mark. Only the reader's own copy is
    // cut; the stored file keeps its bytes.
    explicit Reader(std::string text) : text_(std::move(text)) {
      if (auto eof = text_.find('\x1a'); eof != std::string::npos) text_.resize(eof);
    }
    bool atEnd() override { return pos_ >= text_.size(); }
    bool readLine(std::string& line) override {
      if (atEnd()) return false;
      // CR, LF and CR LF each end one line, so "A\r\nB" gives A and B, while "A\n\rB" gives A, an
      // empty line and B. A line end at the very end of the text adds no empty line.
      auto end = text_.find_first_of("\r\n", pos_);
      if (end == std::string::npos) end = text_.size();
      line = text_.substr(pos_, end - pos_);
      pos_ = end;
      if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      return true;
    }

   private:
    std::string text_;
    std::size_t pos_ = 0;
  };

  class Writer : public platform::OutputFile {
   public:
    // Keeps a reference, so the MemoryDos must outlive its writers.
    Writer(MemoryDos& dos, std::string key) : dos_(dos), key_(std::move(key)) {}
    void write(std::string_view bytes) override {
      // The error is taken before anything is added: a failing write leaves the file as it was.
      // Successful bytes show in `files` at once, without waiting for close.
      if (int e = dos_.take(dos_.writeErrors, key_)) throw platform::DosError(e, key_);
      dos_.files[key_] += bytes;
    }
    void close() override { ++dos_.closes; }

   private:
    MemoryDos& dos_;
    std::string key_;
  };

  std::unique_ptr<platform::InputFile> openInput(const std::string& path) override {
    auto key = scan::toUpper(path);
    // A queued error comes before the lookup, so it strikes even where no file exists; a queued 0
    // for a missing file still ends in error 53.
    if (int e = take(openErrors, key)) throw platform::DosError(e);
    auto it = files.find(key);
    if (it == files.end()) throw platform::DosError(53);
    return std::make_unique<Reader>(it->second);
  }
  std::unique_ptr<platform::OutputFile> openOutput(const std::string& path) override {
    auto key = scan::toUpper(path);
    // Noted before the error check, so failed attempts are listed too.
    outputOpens.push_back(key);
    if (int e = take(openErrors, key)) throw platform::DosError(e, key);
    // Reached only when the open succeeds: a failed open keeps the old contents.
    files[key].clear();
    return std::make_unique<Writer>(*this, key);
  }
  void remove(const std::string& path) override { files.erase(scan::toUpper(path)); }
  bool exists(const std::string& path) override { return files.count(scan::toUpper(path)) > 0; }
  char currentDrive() override { return 'C'; }
  std::string currentDirectory() override { return "C:\\"; }
  void changeDrive(std::string_view) override {}
  std::vector<platform::DirEntry> search(const std::string&) override {
    throw platform::DosError(53);
  }
  std::uint64_t freeSpace(const std::string&) override { return 0; }
  std::string programPath() override { return program; }
  void runCommand(const std::string&) override {}

  bool has(const std::string& path) const { return files.count(scan::toUpper(path)) > 0; }
  // Asking for an unknown path creates an empty file there, so a test of existence has to call
  // has() first.
  const std::string& file(const std::string& path) { return files[scan::toUpper(path)]; }
  void put(const std::string& path, std::string text) {
    files[scan::toUpper(path)] = std::move(text);
  }

  std::map<std::string, std::string> files;
  // Input and output opens draw on the same queue. With {0, 53} the first open goes through, the
  // second fails with 53, and later ones succeed again.
  std::map<std::string, std::deque<int>> openErrors;   // by upper-cased path
  std::map<std::string, std::deque<int>> writeErrors;  // by upper-cased path
  std::vector<std::string> outputOpens;
  int closes = 0;
  std::string program = "C:\\TOOLS\\QXREF.EXE";

 private:
  // Uses up one entry per call and gives 0, meaning no error, when the path has no queue or its
  // queue has run out.
  int take(std::map<std::string, std::deque<int>>& errors, const std::string& key) {
    auto it = errors.find(key);
    if (it == errors.end() || it->second.empty()) return 0;
    int e = it->second.front();
    it->second.pop_front();
    return e;
  }
};

class FrozenClock : public platform::Clock {
 public:
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  // Returns at once and notes the length asked for, so waits cost no test time.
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
  // The two lists grow together: visiblePages[i] is the page that pictures[i] shows. The text
  // passed in is not kept.
  void logScreen(std::string_view) override {
    pictures.push_back(console_.pageText(console_.visiblePage()));
    visiblePages.push_back(console_.visiblePage());
  }

  // Each character one key; "\r" is Enter.
  void type(std::string_view text) {
    for (char c : text) keys.keys.emplace_back(1, c);
  }

  // Row `row` (1-based) of picture `n`; a negative n counts from the last.
  std::string pictureRow(int n, int row) const {
    // With 5 pictures, n = -1 gives index 4. Going back too far wraps to a huge index, which at()
    // answers with an exception.
    const std::string& p = pictures.at(n < 0 ? pictures.size() + n : n);
    // Rows lie 81 characters apart, 80 columns and one separator: row 1 starts at 0, row 3 at 162.
    return p.substr(static_cast<std::size_t>(row - 1) * 81, 80);
  }
  // How many pictures show the text.
  int picturesWith(std::string_view text) const {
    int count = 0;
    // A picture counts once, however often it holds the text.
    for (const auto& p : pictures) count += p.find(text) != std::string::npos;
    return count;
  }

  NullDisplay display;
  ScriptKeyboard keys;
  MemoryDos dosFake;
  FrozenClock clockFake;
  std::vector<std::string> pictures;
  std::vector<int> visiblePages;

 private:
  // Must stay declared after `display`: members are built in declaration order, and the
  // constructor passes `display` to the console.
  platform::Console console_;
};

}  // namespace qx::setup::testing

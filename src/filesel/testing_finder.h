/*
 * Lets the finder run without a real console or disk. FakeScreen turns FinderIo calls into page
 * contents and feeds keys and typed lines from one queue; FakeDos answers searches from a map of
 * directories and records each request; FakeHost hands that DOS on. A test fills the input,
 * outcomes and directories first, runs the finder, then reads the pages, prompts and searches. An
 * empty input queue ends the run with InputExhausted.
 */
#pragma once

// Test doubles for the finder: a screen that follows the console's PRINT rules, a scripted
// keyboard, a DOS with a fixture tree in memory and a host around them.

#include <array>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "filesel/finder_io.h"
#include "platform/host.h"

namespace qx::filesel::testing {

// 80 x 25 cells on four pages; a line end at row 24 scrolls rows 1-24; column 80 wraps.
class FakeScreen : public FinderIo {
 public:
  struct Page {
    std::array<std::string, 26> rows;  // 1-based, 80 characters each
    std::array<std::string, 26> attrs;
    int row = 1, col = 1;
    // Set when a character lands in column 80. The move to the next row waits for another
    // character, so a full row followed by a newline goes down one row, not two.
    bool wrapPending = false;
  };

  FakeScreen() {
    for (auto& p : pages) clearPage(p);
  }

  // Keys for waitKey and lines for inputLine, in the order the finder asks for them.
  std::deque<std::string> input;
  std::vector<int> errorsShown;
  std::deque<int> outcomes;  // for the error screen; re-enter when none is left
  int bells = 0;
  std::array<Page, 4> pages;
  int active = 0, visible = 0;
  std::vector<std::string> prompts;

  std::string row(int r, int page = 0) const { return pages[page].rows[r]; }
  char attrAt(int r, int c, int page = 0) const { return pages[page].attrs[r][c - 1]; }
  bool shows(std::string_view text) const {
    for (int r = 1; r <= 25; ++r)
      if (pages[visible].rows[r].find(text) != std::string::npos) return true;
    return false;
  }

  void setActivePage(int p) override { active = p; }
  void setVisiblePage(int p) override { visible = p; }
  // The background goes into the high four bits and the foreground into the low ones: color(0, 7)
  // gives 0x70.
  void color(int fg, int bg) override { attr_ = static_cast<char>((bg << 4) | fg); }
  void cls() override { clearPage(pages[active]); }
  // A zero row or column keeps the current one, so locate(5, 0) changes only the row.
  void locate(int r, int c) override {
    Page& p = pages[active];
    if (r > 0) p.row = r;
    if (c > 0) p.col = c;
    p.wrapPending = false;
  }
  int cursorRow() override { return pages[active].row; }
  void print(std::string_view text) override {
    for (char ch : text) put(ch);
  }
  void newline() override {
    Page& p = pages[active];
    p.wrapPending = false;
    advance(p);
  }
  std::uint8_t charAt(int r, int c) override {
    return static_cast<std::uint8_t>(pages[active].rows[r][c - 1]);
  }
  void bell() override { ++bells; }
  platform::Key waitKey() override { return next(); }
  std::string inputLine(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    // Taken before anything is printed: when the script is used up, the prompt is already in
    // prompts but does not reach the screen.
    std::string answer = next();
    print(prompt);
    print(answer);
    newline();
    return answer;
  }
  int showErrorScreen(const platform::DosError& error) override {
    errorsShown.push_back(error.number);
    if (outcomes.empty()) return 3;
    int o = outcomes.front();
    outcomes.pop_front();
    return o;
  }

 private:
  static void clearPage(Page& p) {
    for (auto& r : p.rows) r.assign(80, ' ');
    for (auto& a : p.attrs) a.assign(80, 0x07);
    p.row = p.col = 1;
    p.wrapPending = false;
  }
  // On row 24 the cursor stays and the text moves: row 1 is lost and row 24 is blanked in the
  // current colour. Row 25 is not moved, so a status line there survives.
  void advance(Page& p) {
    p.col = 1;
    if (p.row < 24) {
      ++p.row;
      return;
    }
    for (int r = 1; r < 24; ++r) {
      p.rows[r] = p.rows[r + 1];
      p.attrs[r] = p.attrs[r + 1];
    }
    p.rows[24].assign(80, ' ');
    p.attrs[24].assign(80, attr_);
  }
  void put(char ch) {
    Page& p = pages[active];
    // The wrap left over from column 80 has to happen first, or this character would overwrite the
    // last one.
    if (p.wrapPending) {
      p.wrapPending = false;
      advance(p);
    }
    p.rows[p.row][p.col - 1] = ch;
    p.attrs[p.row][p.col - 1] = attr_;
    if (p.col == 80)
      p.wrapPending = true;
    else
      ++p.col;
  }
  std::string next() {
    if (input.empty()) throw platform::InputExhausted{"script ran out"};
    std::string s = input.front();
    input.pop_front();
    return s;
  }
  // One colour for all pages, whereas each page has its own cursor; clearing a page does not
  // change it.
  char attr_ = 0x07;
};

// DOS with a tree in memory. Directories are keyed "C:\SUB\DEEP" in capitals; masks match
// DOS names with "*" and "?" the DOS way (the name and the extension apart).
class FakeDos : public platform::Dos {
 public:
  struct Node {
    std::string hostName;
    std::string dosName;
    bool isDirectory = false;
  };
  std::map<std::string, std::vector<Node>> dirs;
  std::uint64_t free = 1234567;
  std::vector<std::string> searches;
  std::vector<std::string> freeQueries;
  std::deque<int> failNextSearches;  // error numbers to throw before searching

  void addDir(const std::string& key, std::vector<Node> nodes) { dirs[key] = std::move(nodes); }

  // Checks run in a fixed order: a queued failure, then an unknown drive (71), a missing directory
  // (76) and no match (53). The pattern is recorded before any of them, so failed searches count
  // too.
  std::vector<platform::DirEntry> search(const std::string& pattern) override {
    searches.push_back(pattern);
    if (!failNextSearches.empty()) {
      int n = failNextSearches.front();
      failNextSearches.pop_front();
      throw platform::DosError(n);
    }
    std::string up;
    // Directory keys are in capitals with backslashes, so "c:/sub" must become "C:\SUB" to be
    // found.
    for (char c : pattern) up += (c >= 'a' && c <= 'z') ? char(c - 32) : (c == '/' ? '\\' : c);
    if (up.size() < 2 || up[1] != ':' || !dirs.contains(up.substr(0, 2)))
      throw platform::DosError(71);
    std::string dir = up, mask = "*.*";
    // Without a closing backslash or colon, the last part is taken as a mask even if it names a
    // directory. "C:\S*" splits into "C:\" and "S*"; "C:*.BAS" has no backslash and splits after
    // the colon.
    if (!up.ends_with("\\") && !up.ends_with(":")) {
      auto cut = up.rfind('\\');
      if (cut == std::string::npos) cut = 1;
      dir = up.substr(0, cut + 1);
      mask = up.substr(cut + 1);
    }
    while (dir.size() > 2 && dir.ends_with("\\")) dir.pop_back();
    auto it = dirs.find(dir);
    if (it == dirs.end()) throw platform::DosError(76);
    std::vector<platform::DirEntry> out;
    bool all = mask == "*.*";
    // Dot entries appear only below the root and without a narrowing mask. An empty subdirectory
    // therefore still lists two entries, while a mask that matches nothing leaves the list empty
    // and ends in 53.
    if (all && dir.size() > 2) {
      out.push_back({".", ".", true});
      out.push_back({"..", "..", true});
    }
    for (const Node& n : it->second)
      if (all || matches(mask, n.dosName)) out.push_back({n.hostName, n.dosName, n.isDirectory});
    if (out.empty()) throw platform::DosError(53);
    return out;
  }
  std::uint64_t freeSpace(const std::string& path) override {
    freeQueries.push_back(path);
    return free;
  }

  std::unique_ptr<platform::InputFile> openInput(const std::string&) override { std::abort(); }
  std::unique_ptr<platform::OutputFile> openOutput(const std::string&) override { std::abort(); }
  void remove(const std::string&) override { std::abort(); }
  bool exists(const std::string&) override { std::abort(); }
  char currentDrive() override { return 'C'; }
  std::string currentDirectory() override { return "C:\\"; }
  void changeDrive(std::string_view) override { std::abort(); }
  std::string programPath() override { return "C:\\QXREF.EXE"; }
  void runCommand(const std::string&) override {}

 private:
  // A star accepts the rest of the name at once, so mask characters after it have no effect. A
  // question mark also matches past the end: "A?" takes "A". The final test refuses longer names,
  // so "AB" does not take "ABC".
  static bool matchPart(std::string_view mask, std::string_view name) {
    size_t i = 0;
    for (; i < mask.size(); ++i) {
      if (mask[i] == '*') return true;
      if (mask[i] == '?') continue;
      if (i >= name.size() || mask[i] != name[i]) return false;
    }
    return i >= name.size();
  }
  // A mask without a dot has an empty extension and matches only names without one: "S*" takes SUB
  // but not S.BAS.
  static bool matches(std::string_view mask, std::string_view name) {
    auto split = [](std::string_view s) {
      auto dot = s.find('.');
      return dot == std::string_view::npos ? std::pair{s, std::string_view{}}
                                           : std::pair{s.substr(0, dot), s.substr(dot + 1)};
    };
    auto [mb, me] = split(mask);
    auto [nb, ne] = split(name);
    return matchPart(mb, nb) && matchPart(me, ne);
  }
};

// A host whose only service the finder's core uses is DOS.
class FakeHost : public platform::Host {
 public:
  // Keeps only a reference, so the DOS must outlive this host.
  explicit FakeHost(platform::Dos& dos) : dos_(dos) {}
  platform::Console& console() override { std::abort(); }
  platform::Keyboard& keyboard() override { std::abort(); }
  platform::Dos& dos() override { return dos_; }
  platform::Clock& clock() override { std::abort(); }
  std::string commandTail() override { return {}; }
  void logScreen(std::string_view) override {}

 private:
  platform::Dos& dos_;
};

}  // namespace qx::filesel::testing

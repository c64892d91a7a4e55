/*
 * Lets the user walk through drives and directories on a text screen and returns the full path of
 * the file picked, or an empty string when no drive is given. Finder::run() moves between steps:
 * ask for a drive, list, move the highlight, set a mask, confirm. FileselState carries the place
 * between them: pathStack holds the folder for each depth, level the current depth, and searchPath
 * what is listed next. The screen doubles as data, because navigation reads its cells back from
 * the console, while cells_ keeps the host names behind them.
 */
#include "filesel/file_finder.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "filesel/finder_listing.h"
#include "platform/dos/file_spec.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"
#include "text/basic_text.h"

namespace qx::filesel {

namespace {

using session::kMaxLevel;
// Compared with a whole cell read from the screen, so it must be exactly kCellReadWidth characters
// long to match.
constexpr std::string_view kDotCell = "        .   <DIR>";
constexpr std::string_view kDirMark = "<DIR>";
// The least number of blanks written over the free-space line; a longer line is blanked to its
// full length.
constexpr int kFreeLineBlanks = 22;

// The row counts from the first row given to drawHelp(), while the column is absolute.
struct HelpLine {
  int rowOffset;
  int col;
  std::string_view text;
};

constexpr HelpLine kDriveHelp[] = {
    {0, 27, "File Finder Control Program"},
    {2, 17, "Enter a valid  (Ready and Online) drive letter."},
    {8, 10, "Use the arrow  keys to move around the next screens to select"},
    {9, 10, "a path (or paths). One at a time.  If  a path is selected you"},
    {10, 10, "will get another screen showing that path listing  and when a"},
    {11, 10, "file is selected  you  will be asked to verify that it is the"},
    {12, 10, "correct file"},
    {14, 18, "The 'End' key will back up one path at a time"},
    {16, 27, "File Finder Control Program"},
};

constexpr HelpLine kTooLargeHelp[] = {
    {0, 27, "File Finder Control Program"},
    {3, 10, "Directory too large  for  screen!  Use  insert  key (while in"},
    {4, 10, "directory screen) to set a DOS search mask and re-display the"},
    {5, 10, "directory screen (That is if the  file you want is not on the"},
    {6, 10, "current screen)"},
    {10, 26, "To Continue press the 'CR' key"},
    {12, 27, "File Finder Control Program"},
};

enum class Step { start, list, navigate, mask, confirm };

// Where the listing recovery sends the finder.
enum class Listed { ok, restart, mask };

// Blanks inside the text go too, so a padded "AB   .C" becomes "AB.C".
std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

class Finder {
 public:
  Finder(session::Session& session, FileselState& state)
      : session_(session), con_(session.host.console()), st_(state) {}

  std::string run() {
    Step step = Step::start;
    for (;;) {
      switch (step) {
        case Step::start:
          if (!askDrive()) return {};
          step = Step::list;
          break;
        case Step::list:
          step = listAndCheck();
          break;
        case Step::navigate:
          step = navigate();
          break;
        case Step::mask:
          askMask();
          step = Step::list;
          break;
        case Step::confirm:
          if (confirm()) return pathCapitals(chosen_);
          // An N goes back to the drive question, which also clears the path stack that select()
          // has pushed the file onto.
          step = Step::start;
          break;
      }
    }
  }

 private:
  bool mono() const { return session_.monochromeDisplay; }
  void printAt(int row, int col, std::string_view text) {
    con_.locate(row, col);
    con_.printLine(text);
  }
  // A folder path here ends in a backslash, so names and masks are appended to it directly. Once a
  // file is chosen the slot may hold that file's path instead, until askDrive() starts over.
  std::string& slot() { return st_.pathStack[st_.level]; }

  bool askDrive() {
    for (auto& s : st_.pathStack) s.clear();
    con_.color(15, 0);
    con_.setActivePage(0);
    con_.setVisiblePage(0);
    con_.cls();
    st_.level = 0;
    finderHelp(1, 1);
    printAt(23, 20, "Enter Base Drive Letter  a-z ? ");
    platform::Key key = session::promptKey(session_);
    // Enter or an extended key, which starts with a zero byte, leaves the finder. Other keys are
    // taken as the drive unchecked; if the listing then reports a bad path, recover() leads back
    // here.
    if (key.empty() || key[0] == platform::kEnter || key[0] == '\0') return false;
    st_.pathStack[0] = key + ":\\";
    st_.searchPath = st_.pathStack[0];
    return true;
  }

  void finderHelp(int mode, int firstRow) {
    if (mode == 1) {
      con_.cls();
      drawHelp(kDriveHelp, firstRow);
      con_.locate(firstRow + 17, 37);
    } else if (mode == 2) {
      // With colour the help goes to page 1 and the listing on page 0 survives it. A monochrome
      // display has the help drawn over the listing, which is why listAndCheck() lists again.
      if (!mono()) con_.setActivePage(1);
      con_.cls();
      drawHelp(kTooLargeHelp, firstRow);
      con_.setVisiblePage(mono() ? 0 : 1);
      con_.locate(firstRow + 13, 1);
      // The answer is dropped; the call is there to wait for the user.
      session::promptAnswer(session_, " ");
      con_.setActivePage(0);
      con_.setVisiblePage(0);
    }
  }

  template <size_t N>
  void drawHelp(const HelpLine (&lines)[N], int firstRow) {
    for (const HelpLine& l : lines) printAt(firstRow + l.rowOffset, l.col, l.text);
  }

  // writeListing() leaves row 1 blank, so text in its first 42 columns shows that the listing has
  // scrolled.
  Step listAndCheck() {
    Listed r = listDirectory();
    if (r == Listed::ok && !rowStartsBlank(1, 42)) {
      // The listing scrolled: its first entries are gone from the screen.
      finderHelp(2, 5);
      if (mono()) r = listDirectory();
    }
    switch (r) {
      case Listed::ok:
        return Step::navigate;
      case Listed::restart:
        return Step::start;
      case Listed::mask:
        return Step::mask;
    }
    return Step::start;
  }

  bool rowStartsBlank(int row, int width) {
    for (int c = 1; c <= width; ++c)
      if (con_.charAt(row, c) != ' ') return false;
    return true;
  }

  // Repeats the same search until it succeeds or recover() names another step; each round starts
  // on a cleared screen.
  Listed listDirectory() {
    for (;;) {
      con_.color(7, 0);
      con_.cls();
      try {
        writeListing();
        break;
      } catch (const platform::DosError& e) {
        if (auto where = recover(e)) return *where;
      }
    }
    // The free-space line is not a cell: blank it so it cannot be selected.
    con_.locate(con_.cursorRow() - 1, 1);
    con_.print(std::string(std::max(kFreeLineBlanks, freeLineLength_), ' '));
    std::string status = st_.searchPath.substr(0, 79);
    // Padded to 79 characters, which leaves column 80 of the bottom row unwritten.
    status.resize(79, ' ');
    con_.locate(25, 1);
    con_.print(status);
    con_.locate(1, 1);
    return Listed::ok;
  }

  // cells_ is addressed by screen row, so it has to scroll along with the screen; otherwise a
  // highlighted cell would yield the name of another entry.
  void lineEnd() {
    if (con_.cursorRow() >= kListingRows) cells_.scrollUp();
    con_.newline();
  }

  void writeListing() {
    cells_.clear();
    std::vector<platform::DirEntry> entries = session_.host.dos().search(st_.searchPath);
    // A search that finds nothing fails as DOS's does; the highlight needs one cell.
    if (entries.empty()) throw platform::DosError(platform::kFileNotFound);
    // Entries start on row 2. The blank row 1 serves the scroll test in listAndCheck(), and
    // navigate() begins at row 2.
    lineEnd();
    int col = 1;
    for (const platform::DirEntry& e : entries) {
      // navigate() takes column 55 as the last one, so this limit, that one and kCellWidth have to
      // be changed together.
      if (col >= 63) {
        lineEnd();
        col = 1;
      }
      cells_.place(con_.cursorRow(), col, {e.hostName, e.isDirectory});
      con_.print(cellText(e));
      col += kCellWidth;
    }
    lineEnd();
    double free =
        static_cast<double>(session_.host.dos().freeSpace(platform::driveOf(st_.searchPath)));
    std::string freeLine = text::printedNumber(free) + "Bytes free";
    freeLineLength_ = static_cast<int>(freeLine.size());
    con_.print(freeLine);
    lineEnd();
  }

  // The listing recovery. Gives where to go on, or nothing to list again.
  std::optional<Listed> recover(const platform::DosError& e) {
    const int n = e.number;
    const bool badPath = n == platform::kDiskNotReady || n == platform::kPathNotFound;
    if (badPath) {
      printAt(5, 1, st_.searchPath + "  not a valid disk or path or both ");
      con_.newline();
      con_.printLine(" enter 'cr' to enter a correct drive or path ");
    } else if (n == platform::kFileNotFound) {
      printAt(5, 1, st_.searchPath + "  mask not valid   no files found ");
      con_.newline();
      con_.printLine(" enter 'cr' to renter a new  mask  ");
    }
    // The error screen runs for all error numbers, the two kinds above merely get a hint first. If
    // the user does not quit, a bad path leads to the drive question, a search without files to
    // the mask, and anything else to another try.
    int outcome = session::errorScreenOutcome(session_, e);
    if (outcome == session::kOutcomeQuit || outcome == session::kOutcomeFatal) {
      con_.printLine(" program Problem ");
      throw session::ProgramExit{1};
    }
    if (badPath) return Listed::restart;
    if (n == platform::kFileNotFound) return Listed::mask;
    return std::nullopt;
  }

  std::string readCell(int row, int col) {
    std::string cell(kCellReadWidth, ' ');
    for (int i = 0; i < kCellReadWidth; ++i) cell[i] = static_cast<char>(con_.charAt(row, col + i));
    return cell;
  }

  void writeCell(int row, int col, const std::string& cell, int fg, int bg) {
    con_.locate(row, col);
    con_.color(fg, bg);
    con_.printLine(cell);
    // Back to the normal colours, so that later output is not inverted.
    con_.color(7, 0);
  }

  // Left of column 1 wraps to 55 and right of 55 to 1; below the last listing row comes row 2. A
  // blank cell sends the highlight to row 2, column 1: going up from row 2 reaches the blank row 1
  // and so ends there. That first cell must hold an entry or the loop would never stop, which is
  // why writeListing() rejects an empty result.
  Step navigate() {
    int row = 2, col = 1;
    for (;;) {
      if (col < 1) col = 55;
      if (row < 1) row = 1;
      if (row > kListingRows) row = 2;
      if (col > 55) col = 1;
      std::string cell = readCell(row, col);
      if (cell == std::string(kCellReadWidth, ' ')) {
        row = 2;
        col = 1;
        continue;
      }
      writeCell(row, col, cell, 0, 7);
      for (bool moved = false; !moved;) {
        platform::Key key = session::promptKey(session_);
        if (key.size() == 1 && key[0] == platform::kEnter) {
          if (auto next = select(row, col, cell)) return *next;
          continue;
        }
        // Arrows, End and Insert arrive as a zero byte followed by a scan code; other keys leave
        // the highlight alone.
        if (key.size() < 2 || key[0] != '\0') continue;
        const int scan = static_cast<unsigned char>(key[1]);
        if (scan == platform::kScanEnd) return upOneLevel();
        if (scan == platform::kScanInsert) return Step::mask;
        if (scan != platform::kScanUp && scan != platform::kScanDown &&
            scan != platform::kScanLeft && scan != platform::kScanRight)
          continue;
        // The old cell gets its normal colours back before the position changes, or it would stay
        // highlighted.
        writeCell(row, col, cell, 7, 0);
        if (scan == platform::kScanUp) --row;
        if (scan == platform::kScanDown) ++row;
        if (scan == platform::kScanLeft) col -= kCellWidth;
        if (scan == platform::kScanRight) col += kCellWidth;
        moved = true;
      }
    }
  }

  // Above the base folder there is just the drive question, which resets the level. Otherwise the
  // parent is listed without a mask, as the slot holds none.
  Step upOneLevel() {
    if (--st_.level < 0) return Step::start;
    st_.searchPath = slot();
    return Step::list;
  }

  // Enter on the highlighted cell; nothing when the finder stays where it is.
  std::optional<Step> select(int row, int col, const std::string& cell) {
    if (cell == kDotCell) return upOneLevel();
    const ListedCells::Cell* listed = cells_.at(row, col);
    if (cell.ends_with(kDirMark)) {
      if (st_.level >= kMaxLevel) {
        con_.bell();  // no slot left for a deeper path
        return std::nullopt;
      }
      std::string name;
      if (listed) {
        name = pathCapitals(listed->hostName);
      } else {
        // No entry is known at this place, so the name is taken from the screen: "AB <DIR>"
        // becomes "AB<DIR>", and cutting the mark leaves "AB".
        name = withoutBlanks(text::toUpper(cell));
        name.resize(name.size() - kDirMark.size());
      }
      // slot() depends on the level, so the new path is built before the level goes up: "C:\" and
      // BIN give "C:\BIN\" one level deeper.
      st_.pathStack[st_.level + 1] = slot() + name + "\\";
      ++st_.level;
      st_.searchPath = slot();
      return Step::list;
    }
    chosen_ = slot() + (listed ? listed->hostName : withoutBlanks(cell));
    // At the deepest level there is no slot for the file, which does no harm since confirm() and
    // run() work from chosen_.
    if (st_.level < kMaxLevel) {
      st_.pathStack[st_.level + 1] = chosen_;
      ++st_.level;
    }
    return Step::confirm;
  }

  void askMask() {
    for (;;) {
      con_.cls();
      printAt(10, 1, "current search path is  " + st_.searchPath);
      con_.newline();
      con_.printLine("enter a DOS path or file.ext mask");
      std::string mask = session::promptAnswer(session_, "a 'cr' is no search mask  ? ");
      con_.newline();
      con_.printLine(" new search path is  " + slot() + mask);
      con_.newline();
      con_.newline();
      std::string answer = session::promptAnswer(session_, "is this ok ? y/n  ? ");
      if (text::toUpper(answer) == "Y") {
        st_.searchPath = slot() + mask;
        return;
      }
    }
  }

  bool confirm() {
    con_.cls();
    printAt(12, 1, pathCapitals(chosen_));
    // Anything but Y or N repeats the question.
    for (;;) {
      std::string answer =
          text::toUpper(session::promptAnswer(session_, "is this correct ? y/n ? "));
      if (answer == "N") {
        con_.cls();
        return false;
      }
      if (answer == "Y") {
        con_.color(15, 0);
        return true;
      }
    }
  }

  session::Session& session_;
  platform::Console& con_;
  FileselState& st_;
  ListedCells cells_;
  int freeLineLength_ = 0;
  std::string chosen_;  // the file chosen, as a full path
};

}  // namespace

// The Finder lives for one call, while `state` keeps the last path and level for the caller. A new
// call clears the stack before using it.
std::string runFileFinder(session::Session& session, FileselState& state) {
  return Finder(session, state).run();
}

}  // namespace qx::filesel

#pragma once

#include <array>
#include <string>

namespace qx::session {

// The deepest $INCLUDE nesting the program follows, the main source being level 1.
inline constexpr int kMaxLevel = 10;

// The files being read, as the listing's page headers and the error screen name them. The
// first pass writes it; the report load counts its records again.
struct SourcePosition {
  int level = 0;                                 // 1 = main source; 0 before the pass
  std::array<std::string, kMaxLevel + 1> names;  // slot 0 unused
  long physicalLineCount = 0;                    // the line reached
  long recordCount = 0;                          // the work-file records written or loaded

  // Where each open file began in the count of lines, and how many lines its includes took,
  // so that a message can name the line of the file itself.
  std::array<long, kMaxLevel + 1> firstLine{};
  std::array<long, kMaxLevel + 1> nestedLines{};
  bool reading = false;  // between the main source's opening and its end
  int entered = 0;       // the file entered last; above `level` while an include opens

  void enterFile(int atLevel) {
    firstLine[atLevel] = physicalLineCount;
    nestedLines[atLevel] = 0;
    reading = true;
    entered = atLevel;
  }
  void leaveFile(int atLevel) {
    entered = atLevel - 1;
    if (atLevel > 1) nestedLines[atLevel - 1] += physicalLineCount - firstLine[atLevel];
    else reading = false;
  }
  long lineInFile(int atLevel) const {
    return physicalLineCount - firstLine[atLevel] - nestedLines[atLevel];
  }
  // The line of the $INCLUDE that opened the file at `atLevel` (above 1), in its includer.
  long includedAtLine(int atLevel) const {
    return firstLine[atLevel] - firstLine[atLevel - 1] - nestedLines[atLevel - 1];
  }
};

}  // namespace qx::session

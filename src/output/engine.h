#pragma once

#include <string>
#include <string_view>

#include "output/output_state.h"
#include "setup/setup_state.h"

namespace qx::output {

// What the engine needs from the outside world. Everything else it does is arithmetic on
// OutputState and the three page settings.
class OutputPort {
 public:
  virtual ~OutputPort() = default;
  // One line to the output channel; the port adds CR LF. A line is written whole or, after
  // a failure, retried whole by the port, so the engine never sees a half-written line.
  virtual void writeLine(std::string_view bytes) = 0;
  // The same for a line with room for the CR LF in the two bytes after it, which the port
  // may overwrite: the usual row goes out without being copied.
  virtual void writeLineInPlace(char* bytes, std::size_t size) = 0;
  virtual std::string date() = 0;        // mm-dd-yyyy
  virtual std::string time() = 0;        // hh:mm:ss
  virtual std::string sourceName() = 0;  // the file being read, for page headers
  // Called at the start of every cellOutput call (the screen cursor goes to row 22).
  // Pure, like writeLineInPlace: with a default body the compiler tests for it on every call.
  virtual void enterCellOutput() = 0;
};

inline constexpr int kPageHeaderRule = 197;

// The cell, row and page engine over the program's output state. Cheap to build: it holds
// only references, so each call from the program makes a fresh one.
class Engine {
 public:
  Engine(OutputState& state, setup::SetupState& settings, OutputPort& port)
      : s_(state), settings_(settings), port_(port) {}

  void cellOutput(std::string_view text, double action);
  int advanceLines(int n);
  void printPageHeader(std::string_view title, std::string_view fileName, int ruleCode, int width,
                       int extraRule);
  void printSectionHeader(std::string_view title);

  int width() const { return settings_.layoutWidth; }
  // Asked for every line: a length and one byte, not a string comparison.
  bool pageControlOn() const {
    const std::string& ff = settings_.formFeedText;
    return ff.size() == 1 && ff[0] == '\f';
  }

 private:
  void layout();
  void addCell(std::string_view text);
  void placeCell(std::string_view text);
  void placeScattered(std::string_view text);
  // A row whose cells a reset has put out of order, put together in `out`.
  std::string_view assembleScattered(std::string& out) const;
  static std::string_view trimRight(std::string_view row);
  void endRow(std::string_view text);
  void printScatteredRow();
  void pageStep(std::string_view text, bool pageBreak);
  // `inBuffer`: the row is the whole of the row buffer, which has room for the CR LF after it.
  void printRow(std::string_view row, bool inBuffer);
  void printWrapped(std::string_view row);
  int countLines(int n);  // advanceLines, inlined where rows end
  // The header of a page the last line count has just begun.
  void pageHeaderAtTop();
  void printTopHeader();
  void addToLineCounter(int n);

  OutputState& s_;
  setup::SetupState& settings_;
  OutputPort& port_;
};

}  // namespace qx::output

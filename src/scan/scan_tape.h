#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "scan/logical_line.h"
#include "scan/progress.h"

// What the scan of some lines gave its sinks, kept as bytes so that it can be given to the real
// sinks later, in the same order, on another thread.
namespace qx::scan {

class Tape {
 public:
  void clear() { bytes_.clear(); }
  const std::string& bytes() const { return bytes_; }
  // Gives the memory back when one huge line made it grow far past the usual.
  void trim(size_t keep);

  void cell(std::string_view text, double action);
  void record(std::string_view upperText);
  void rule(char c);
  void workingRow(WorkingLabel label);
  void lineProgress(long count);
  // The end of a line's calls: what became of the line, and its include copy when it is
  // complete (the only case the read loop looks at the copy).
  void lineEnd(LineOutcome outcome, std::string_view includeCopy);

 private:
  void tagged(char tag, std::string_view text);
  std::string bytes_;
};

// The sinks of a scan that writes to a tape. The rules go on the tape whole: their width is
// asked of the real sink when they are played.
class TapeSink final : public classify::ItemSink {
 public:
  void cellOutput(std::string_view text, double action) override { tape->cell(text, action); }
  void appendRecord(std::string_view upperText) override { tape->record(upperText); }
  int layoutWidth() override { return 0; }  // never asked: ruleCell is taped
  void ruleCell(char c) override { tape->rule(c); }

  Tape* tape = nullptr;
};

class TapeProgress final : public Progress {
 public:
  void workingRow(WorkingLabel label) override { tape->workingRow(label); }
  void lineProgress(long count) override { tape->lineProgress(count); }

  Tape* tape = nullptr;
};

// Where a line's calls ended on the tape.
struct TapedLineEnd {
  bool reached = false;  // false: the tape ended first (the scan of the line failed)
  LineOutcome outcome = LineOutcome::dropped;
  std::string_view includeCopy;  // into the tape
};

// Gives the calls of one line, from `at` on, to the sinks, and moves `at` past its end.
TapedLineEnd playLine(const char*& at, const char* end, classify::ItemSink& items,
                      Progress& progress);

}  // namespace qx::scan

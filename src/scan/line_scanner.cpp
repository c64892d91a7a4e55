#include "scan/line_scanner.h"

#include <string_view>

#include "scan/include_line.h"
#include "scan/line_pipeline.h"
#include "scan/logical_line.h"

namespace qx::scan {

namespace {

template <class Op>
decltype(auto) attempt(ScanRun& run, Op&& op) {
  for (;;) {
    try {
      return op();
    } catch (const platform::DosError& e) {
      run.handleError(e);
    }
  }
}

// Each line's items out before the next line is read.
class InStepScanner final : public LineScanner {
 public:
  explicit InStepScanner(ScanRun& run) : run_(run) {}

  ScanStop scanOn(platform::InputFile& source) override {
    // The line is a view into the source's buffer, valid until the source is read again.
    std::string_view line;
    for (;;) {
      run_.pollPauseKeys();
      if (!attempt(run_, [&] { return source.readLineView(line); })) return ScanStop::end;
      run_.state.physicalLineCount = ++run_.lineCount;
      // Nearly every line leaves no copy, and so nothing to follow.
      if (processLogicalLine(scan_, line) == LineOutcome::complete &&
          !run_.state.includeLineCopy.empty())
        return ScanStop::include;
    }
  }

 private:
  ScanRun& run_;
  LineScan scan_{run_.state, run_.items, run_.progress};
};

// The scan on threads of its own, the reads running ahead of the items (see LinePipeline).
class PipelinedScanner final : public LineScanner, private LinePipeline::Hooks {
 public:
  PipelinedScanner(ScanRun& run, unsigned scanThreads)
      : run_(run), count_(run.lineCount), pipeline_(run.items, run.progress, *this, scanThreads) {}

  bool running() const { return pipeline_.running(); }
  void finish() override { pipeline_.endThreads(); }

  ScanStop scanOn(platform::InputFile& source) override {
    std::string_view line;
    for (;;) {
      if (!readAfterPlayed(source, line)) {
        pipeline_.drain();
        pollForTurn();
        return ScanStop::end;
      }
      pipeline_.add(line, ++count_);
      // Only a line that mentions $INCLUDE can leave a copy: the scan looks for the keyword in
      // a part of the line whose TABs became blanks, and the keyword holds no blank.
      if (mayMentionInclude(line) && mentionsInclude(line)) {
        pipeline_.drain();
        if (pipeline_.lastOutcome() == LineOutcome::complete &&
            !pipeline_.lastIncludeCopy().empty()) {
          run_.state.includeLineCopy = pipeline_.lastIncludeCopy();
          return ScanStop::include;
        }
      }
    }
  }

 private:
  // Before each line's items are played: the pause keys are polled where the scan in step
  // polls them, and the line count is the one an error screen of the line shows.
  void beforeLine(long number) override {
    pollForTurn();
    run_.lineCount = number;
  }
  // The poll of a turn, unless it was made ahead.
  void pollForTurn() {
    if (!polledAhead_) run_.pollPauseKeys();
    polledAhead_ = false;
  }

  // A failed read is handled only once the lines read before it are played and the keys are
  // polled, as the scan in step polls them before the read; the poll then stands for the
  // turn of the line that the read gives at last.
  bool readAfterPlayed(platform::InputFile& source, std::string_view& line) {
    try {
      return source.readLineView(line);
    } catch (const platform::DosError& e) {
      pipeline_.drain();
      run_.pollPauseKeys();
      polledAhead_ = true;
      run_.handleError(e);
    }
    return attempt(run_, [&] { return source.readLineView(line); });
  }

  ScanRun& run_;
  long count_;  // the lines read
  bool polledAhead_ = false;
  LinePipeline pipeline_;
};

}  // namespace

std::unique_ptr<LineScanner> makeLineScanner(const platform::ThreadBudget& threads,
                                             bool readsCounted, ScanRun& run) {
  if (threads.scanThreads() > 0 && !readsCounted) {
    auto pipelined = std::make_unique<PipelinedScanner>(run, threads.scanThreads());
    if (pipelined->running()) return pipelined;
  }
  return std::make_unique<InStepScanner>(run);
}

}  // namespace qx::scan

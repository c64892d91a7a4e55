#pragma once

#include <functional>
#include <memory>

#include "classify/item_sink.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"
#include "platform/thread_budget.h"
#include "scan/progress.h"
#include "scan/scan_state.h"

namespace qx::scan {

// What the scan of the sources needs of the run.
struct ScanRun {
  // The pending continuation, the include copy and the scan's own line count.
  ScanState& state;
  classify::ItemSink& items;
  Progress& progress;
  long& lineCount;  // the physical lines read, as the error screen shows them
  std::function<void()> pollPauseKeys;
  // A failed read: returns to have it tried again, or throws.
  std::function<void(const platform::DosError&)> handleError;
};

// Where the scan of a source stopped, for the read loop to act.
enum class ScanStop {
  include,  // the last line scanned is complete and left its copy in state.includeLineCopy
  end,      // the source has no more lines
};

// Reads a source's physical lines and scans them into the run's sinks.
//
// Whichever the implementation, the items and progress calls are played to the sinks in
// source order, each line's after the pause keys were polled for it and `lineCount` was set
// to it, and a failed read is handled once the lines before it are played: every byte
// printed and recorded, and every screen picture, is that of the scan in step with the
// reads. The pipelined scan gets there by holding back whatever follows a line other than
// the next line's items (the end of a source, an $INCLUDE line, a failed read) until every
// line read before it is played.
class LineScanner {
 public:
  virtual ~LineScanner() = default;
  // Reads the lines of `source` and scans them, polling the pause keys before each read,
  // until a line leaves an include copy or the source ends; every line read is played then.
  virtual ScanStop scanOn(platform::InputFile& source) = 0;
  // The main source has ended: no line follows. Threads of the scan end here, so that the
  // parts that run next have them.
  virtual void finish() {}
};

// The scan on the budget's scan threads, or in step with the reads when it has none, when
// they cannot be started, or when `readsCounted` (reads that count against injected failures
// are not made ahead of the program).
std::unique_ptr<LineScanner> makeLineScanner(const platform::ThreadBudget& threads,
                                             bool readsCounted, ScanRun& run);

}  // namespace qx::scan

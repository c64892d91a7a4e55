#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "classify/item_sink.h"
#include "scan/logical_line.h"
#include "scan/progress.h"
#include "scan/scan_state.h"
#include "scan/scan_tape.h"

namespace qx::scan {

// The scan of physical lines on a thread of its own. The reading thread hands the lines over
// in batches; the scan writes what it gives its sinks on a tape; the reading thread plays each
// finished batch's tape to the real sinks, in order, when it next hands a batch over or
// drains. Every effect of a line on the real sinks, and the call before it, thus happens on
// the reading thread, in the order a scan in step with the reads would give them.
class LinePipeline {
 public:
  // Called on the reading thread before each line's calls are played.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void beforeLine(long number) = 0;
  };

  // A batch holds this many lines, or this many bytes, or one line however long.
  static constexpr size_t kBatchLines = 256;
  static constexpr size_t kBatchBytes = 64 * 1024;
  static constexpr size_t kBatches = 8;

  LinePipeline(classify::ItemSink& items, Progress& progress, Hooks& hooks);
  // Ends the thread: batches not yet played are dropped, as a scan that never got to them.
  ~LinePipeline();
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // False when no thread could be started: the pipeline must not be used then.
  bool running() const { return thread_.joinable(); }

  // Copies the line, the `number`-th physical line of the pass.
  void add(std::string_view line, long number) {
    Batch& b = batches_[submitted_ % kBatches];
    b.lines.push_back({b.bytes.size(), line.size(), number});
    b.bytes.append(line);
    if (b.lines.size() >= kBatchLines || b.bytes.size() >= kBatchBytes) submit();
  }
  // Plays every line added so far. What became of the last line played, and its include copy
  // (empty unless complete), are then in lastOutcome and lastIncludeCopy.
  void drain();
  LineOutcome lastOutcome() const { return lastOutcome_; }
  const std::string& lastIncludeCopy() const { return lastIncludeCopy_; }
  // The scan's own state; only between a drain and the next add.
  const ScanState& scanState() const { return state_; }

 private:
  struct LineSlot {
    size_t offset, length;
    long number;
  };
  // Each on cache lines of its own: the scan writes one batch's tape while the reading thread
  // fills the next batch.
  struct alignas(64) Batch {
    std::string bytes;
    std::vector<LineSlot> lines;
    Tape tape;
    size_t scanned = 0;          // lines whose calls are on the tape in full
    std::exception_ptr failure;  // the scan of line `scanned` failed so
  };

  void submit();
  void awaitFinished(size_t count);  // until `count` batches are finished
  bool anyFinished();                // whether a batch is finished and not yet played
  void play(Batch& b);
  void scan(Batch& b);  // on the scan's thread
  void run();

  classify::ItemSink& items_;
  Progress& progress_;
  Hooks& hooks_;
  std::array<Batch, kBatches> batches_;
  size_t submitted_ = 0;     // batches handed over; the reading thread's alone
  size_t played_ = 0;        // the reading thread's alone
  size_t finishedSeen_ = 0;  // finished_, as the reading thread last saw it
  LineOutcome lastOutcome_ = LineOutcome::dropped;
  std::string lastIncludeCopy_;

  std::mutex mutex_;
  std::condition_variable workCame_, batchDone_;
  size_t handedOver_ = 0;  // submitted_, as the scan's thread sees it
  size_t finished_ = 0;
  size_t awaited_ = 0;  // the reading thread waits until this many are finished
  bool scanIdle_ = false;
  bool stopping_ = false;

  // The scan's thread's alone while it runs, on cache lines of its own.
  alignas(64) ScanState state_;
  TapeSink tapeSink_;
  TapeProgress tapeProgress_;
  LineScan lineScan_{state_, tapeSink_, tapeProgress_};

  alignas(64) std::thread thread_;  // last: started once everything it uses is built
};

}  // namespace qx::scan

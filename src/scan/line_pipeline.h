#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "classify/item_sink.h"
#include "text/byte_moves.h"
#include "scan/logical_line.h"
#include "scan/pass_sinks.h"
#include "scan/progress.h"
#include "scan/scan_state.h"
#include "scan/scan_tape.h"

namespace qx::scan {

// The scan of physical lines on threads of their own. The reading thread hands the lines over
// in batches, runs of them to each scan thread in turn; a scan writes what it gives its sinks
// on the batch's tape; the reading thread plays the finished tapes to the real sinks, in order,
// as it hands batches over and when it drains. Every effect of a line on the real sinks, and
// the call before it, thus happens on the reading thread, in the order a scan in step with the
// reads would give them.
//
// A line carries nothing to the next but a pending continuation (a line ending with "_"). A
// scan goes on from the continuation its last batch left, and starts a run from none; when the
// continuation a batch was scanned from is not the one really pending, that scan is thrown away
// and the reading thread scans the batch itself, in step. A continuation is told by the line
// that began it and its length, and a batch hands back only what it added to it: one that runs
// over many batches is never compared or copied whole.
class LinePipeline {
 public:
  // Called on the reading thread before each line's calls reach the real sinks.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual void beforeLine(long number) = 0;
  };

  // A batch holds this many lines, or this many bytes, or one line up to kHugeLine.
  static constexpr size_t kBatchLines = 1024;
  static constexpr size_t kBatchBytes = 64 * 1024;
  static constexpr size_t kMaxScanThreads = 3;
  // Each scan thread takes runs of this many batches in turn.
  static constexpr size_t kRunBatches = 4;
  static constexpr size_t kBatches = kMaxScanThreads * kRunBatches;
  // A drain scans at most this many lines itself rather than hand them over.
  static constexpr size_t kInStepLines = 16;
  // A longer line is scanned by the reading thread, once the lines before it are played: its
  // tape would be larger than the line, and nothing could be done beside its scan.
  static constexpr size_t kHugeLine = 256 * 1024;

  // `scanThreads`: 1 up to kMaxScanThreads.
  LinePipeline(classify::ItemSink& items, Progress& progress, Hooks& hooks,
               size_t scanThreads = kMaxScanThreads);
  // Ends the threads: batches not yet played are dropped, as a scan that never got to them.
  ~LinePipeline();
  LinePipeline(const LinePipeline&) = delete;
  LinePipeline& operator=(const LinePipeline&) = delete;

  // One line of a batch: where its bytes are, and its number in the pass.
  struct LineSlot {
    size_t offset, length;
    long number;
  };
  // A batch's line bytes; every line is appended here.
  class LineBytes {
   public:
    std::string_view view() const { return {data_.get(), size_}; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    void reserve(size_t n) {
      if (n > capacity_) grow(n - size_);
    }
    void append(std::string_view line) {
      if (capacity_ - size_ < line.size()) [[unlikely]]
        grow(line.size());
      text::copyBytes(data_.get() + size_, line.data(), line.size());
      size_ += line.size();
    }
    void clear() { size_ = 0; }
    // Gives the memory back.
    void release() {
      data_.reset();
      size_ = capacity_ = 0;
    }

   private:
    [[gnu::noinline]] void grow(size_t n);

    std::unique_ptr<char[]> data_;
    size_t size_ = 0, capacity_ = 0;
  };
  // Lines read elsewhere, numbered from 1, for takeLines.
  struct Lines {
    LineBytes bytes;
    std::vector<LineSlot> slots;
    bool fillBatch() const { return slots.size() >= kBatchLines || bytes.size() >= kBatchBytes; }
  };

  // False when the threads could not be started: the pipeline must not be used then.
  bool running() const { return running_; }

  // Copies the line, the `number`-th physical line of the pass.
  void add(std::string_view line, long number) {
    if (line.size() > kHugeLine) [[unlikely]]
      return scanHere(line, number);
    Batch& b = *filling_;
    b.lines.push_back({b.bytes.size(), line.size(), number});
    b.bytes.append(line);
    if (b.lines.size() >= kBatchLines || b.bytes.size() >= kBatchBytes) submit();
  }
  // Adds the lines as `add` would, numbered after `before`, taking their buffers whole (they
  // fill a batch, or the caller drains after them) and giving back empty ones.
  void takeLines(Lines& lines, long before);
  // Plays every line added so far. What became of the last line played, and its include copy
  // (empty unless complete), are then in lastOutcome and lastIncludeCopy.
  void drain();
  LineOutcome lastOutcome() const { return lastOutcome_; }
  const std::string& lastIncludeCopy() const { return lastIncludeCopy_; }
  // The continuation pending after the lines played.
  const std::string& pendingContinuation() const { return inStep_.pendingContinuation; }
  // Ends the scan threads once every line is played; nothing may be added after it.
  void endThreads() { stop(); }

 private:
  // Which continuation is pending: the same lines from the same line on give the same text.
  struct Continuation {
    long start = 0;  // the number of the line that began it; 0: none
    size_t length = 0;
    bool operator==(const Continuation&) const = default;
  };
  static void follow(Continuation& c, const std::string& pending, long number);
  // Each on cache lines of its own: a scan writes one batch's tape while the reading thread
  // fills another.
  struct alignas(64) Batch {
    LineBytes bytes;
    std::vector<LineSlot> lines;
    Tape tape;
    size_t scanned = 0;          // lines whose calls are on the tape in full
    std::exception_ptr failure;  // the scan of line `scanned` failed so
    Continuation before;         // the continuation the scan found pending
    Continuation after;          // the continuation the scan left pending
    bool extends = false;        // `after` is `before` grown by `added`
    std::string added;           // else `added` is all of `after`
    bool done = false;           // under the mutex
  };
  struct alignas(64) Scanner {
    ScanState state;
    Continuation pending;  // state.pendingContinuation's
    TapeSink sink;
    TapeProgress progress;
    LineScan lineScan{state, sink, progress};
    std::condition_variable workCame;
    bool idle = false;  // under the mutex
    int heldBack = 0;   // batches handed over while it waited, without waking it
    std::thread thread;
  };

  void submit();
  void awaitFinished(size_t count);  // until the first `count` batches are finished
  bool anyFinished();                // whether the oldest batch not played is finished
  void play(Batch& b);
  // The batch's lines played to `items` and `progress`; what became of the last one is kept.
  template <class Items, class Prog>
  void playLines(const Batch& b, const char*& at, const char* end, Items& items, Prog& progress);
  // The scan on this thread, straight to the real sinks.
  void scanInStep(Batch& b);
  void scanHere(std::string_view line, long number);
  void scanLine(std::string_view line, long number);
  size_t scannerOf(size_t batch) const { return batch / kRunBatches % scanThreads_; }
  void clear(Batch& b);
  void scan(Batch& b, Scanner& s);  // on a scan thread
  void run(size_t first);
  void stop();

  classify::ItemSink& items_;
  Progress& progress_;
  // The pass's own sinks, when they are the ones given: their calls are then made directly.
  ListOneSink* listOne_;
  ConsoleProgress* console_;
  Hooks& hooks_;
  std::array<Batch, kBatches> batches_;
  Batch* filling_ = &batches_[0];  // the one lines are added to: batches_[submitted_ % kBatches]
  // The reading thread's alone.
  size_t submitted_ = 0;
  size_t played_ = 0;
  size_t finishedSeen_ = 0;  // the batches known to be finished
  LineOutcome lastOutcome_ = LineOutcome::dropped;
  std::string lastIncludeCopy_;
  ScanState inStep_;  // the pending continuation, and the state of a batch scanned in step
  Continuation inStepPending_;
  LineScan inStepScan_{inStep_, items_, progress_};
  bool running_ = false;

  std::mutex mutex_;
  std::condition_variable batchDone_;
  size_t handedOver_ = 0;  // submitted_, as the scan threads see it
  size_t awaited_ = 0;     // the reading thread waits until this many are finished
  bool stopping_ = false;

  size_t scanThreads_;
  std::array<Scanner, kMaxScanThreads> scanners_;
};

}  // namespace qx::scan

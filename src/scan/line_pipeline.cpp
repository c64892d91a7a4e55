#include "scan/line_pipeline.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/signal_free_thread.h"

namespace qx::scan {

namespace {

// What a batch may keep of a huge line once it is played.
constexpr size_t kKeepBytes = 4 * LinePipeline::kBatchBytes;

}  // namespace

LinePipeline::LinePipeline(classify::ItemSink& items, Progress& progress, Hooks& hooks,
                           size_t scanThreads)
    : items_(items),
      progress_(progress),
      listOne_(dynamic_cast<ListOneSink*>(&items)),
      console_(dynamic_cast<ConsoleProgress*>(&progress)),
      hooks_(hooks),
      scanThreads_(std::clamp<size_t>(scanThreads, 1, kMaxScanThreads)) {
  for (Batch& b : batches_) {
    b.bytes.reserve(kBatchBytes + 1024);
    b.lines.reserve(kBatchLines);
  }
  running_ = true;
  for (size_t i = 0; i < scanThreads_ && running_; ++i) {
    try {
      // Every signal stays with the reading thread, which is the one that looks for them.
      scanners_[i].thread = platform::startSignalFreeThread([this, i] { run(i); });
    } catch (const std::system_error&) {
      running_ = false;
    }
  }
  if (!running_) stop();
}

LinePipeline::~LinePipeline() {
  stop();
}

void LinePipeline::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (Scanner& s : scanners_) s.workCame.notify_one();
  for (Scanner& s : scanners_)
    if (s.thread.joinable()) s.thread.join();
}

void LinePipeline::submit() {
  Batch& b = *filling_;
  if (b.lines.empty()) return;
  Scanner& s = scanners_[scannerOf(submitted_)];
  bool wake;
  {
    std::lock_guard lock(mutex_);
    b.done = false;
    handedOver_ = ++submitted_;
    filling_ = &batches_[submitted_ % kBatches];
    // A scan that waits is woken for two batches at once: waking it costs this thread more
    // than playing a batch. Before this thread waits, it wakes every scan that has one.
    wake = s.idle && ++s.heldBack >= 2;
    if (wake) s.heldBack = 0;
  }
  if (wake) s.workCame.notify_one();
  // One batch played for each handed over keeps the scans supplied while this thread plays.
  // When the next batch to fill is not played yet, this thread waits for half of them at once:
  // the rest keep the scans busy while it wakes, and it wakes seldom.
  if (submitted_ - played_ == kBatches && !anyFinished()) awaitFinished(played_ + kBatches / 2);
  if (anyFinished()) play(batches_[played_ % kBatches]);
}

void LinePipeline::takeLines(Lines& lines, long before) {
  Batch& b = *filling_;
  if (!b.lines.empty()) [[unlikely]] {
    // Not where a batch starts: added one at a time.
    for (const LineSlot& line : lines.slots)
      add(lines.bytes.view().substr(line.offset, line.length), before + line.number);
    lines.bytes.clear();
    lines.slots.clear();
    return;
  }
  for (LineSlot& line : lines.slots) line.number += before;
  std::swap(b.bytes, lines.bytes);
  std::swap(b.lines, lines.slots);
  if (b.lines.size() >= kBatchLines || b.bytes.size() >= kBatchBytes) submit();
}

void LinePipeline::drain() {
  // A few lines (an $INCLUDE line soon after another) are scanned here, once the lines before
  // them are played: handing them over would cost more than their scan.
  Batch& b = *filling_;
  const bool inStep = b.lines.size() <= kInStepLines;
  if (!inStep) submit();
  while (played_ < submitted_) {
    awaitFinished(std::min(played_ + kBatches / 2, submitted_));
    while (played_ < finishedSeen_) play(batches_[played_ % kBatches]);
  }
  if (inStep && !b.lines.empty()) {
    scanInStep(b);
    clear(b);
  }
}

void LinePipeline::awaitFinished(size_t count) {
  std::unique_lock lock(mutex_);
  for (Scanner& s : scanners_) {
    if (s.idle && s.heldBack != 0) s.workCame.notify_one();
    s.heldBack = 0;
  }
  auto finished = [&] {
    while (finishedSeen_ < count && batches_[finishedSeen_ % kBatches].done) ++finishedSeen_;
    return finishedSeen_ >= count;
  };
  awaited_ = count;
  batchDone_.wait(lock, finished);
  awaited_ = 0;
}

bool LinePipeline::anyFinished() {
  if (played_ == finishedSeen_) {
    std::lock_guard lock(mutex_);
    if (batches_[finishedSeen_ % kBatches].done && finishedSeen_ < submitted_) ++finishedSeen_;
  }
  return played_ < finishedSeen_;
}

void LinePipeline::play(Batch& b) {
  // A batch scanned from another continuation than the one really pending at its start.
  if (b.before != inStepPending_) {
    scanInStep(b);
    clear(b);
    ++played_;
    return;
  }
  const char* at = b.tape.bytes().data();
  const char* end = at + b.tape.bytes().size();
  if (listOne_ != nullptr && console_ != nullptr) [[likely]]
    playLines(b, at, end, *listOne_, *console_);
  else
    playLines(b, at, end, items_, progress_);
  if (b.failure) {
    // What the failed line gave before it failed goes out, then the failure.
    hooks_.beforeLine(b.lines[b.scanned].number);
    playLine(at, end, b.lines[b.scanned].number, items_, progress_);
    std::rethrow_exception(b.failure);
  }
  if (b.extends)
    inStep_.pendingContinuation += b.added;
  else
    inStep_.pendingContinuation.assign(b.added);
  inStepPending_ = b.after;
  clear(b);
  ++played_;
}

template <class Items, class Prog>
void LinePipeline::playLines(const Batch& b, const char*& at, const char* end, Items& items,
                             Prog& progress) {
  TapedLineEnd line;
  for (size_t i = 0; i < b.scanned; ++i) {
    hooks_.beforeLine(b.lines[i].number);
    line = playLineTo(at, end, b.lines[i].number, items, progress);
  }
  // Only the last line's end is ever asked for (drain).
  if (b.scanned != 0) {
    lastOutcome_ = line.outcome;
    lastIncludeCopy_.assign(line.includeCopy);
  }
}

void LinePipeline::LineBytes::grow(size_t n) {
  const size_t capacity = std::max({capacity_ * 2, size_ + n, size_t{4096}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

void LinePipeline::scanInStep(Batch& b) {
  for (const LineSlot& line : b.lines)
    scanLine(b.bytes.view().substr(line.offset, line.length), line.number);
}

void LinePipeline::scanHere(std::string_view line, long number) {
  drain();
  scanLine(line, number);
}

void LinePipeline::scanLine(std::string_view line, long number) {
  hooks_.beforeLine(number);
  inStep_.physicalLineCount = number;
  lastOutcome_ = processLogicalLine(inStepScan_, line);
  follow(inStepPending_, inStep_.pendingContinuation, number);
  if (lastOutcome_ == LineOutcome::complete)
    lastIncludeCopy_.assign(inStep_.includeLineCopy);
  else
    lastIncludeCopy_.clear();
}

void LinePipeline::follow(Continuation& c, const std::string& pending, long number) {
  if (pending.empty()) {
    c = {};
    return;
  }
  if (c.start == 0) c.start = number;
  c.length = pending.size();
}

void LinePipeline::clear(Batch& b) {
  b.added.clear();
  b.bytes.clear();
  b.lines.clear();
  b.tape.clear();
  if (b.bytes.capacity() > kKeepBytes) b.bytes.release();
  b.tape.trim(kKeepBytes * 4);
}

void LinePipeline::scan(Batch& b, Scanner& s) {
  b.scanned = 0;
  b.failure = nullptr;
  s.sink.tape = s.progress.tape = &b.tape;
  b.before = s.pending;
  try {
    for (const LineSlot& line : b.lines) {
      s.state.physicalLineCount = line.number;
      b.tape.beginLine(line.number);
      const LineOutcome outcome = processLogicalLine(
          s.lineScan, b.bytes.view().substr(line.offset, line.length));
      follow(s.pending, s.state.pendingContinuation, line.number);
      b.tape.lineEnd(outcome, s.state.includeLineCopy);
      ++b.scanned;
    }
    b.after = s.pending;
    b.extends = b.after.start != 0 && b.after.start == b.before.start;
    b.added.assign(s.state.pendingContinuation, b.extends ? b.before.length : 0);
  } catch (...) {
    b.failure = std::current_exception();
  }
}

void LinePipeline::run(size_t first) {
  Scanner& s = scanners_[first];
  // The scanner's batches: runs of kRunBatches, every scanThreads_-th run. Within a run the
  // scan goes on from the continuation its last batch left; a run starts from none.
  for (size_t next = first * kRunBatches;; ++next) {
    if (next % kRunBatches == 0 && scanThreads_ > 1) {
      if (next != first * kRunBatches) next += (scanThreads_ - 1) * kRunBatches;
      s.state.pendingContinuation.clear();
      s.pending = {};
    }
    Batch& b = batches_[next % kBatches];
    {
      std::unique_lock lock(mutex_);
      s.idle = true;
      s.workCame.wait(lock, [&] { return stopping_ || handedOver_ > next; });
      s.idle = false;
      s.heldBack = 0;
      if (stopping_) return;
    }
    scan(b, s);
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      b.done = true;
      if (awaited_ != 0) {
        size_t finished = finishedSeen_;
        while (finished < awaited_ && batches_[finished % kBatches].done) ++finished;
        wake = finished >= awaited_;
      }
    }
    if (wake) batchDone_.notify_one();
  }
}

}  // namespace qx::scan

#include "scan/line_pipeline.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>

namespace qx::scan {

namespace {

// What a batch may keep of a huge line once it is played.
constexpr size_t kKeepBytes = 4 * LinePipeline::kBatchBytes;

}  // namespace

LinePipeline::LinePipeline(classify::ItemSink& items, Progress& progress, Hooks& hooks)
    : items_(items), progress_(progress), hooks_(hooks) {
  for (Batch& b : batches_) {
    b.bytes.reserve(kBatchBytes + 1024);
    b.lines.reserve(kBatchLines);
  }
  // The thread takes the signal mask of the one that starts it: every signal stays with the
  // reading thread, which is the one that looks for them.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

LinePipeline::~LinePipeline() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workCame_.notify_one();
  thread_.join();
}

void LinePipeline::submit() {
  Batch& b = batches_[submitted_ % kBatches];
  if (b.lines.empty()) return;
  bool idle;
  {
    std::lock_guard lock(mutex_);
    handedOver_ = ++submitted_;
    idle = scanIdle_;
  }
  if (idle) workCame_.notify_one();
  // One batch played for each handed over keeps the scan supplied while this thread plays. When
  // the next batch to fill is not played yet, this thread waits for half of them at once:
  // the rest keep the scan busy while it wakes, and it wakes seldom.
  if (submitted_ - played_ == kBatches && !anyFinished()) awaitFinished(played_ + kBatches / 2);
  if (anyFinished()) play(batches_[played_ % kBatches]);
}

void LinePipeline::drain() {
  submit();
  while (played_ < submitted_) {
    awaitFinished(std::min(played_ + kBatches / 2, submitted_));
    while (played_ < finishedSeen_) play(batches_[played_ % kBatches]);
  }
}

void LinePipeline::awaitFinished(size_t count) {
  std::unique_lock lock(mutex_);
  awaited_ = count;
  batchDone_.wait(lock, [&] { return finished_ >= count; });
  awaited_ = 0;
  finishedSeen_ = finished_;
}

bool LinePipeline::anyFinished() {
  if (played_ == finishedSeen_) {
    std::lock_guard lock(mutex_);
    finishedSeen_ = finished_;
  }
  return played_ < finishedSeen_;
}

void LinePipeline::play(Batch& b) {
  const char* at = b.tape.bytes().data();
  const char* end = at + b.tape.bytes().size();
  for (size_t i = 0; i < b.scanned; ++i) {
    hooks_.beforeLine(b.lines[i].number);
    const TapedLineEnd line = playLine(at, end, b.lines[i].number, items_, progress_);
    lastOutcome_ = line.outcome;
    lastIncludeCopy_.assign(line.includeCopy);
  }
  if (b.failure) {
    // What the failed line gave before it failed goes out, then the failure.
    hooks_.beforeLine(b.lines[b.scanned].number);
    playLine(at, end, b.lines[b.scanned].number, items_, progress_);
    std::rethrow_exception(b.failure);
  }
  b.bytes.clear();
  b.lines.clear();
  b.tape.clear();
  if (b.bytes.capacity() > kKeepBytes) std::string().swap(b.bytes);
  b.tape.trim(kKeepBytes * 4);
  ++played_;
}

void LinePipeline::scan(Batch& b) {
  b.scanned = 0;
  b.failure = nullptr;
  tapeSink_.tape = tapeProgress_.tape = &b.tape;
  try {
    for (const LineSlot& line : b.lines) {
      state_.physicalLineCount = line.number;
      b.tape.beginLine(line.number);
      const LineOutcome outcome =
          processLogicalLine(lineScan_, std::string_view(b.bytes).substr(line.offset, line.length));
      b.tape.lineEnd(outcome, state_.includeLineCopy);
      ++b.scanned;
    }
  } catch (...) {
    b.failure = std::current_exception();
  }
}

void LinePipeline::run() {
  size_t next = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      scanIdle_ = true;
      workCame_.wait(lock, [&] { return stopping_ || handedOver_ > next; });
      scanIdle_ = false;
      if (stopping_) return;
    }
    scan(batches_[next % kBatches]);
    bool wake;
    {
      std::lock_guard lock(mutex_);
      finished_ = ++next;
      wake = awaited_ != 0 && finished_ >= awaited_;
    }
    if (wake) batchDone_.notify_one();
  }
}

}  // namespace qx::scan

#include "scan/line_scanner.h"

#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/signal_free_thread.h"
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

// Reads a source's lines on a thread of its own, a batch's worth at a time, ahead of the
// reading thread, which then only hands them over and plays them. It stops after a line that
// may leave an include copy, at the end, at a failed read and before a huge line, and reads
// on only when asked again: what follows such a line depends on the program.
class LineReader {
 public:
  enum class Stop { none, include, end, failed, huge };
  struct Chunk {
    LinePipeline::Lines lines;
    Stop stop = Stop::none;
    std::string huge;  // the line it stopped before, when huge
    std::exception_ptr failure;
  };

  LineReader() {
    for (Chunk& c : chunks_) {
      c.lines.bytes.reserve(LinePipeline::kBatchBytes + 1024);
      c.lines.slots.reserve(LinePipeline::kBatchLines);
    }
    thread_ = platform::startSignalFreeThread([this] { run(); });  // throws when none
  }
  ~LineReader() { end(); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next chunk of `source`, read on from where the last stop left it.
  Chunk& next(platform::InputFile& source) {
    std::unique_lock lock(mutex_);
    if (idle_ && produced_ == consumed_) {
      source_ = &source;
      idle_ = false;
      toReader_.notify_one();
    }
    fromReader_.wait(lock, [&] { return produced_ != consumed_; });
    return chunks_[consumed_ % kChunks];
  }
  // The chunk next gave is done with.
  void done() {
    {
      std::lock_guard lock(mutex_);
      ++consumed_;
    }
    toReader_.notify_one();
  }
  void end() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    toReader_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  static constexpr size_t kChunks = 4;

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      toReader_.wait(lock, [&] { return stopping_ || (!idle_ && produced_ - consumed_ < kChunks); });
      if (stopping_) return;
      Chunk& c = chunks_[produced_ % kChunks];
      platform::InputFile& source = *source_;
      lock.unlock();
      fill(c, source);
      lock.lock();
      ++produced_;
      if (c.stop != Stop::none) idle_ = true;
      fromReader_.notify_one();
    }
  }

  static void fill(Chunk& c, platform::InputFile& source) {
    LinePipeline::Lines& lines = c.lines;
    lines.bytes.clear();
    lines.slots.clear();
    c.stop = Stop::none;
    c.failure = nullptr;
    long number = 0;
    for (;;) {
      std::string_view line;
      try {
        if (!source.readLineView(line)) {
          c.stop = Stop::end;
          return;
        }
      } catch (...) {
        c.failure = std::current_exception();
        c.stop = Stop::failed;
        return;
      }
      if (line.size() > LinePipeline::kHugeLine) [[unlikely]] {
        c.huge.assign(line);
        c.stop = Stop::huge;
        return;
      }
      lines.slots.push_back({lines.bytes.size(), line.size(), ++number});
      lines.bytes.append(line);
      if (mayMentionInclude(line) && mentionsInclude(line)) {
        c.stop = Stop::include;
        return;
      }
      if (lines.fillBatch()) return;
    }
  }

  std::array<Chunk, kChunks> chunks_;
  std::mutex mutex_;
  std::condition_variable toReader_, fromReader_;
  platform::InputFile* source_ = nullptr;
  size_t produced_ = 0, consumed_ = 0;
  bool idle_ = true;  // waits to be asked for the next lines
  bool stopping_ = false;
  std::thread thread_;
};

// The scan on threads of its own, the reads running ahead of the items (see LinePipeline).
class PipelinedScanner final : public LineScanner, private LinePipeline::Hooks {
 public:
  PipelinedScanner(ScanRun& run, unsigned scanThreads, bool readAhead)
      : run_(run), count_(run.lineCount), pipeline_(run.items, run.progress, *this, scanThreads) {
    if (readAhead && pipeline_.running()) {
      try {
        reader_ = std::make_unique<LineReader>();
      } catch (const std::system_error&) {
      }
    }
  }

  bool running() const { return pipeline_.running(); }
  void finish() override {
    if (reader_) reader_->end();
    pipeline_.endThreads();
  }

  ScanStop scanOn(platform::InputFile& source) override {
    if (reader_ && !source.readsMayWait()) return scanReadAhead(source);
    std::string_view line;
    for (;;) {
      if (!readAfterPlayed(source, line)) return endOfSource();
      if (addLeavesInclude(line)) return ScanStop::include;
    }
  }

 private:
  // As scanOn, the lines read by the reader.
  ScanStop scanReadAhead(platform::InputFile& source) {
    for (;;) {
      LineReader::Chunk& c = reader_->next(source);
      const long before = count_;
      count_ += static_cast<long>(c.lines.slots.size());
      pipeline_.takeLines(c.lines, before);
      const LineReader::Stop stop = c.stop;
      if (stop == LineReader::Stop::huge) std::swap(huge_, c.huge);
      const std::exception_ptr failure = c.failure;
      reader_->done();
      switch (stop) {
        case LineReader::Stop::none:
          break;
        case LineReader::Stop::huge:
          if (addLeavesInclude(huge_)) return ScanStop::include;
          break;
        case LineReader::Stop::include:
          if (includeFollows()) return ScanStop::include;
          break;
        case LineReader::Stop::end:
          return endOfSource();
        case LineReader::Stop::failed: {
          try {
            std::rethrow_exception(failure);
          } catch (const platform::DosError& e) {
            handleFailedRead(e);
          }
          std::string_view line;
          if (!attempt(run_, [&] { return source.readLineView(line); })) return endOfSource();
          if (addLeavesInclude(line)) return ScanStop::include;
          break;
        }
      }
    }
  }
  // The end of a source: once its lines are played, the turn's poll.
  ScanStop endOfSource() {
    pipeline_.drain();
    pollForTurn();
    return ScanStop::end;
  }
  // A line read on this thread, added; whether it left an include copy. Only a line that
  // mentions $INCLUDE can leave one: the scan looks for the keyword in a part of the line
  // whose TABs became blanks, and the keyword holds no blank.
  bool addLeavesInclude(std::string_view line) {
    pipeline_.add(line, ++count_);
    return mayMentionInclude(line) && mentionsInclude(line) && includeFollows();
  }
  // Once the lines are played: whether the last one left an include copy.
  bool includeFollows() {
    pipeline_.drain();
    if (pipeline_.lastOutcome() != LineOutcome::complete || pipeline_.lastIncludeCopy().empty())
      return false;
    run_.state.includeLineCopy = pipeline_.lastIncludeCopy();
    return true;
  }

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
      handleFailedRead(e);
    }
    return attempt(run_, [&] { return source.readLineView(line); });
  }
  void handleFailedRead(const platform::DosError& e) {
    pipeline_.drain();
    run_.pollPauseKeys();
    polledAhead_ = true;
    run_.handleError(e);
  }

  ScanRun& run_;
  long count_;  // the lines read
  bool polledAhead_ = false;
  LinePipeline pipeline_;
  std::unique_ptr<LineReader> reader_;  // ended before the pipeline
  std::string huge_;
};

}  // namespace

std::unique_ptr<LineScanner> makeLineScanner(const platform::ThreadBudget& threads,
                                             bool readsCounted, ScanRun& run) {
  if (threads.scanThreads() > 0 && !readsCounted) {
    auto pipelined =
        std::make_unique<PipelinedScanner>(run, threads.scanThreads(), threads.readAhead());
    if (pipelined->running()) return pipelined;
  }
  return std::make_unique<InStepScanner>(run);
}

}  // namespace qx::scan

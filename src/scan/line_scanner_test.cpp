#include "scan/line_scanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scan/line_pipeline.h"
#include "scan/testing_call_log.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;

// A source of the given lines whose reads named in `failing` (counted from 1) fail once.
class ScriptedSource : public platform::InputFile {
 public:
  ScriptedSource(Strings lines, std::set<int> failing)
      : lines_(std::move(lines)), failing_(std::move(failing)) {}
  bool atEnd() override { return next_ >= lines_.size(); }
  bool readsMayWait() const override { return false; }
  bool readLine(std::string& line) override {
    std::string_view view;
    if (!readLineView(view)) return false;
    line = view;
    return true;
  }
  bool readLineView(std::string_view& line) override {
    if (failing_.erase(++reads_)) throw platform::DosError(57);
    if (atEnd()) return false;
    line = lines_[next_++];
    return true;
  }

 private:
  Strings lines_;
  std::set<int> failing_;
  size_t next_ = 0;
  int reads_ = 0;
};

struct Source {
  Strings lines;
  std::set<int> failing;
};

// The read loop of the pass over `sources`: the first is the main one, and each $INCLUDE
// line that leaves a copy opens the next. What reaches the sinks, the polls, the handled
// failures, the includes and the ends are logged with the line count they see.
Strings readAll(const platform::ThreadBudget& threads, bool readsCounted,
                const std::vector<Source>& sources) {
  CallLog log;
  ScanState state;
  long lineCount = 0;
  const auto note = [&](const std::string& what) {
    log.calls.push_back(what + "@" + std::to_string(lineCount));
  };
  ScanRun run{state,
              log,
              log,
              lineCount,
              [&] { note("poll"); },
              [&](const platform::DosError& e) { note("error " + std::to_string(e.number)); }};
  const std::unique_ptr<LineScanner> scanner = makeLineScanner(threads, readsCounted, run);
  std::vector<std::unique_ptr<ScriptedSource>> open;
  size_t next = 0;
  const auto openNext = [&] {
    open.push_back(std::make_unique<ScriptedSource>(sources[next].lines, sources[next].failing));
    ++next;
  };
  openNext();
  for (;;) {
    switch (scanner->scanOn(*open.back())) {
      case ScanStop::include:
        note("include " + state.includeLineCopy);
        state.includeLineCopy.clear();
        if (next < sources.size()) openNext();
        break;
      case ScanStop::end:
        note("end");
        open.pop_back();
        if (open.empty()) return log.calls;
        break;
    }
  }
}

Strings numbered(const std::string& stem, size_t count) {
  Strings lines;
  for (size_t i = 0; i < count; ++i)
    lines.push_back(stem + std::to_string(i) + " = " + "x: GOTO 10");
  return lines;
}

std::vector<Source> includingSources() {
  constexpr size_t kBatch = LinePipeline::kBatchLines;
  Strings main = numbered("a", 3 * kBatch);
  main[10] = "$INCLUDE \"ONE.INC\"";
  main[11] = "b = 1 _";  // a continuation carried over an include's end
  main[2 * kBatch + 3] = "  $include \"TWO.INC\" ' comment";
  main[2 * kBatch + 4] = "x$ = \"$INCLUDE \"\"no\"\"\"";  // mentions it, leaves no copy
  // A line too long for a batch, in the middle of one.
  main[kBatch + 7] = "h$ = \"" + std::string(LinePipeline::kHugeLine, 'h') + "\"";
  Strings one = numbered("c", kBatch + 20);
  one.back() = "c = 2 _";
  Strings two = {"$INCLUDE \"THREE.INC\"", "d = 1"};
  Strings three = {"e = 1", "e = 2"};
  // Failed reads (a failed one counts as a read): the first one, the first after an include
  // ended, one in the middle of a batch, two in a row, and those that meet a source's end.
  return {{main, {1, 13, 500, 3 * kBatch + 4}},
          {one, {700, 701, kBatch + 23}},
          {two, {2}},
          {three, {}}};
}

// Every budget gives what the scan in step with the reads gives, call for call: items,
// progress, polls, failures handled and includes followed, each at the same line count.
TEST(LineScanner, EveryBudgetPlaysWhatTheScanInStepPlays) {
  const std::vector<Source> sources = includingSources();
  const Strings inStep = readAll(platform::ThreadBudget(1), false, sources);
  ASSERT_GT(inStep.size(), 20000u);
  for (unsigned threads : {2u, 3u, 4u, 8u, 16u}) {
    for (bool counted : {false, true}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, reads counted " << counted);
      EXPECT_EQ(readAll(platform::ThreadBudget(threads), counted, sources), inStep);
    }
  }
}

size_t threadsOfProcess() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A joined thread may stay listed for a moment after its join: the count once it has held
// still for 20 ms (5 s at most).
size_t settledThreadsOfProcess() {
  size_t n = threadsOfProcess();
  for (int still = 0, i = 0; still < 20 && i < 5000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t now = threadsOfProcess();
    still = now == n ? still + 1 : 0;
    n = now;
  }
  return n;
}

// One thread, or reads that count against injected failures, give the scan in step: it
// starts no thread. Otherwise the budget's scan threads are started (two threads give theirs
// to the preload), and from twelve on the reader beside them.
TEST(LineScanner, TheBudgetDecidesTheScanThreads) {
  struct Case {
    unsigned threads;
    bool readsCounted;
    size_t started;
  };
  const Case cases[] = {{1, false, 0}, {1, true, 0}, {4, true, 0}, {2, false, 0},
                        {3, false, 1}, {6, false, 2}, {11, false, 3}, {16, false, 4}};
  // A runtime may start a thread of its own beside the program's first (ThreadSanitizer
  // does): one started and ended here keeps it out of the counts.
  std::thread([] {}).join();
  const size_t before = settledThreadsOfProcess();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, reads counted " << c.readsCounted);
    // A thread joined by the case before may stay listed for a moment after its join.
    for (int i = 0; i < 5000 && threadsOfProcess() > before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CallLog log;
    ScanState state;
    long lineCount = 0;
    ScanRun run{state, log, log, lineCount, [] {}, [](const platform::DosError& e) { throw e; }};
    const std::unique_ptr<LineScanner> scanner =
        makeLineScanner(platform::ThreadBudget(c.threads), c.readsCounted, run);
    EXPECT_EQ(threadsOfProcess() - before, c.started);
  }
}

}  // namespace
}  // namespace qx::scan

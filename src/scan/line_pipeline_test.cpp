#include "scan/line_pipeline.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "scan/testing_call_log.h"

namespace qx::scan {
namespace {

using Strings = std::vector<std::string>;

constexpr size_t kBatch = LinePipeline::kBatchLines;

// The lines' numbers are logged as "before:N" where the pass polls the keys.
struct LoggingHooks : LinePipeline::Hooks {
  explicit LoggingHooks(CallLog& log) : log(log) {}
  void beforeLine(long number) override {
    log.calls.push_back("before:" + std::to_string(number));
    if (number == stopAt) throw Stop{};
  }
  struct Stop {};
  CallLog& log;
  long stopAt = 0;
};

struct Reference {
  Strings calls;
  std::vector<size_t> ends;  // calls.size() after each line
  std::vector<LineOutcome> outcomes;
  Strings includeCopies;
  std::string pending;  // the continuation left at the end
};

// The scan in step with the reads, as the pass runs without the pipeline.
Reference inStep(const Strings& lines) {
  Reference r;
  ScanState state;
  CallLog log;
  LineScan scan{state, log, log};
  for (const std::string& line : lines) {
    ++state.physicalLineCount;
    log.calls.push_back("before:" + std::to_string(state.physicalLineCount));
    const LineOutcome o = processLogicalLine(scan, line);
    r.outcomes.push_back(o);
    r.includeCopies.push_back(o == LineOutcome::complete ? state.includeLineCopy : "");
    r.ends.push_back(log.calls.size());
  }
  r.calls = log.calls;
  r.pending = state.pendingContinuation;
  return r;
}

// Lines of every kind at random, with continuations that run over the ends of batches: the
// last lines of the second and fourth batches, and all of the fifth, end with "_".
Strings mixedLines(size_t count) {
  const Strings pieces = {
      "10 PRINT A$: GOSUB 500 ' show it",
      "SUB Alpha (x) STATIC",
      "END SUB",
      "  $INCLUDE \"A.INC\"",
      "start:",
      "a = b + _",
      "\tq = 1\t' tabs",
      "REM x",
      "",
      "x$ = \"s : t\" : y = 2",
      "$DYNAMIC",
      "IF a THEN RETURN",
      "DEF FNa(r) = r",
      "END DEF",
      "\x01 ab\x7f",
      "CALL Beta GOTO 20",
  };
  std::mt19937 random(7);
  Strings lines;
  for (size_t i = 0; i < count; ++i) lines.push_back(pieces[random() % pieces.size()]);
  lines[2 * kBatch - 1] = "carried _";
  lines[4 * kBatch - 1] = "carried on _";
  for (size_t i = 4 * kBatch; i < 5 * kBatch && i < count; ++i) {
    lines[i] = "w";
    lines[i] += std::to_string(i);
    lines[i] += " _";
  }
  return lines;
}

Strings prefix(const Reference& r, size_t lines) {
  return Strings(r.calls.begin(), r.calls.begin() + static_cast<long>(r.ends[lines - 1]));
}

// Also with a continuation that runs from the seventh batch to the end, over runs of batches
// of every scan thread, and one that a line in it ends.
TEST(LinePipeline, GivesTheCallsOfTheScanInStep) {
  Strings endsContinued = mixedLines(14 * kBatch + 10);
  for (size_t i = 6 * kBatch + 5; i < endsContinued.size(); ++i)
    endsContinued[i] = i == 9 * kBatch ? "GOTO 9" : "+ c" + std::to_string(i) + " _";
  for (const Strings& lines : {mixedLines(11 * kBatch + 10), endsContinued}) {
    const Reference r = inStep(lines);
    for (size_t threads = 1; threads <= LinePipeline::kMaxScanThreads; ++threads) {
      CallLog log;
      LoggingHooks hooks(log);
      LinePipeline pipeline(log, log, hooks, threads);
      ASSERT_TRUE(pipeline.running());
      for (size_t i = 0; i < lines.size(); ++i) pipeline.add(lines[i], static_cast<long>(i + 1));
      pipeline.drain();
      EXPECT_EQ(log.calls, r.calls) << threads;
      EXPECT_EQ(pipeline.lastOutcome(), r.outcomes.back()) << threads;
      EXPECT_EQ(pipeline.pendingContinuation(), r.pending) << threads;
    }
  }
}

// After a drain every line added is out, and nothing of a line not yet added: the end of a
// file, an $INCLUDE line and a failed read all come after one.
TEST(LinePipeline, DrainPlaysTheLinesAddedAndNoMore) {
  Strings lines = mixedLines(6 * kBatch);
  lines[kBatch - 1] = "$INCLUDE \"B.INC\" ' the last line of a batch";
  const Reference r = inStep(lines);
  CallLog log;
  LoggingHooks hooks(log);
  LinePipeline pipeline(log, log, hooks);
  size_t added = 0;
  for (size_t stop : {1ul, 5ul, kBatch - 1, kBatch, kBatch + 1, 2 * kBatch, 2 * kBatch + 1,
                      3 * kBatch - 300, 4 * kBatch + 3, 6 * kBatch}) {
    for (; added < stop; ++added) pipeline.add(lines[added], static_cast<long>(added + 1));
    pipeline.drain();
    EXPECT_EQ(log.calls, prefix(r, stop)) << stop;
    EXPECT_EQ(pipeline.lastOutcome(), r.outcomes[stop - 1]) << stop;
    EXPECT_EQ(pipeline.lastIncludeCopy(), r.includeCopies[stop - 1]) << stop;
  }
  EXPECT_EQ(pipeline.lastIncludeCopy(), "");
  pipeline.add(lines[kBatch - 1], 1);
  pipeline.drain();
  EXPECT_EQ(pipeline.lastIncludeCopy(), "$INCLUDE \"B.INC\" ' the last line of a batch");
}

// The pause menu (or a break) at line K: every call of the lines before it is out, none of
// line K's, and the lines read ahead are dropped.
TEST(LinePipeline, AThrowBeforeALineLeavesTheLinesBeforeItOut) {
  const Strings lines = mixedLines(6 * kBatch);
  const Reference r = inStep(lines);
  for (long stopAt : {1l, 300l, 4 * static_cast<long>(kBatch) + 2}) {
    CallLog log;
    LoggingHooks hooks(log);
    hooks.stopAt = stopAt;
    bool stopped = false;
    try {
      LinePipeline pipeline(log, log, hooks);
      for (size_t i = 0; i < lines.size(); ++i) pipeline.add(lines[i], static_cast<long>(i + 1));
      pipeline.drain();
    } catch (const LoggingHooks::Stop&) {
      stopped = true;
    }
    ASSERT_TRUE(stopped);
    Strings expected = stopAt == 1 ? Strings{} : prefix(r, static_cast<size_t>(stopAt - 1));
    expected.push_back("before:" + std::to_string(stopAt));
    EXPECT_EQ(log.calls, expected) << stopAt;
  }
}

// An error screen answered with q while a record is written: the pass ends there.
TEST(LinePipeline, AThrowFromASinkEndsThePlayWhereItCame) {
  struct FailingLog : CallLog {
    void appendRecord(std::string_view text) override {
      CallLog::appendRecord(text);
      if (--recordsLeft == 0) throw std::runtime_error("quit");
    }
    int recordsLeft = 500;
  };
  const Strings lines = mixedLines(5 * kBatch);
  const Reference r = inStep(lines);
  FailingLog log;
  LoggingHooks hooks(log);
  EXPECT_THROW(
      {
        LinePipeline pipeline(log, log, hooks);
        for (size_t i = 0; i < lines.size(); ++i) pipeline.add(lines[i], static_cast<long>(i + 1));
        pipeline.drain();
      },
      std::runtime_error);
  size_t records = 0, upTo = 0;
  while (records < 500) records += r.calls[upTo++].starts_with("record:");
  EXPECT_EQ(log.calls, Strings(r.calls.begin(), r.calls.begin() + static_cast<long>(upTo)));
}

// A batch holds at least one line however long; a huge line and many tiny ones come out whole.
TEST(LinePipeline, HugeAndTinyLines) {
  std::string huge = "A = B";
  while (huge.size() < 600000) huge += " + C" + std::to_string(huge.size());
  Strings lines(3000, "x");
  lines[10] = huge;
  lines[11] = huge + " _";
  lines[12] = std::string(200000, '\0');
  const Reference r = inStep(lines);
  CallLog log;
  LoggingHooks hooks(log);
  LinePipeline pipeline(log, log, hooks);
  for (size_t i = 0; i < lines.size(); ++i) pipeline.add(lines[i], static_cast<long>(i + 1));
  pipeline.drain();
  EXPECT_EQ(log.calls, r.calls);
}

// The blocked signals of each thread of the process but this one, by thread id.
std::map<std::string, unsigned long long> otherThreadMasks() {
  std::map<std::string, unsigned long long> masks;
  const std::string self = std::to_string(::gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0)
        masks[task.path().filename()] = std::stoull(line.substr(7), nullptr, 16);
  }
  return masks;
}

TEST(LinePipeline, EverySignalIsLeftToTheReadingThread) {
  const auto before = otherThreadMasks();
  CallLog log;
  LoggingHooks hooks(log);
  LinePipeline pipeline(log, log, hooks);
  size_t started = 0;
  for (const auto& [thread, mask] : otherThreadMasks()) {
    if (before.contains(thread)) continue;
    ++started;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGPIPE})
      EXPECT_TRUE(mask & (1ull << (sig - 1))) << "signal " << sig;
  }
  EXPECT_GE(started, LinePipeline::kMaxScanThreads);  // a sanitizer may start one of its own
}

}  // namespace
}  // namespace qx::scan

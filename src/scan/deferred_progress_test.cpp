/*
 * Checks that holding progress calls back changes nothing in what the rows end up showing. The
 * first two tests drive two recorders, one by the plain calls and one by the path under test, and
 * compare the final rows; call counts show when something was passed on. The last test puts a sink
 * behind the flushing one that notes the label standing as each item arrives.
 */
#include "scan/deferred_progress.h"

#include <gtest/gtest.h>

#include "classify/testing_item_sink.h"
#include "scan/testing_progress.h"

namespace qx::scan {
namespace {

struct Rows {
  std::string_view label;
  long count;
  bool lineLast;
  bool operator==(const Rows&) const = default;
};

Rows rowsOf(const RecordingProgress& p) {
  return {p.lastLabel, p.lastCount, p.lineLast};
}

// A run of calls, then a flush: the rows end as the calls made directly leave them.
TEST(DeferredProgress, PassesOnTheLastOfEachRowInTheirOrder) {
  using W = WorkingLabel;
  struct Call {
    bool working;
    W label;
    long count;
  };
  // The last run ends with trimLeft and 7 pending and the line call latest, so the flush sends the
  // working row, then the count; trimBoth and 6 never reach the target. The run with a lone 5 must
  // leave the earlier label standing.
  const std::vector<std::vector<Call>> runs = {
      {{true, W::trimLeft, 0}},
      {{false, W::trimLeft, 5}},
      {{true, W::trimLeft, 0}, {false, W::trimLeft, 5}},
      {{false, W::trimLeft, 5}, {true, W::blanked, 0}, {true, W::trimBoth, 0}},
      {{true, W::trimBoth, 0},
       {false, W::trimLeft, 6},
       {true, W::trimLeft, 0},
       {false, W::trimLeft, 7}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    RecordingProgress direct, target;
    direct.workingRow(W::blanked);  // what an earlier line left
    target.workingRow(W::blanked);
    DeferredProgress deferred(target);
    for (const Call& c : runs[r]) {
      if (c.working) {
        direct.workingRow(c.label);
        deferred.workingRow(c.label);
      } else {
        direct.lineProgress(c.count);
        deferred.lineProgress(c.count);
      }
    }
    EXPECT_EQ(target.workingCalls + target.lineCalls, 1) << r;  // nothing passed on yet
    deferred.flush();
    EXPECT_EQ(rowsOf(target), rowsOf(direct)) << r;
    const long calls = target.workingCalls + target.lineCalls;
    deferred.flush();
    EXPECT_EQ(target.workingCalls + target.lineCalls, calls) << r;  // nothing new: no call
  }
}

// The word loop's one-step call leaves the rows and their order as the two calls do.
TEST(DeferredProgress, ShowWorkingRowIsWorkingRowThenFlush) {
  using W = WorkingLabel;
  // Bit 0 leaves a working row pending, bit 1 a line count. With 3, both ways drop blanked and
  // send count 9 before trimBoth, because the new working row came last.
  for (int pending = 0; pending < 4; ++pending) {
    RecordingProgress twoCalls, oneCall;
    DeferredProgress a(twoCalls), b(oneCall);
    for (DeferredProgress* d : {&a, &b}) {
      if (pending & 1) d->workingRow(W::blanked);
      if (pending & 2) d->lineProgress(9);
    }
    a.workingRow(W::trimBoth);
    a.flush();
    b.showWorkingRow(W::trimBoth);
    EXPECT_EQ(rowsOf(oneCall), rowsOf(twoCalls)) << pending;
    EXPECT_EQ(oneCall.lineCalls, twoCalls.lineCalls) << pending;
    // A label still pending after showWorkingRow would go out here and put oneCall's count one
    // higher.
    a.flush();
    b.flush();
    EXPECT_EQ(oneCall.workingCalls, twoCalls.workingCalls) << pending;  // nothing left pending
  }
}

TEST(DeferredProgress, SinkCatchesTheRowsUpBeforeEachItem) {
  struct Snapshot : classify::ItemSink {
    explicit Snapshot(RecordingProgress& p) : progress(p) {}
    void cellOutput(std::string_view, output::CellAction) override {
      // Noted as the item arrives: a flush that came after the item would leave an older label
      // here.
      labels.push_back(progress.lastLabel);
    }
    void appendRecord(std::string_view) override { labels.push_back(progress.lastLabel); }
    int layoutWidth() override { return 1; }
    RecordingProgress& progress;
    std::vector<std::string_view> labels;
  };
  RecordingProgress target;
  Snapshot snapshot(target);
  DeferredProgress deferred(target);
  FlushingSink sink(snapshot, deferred);
  deferred.workingRow(kWorkingTrimLeft);
  sink.cellOutput("a", output::kAddCell);
  deferred.workingRow(kWorkingTrimBoth);
  sink.appendRecord("A");
  EXPECT_EQ(snapshot.labels, (std::vector<std::string_view>{"Working 3", "Working 4"}));
}

}  // namespace
}  // namespace qx::scan

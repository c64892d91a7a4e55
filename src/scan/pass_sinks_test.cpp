#include "scan/pass_sinks.h"

#include <gtest/gtest.h>

#include "output/cell_output.h"
#include "platform/testing_host.h"
#include "session/errors.h"
#include "session/session.h"

namespace qx::scan {
namespace {

struct PassRun {
  PassRun() {
    output.channel = host.dosFake.openOutput("LPT1:");
    report.workFile.startWriting("C:\\WORK.$$$", host.dosFake.openOutput("C:\\WORK.$$$"),
                                 ctx.threads);
    output.page.layoutWidth = 80;
    output.page.printableLines = 4;
    output.page.formFeedText = "\f";
  }
  const std::string& printed() { return host.dosFake.file("LPT1:"); }
  const std::string& records() { return host.dosFake.file("C:\\WORK.$$$"); }

  platform::testing::TestHost host;
  session::Session ctx{host};
  output::OutputState output;
  report::ReportState report;
  ListOneSink sink() { return ListOneSink(ctx, output, report); }
};

// The sink takes its own way for cells and row ends while the console holds the progress rows,
// and the engine's entry otherwise. Either way the printer, the screen and the cursor must end
// as the engine's entry leaves them.
TEST(ListOneSink, CellsLeaveWhatTheEngineEntryLeaves) {
  struct Call {
    std::string text;
    output::CellAction action;
    bool rowsPending;  // the progress rows are deferred when the call comes
  };
  const std::vector<Call> calls = {
      {"", output::kResetLayout, false},
      {"ALPHA", output::kAddCell, true},
      {"BETA", output::kAddCell, true},
      {"GAMMA", output::kAddCell, false},
      {"x", output::kEndRow, true},
      {"DELTA ", output::kAddCell, true},
      {"x", output::kEndRow, false},
      {"-", output::kPageBreak, true},
      {"EPSILON", output::kAddCell, true},
      {"", output::kPageBreak, true},
      {"ZETA", output::kAddCell, true},
      {"", output::kResetLayout, true},
      {"ETA", output::kAddCell, true},
      {"x", output::kEndRow, true},
      {"THETA", output::kAddCell, true},
      {"IOTA", output::kAddCell, true},
  };
  PassRun viaSink, viaEngine;
  ListOneSink sink = viaSink.sink();
  for (const Call& call : calls) {
    for (PassRun* run : {&viaSink, &viaEngine}) {
      platform::Console& con = run->host.console();
      con.locate(5, 7);
      if (call.rowsPending) con.deferConstantWorkingRow(" WORKING");
      if (run == &viaSink) {
        sink.cellOutput(call.text, call.action);
      } else {
        output::cellOutput(run->ctx, run->output, call.text, call.action);
      }
    }
    EXPECT_EQ(viaSink.printed(), viaEngine.printed()) << call.text;
    EXPECT_EQ(viaSink.host.console().pageText(0), viaEngine.host.console().pageText(0));
    EXPECT_EQ(viaSink.host.console().cursorRow(), 22) << call.text;
    EXPECT_EQ(viaSink.host.console().cursorCol(), viaEngine.host.console().cursorCol());
  }
}

// A record is written once however often its write fails first, and counted only once
// written: the error screen shows the count of the records before it.
TEST(ListOneSink, RecordsCountedOnceWritten) {
  PassRun run;
  ListOneSink sink = run.sink();
  std::vector<long> countsSeen;
  {
    session::ArmedHandler retry(run.ctx, [&](session::Session& ctx, const platform::DosError&) {
      countsSeen.push_back(ctx.position.recordCount);
    });
    sink.appendRecord("FIRST");
    run.host.dosFake.writeErrors["C:\\WORK.$$$"] = {61, 61};
    sink.appendRecord("SECOND");
  }
  EXPECT_EQ(run.records(), "FIRST\r\nSECOND\r\n");
  EXPECT_EQ(countsSeen, (std::vector<long>{1, 1}));
  EXPECT_EQ(run.ctx.position.recordCount, 2);

  struct GiveUp {};
  {
    session::ArmedHandler giveUp(
        run.ctx, [](session::Session&, const platform::DosError&) { throw GiveUp{}; });
    run.host.dosFake.writeErrors["C:\\WORK.$$$"] = {61};
    EXPECT_THROW(sink.appendRecord("LOST"), GiveUp);
  }
  EXPECT_EQ(run.ctx.position.recordCount, 2);
  sink.appendRecord("THIRD");
  EXPECT_EQ(run.records(), "FIRST\r\nSECOND\r\nTHIRD\r\n");
  EXPECT_EQ(run.ctx.position.recordCount, 3);
}

}  // namespace
}  // namespace qx::scan

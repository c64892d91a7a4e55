#include "scan/first_pass.h"

#include <gtest/gtest.h>

#include "control/error_screen.h"
#include "control/run_program.h"
#include "platform/testing_host.h"
#include "session/pause.h"
#include "session/session.h"
#include "setup/printer_setup.h"

namespace qx::scan {
namespace {

using platform::testing::MemoryDos;
using platform::testing::TestHost;
using platform::testing::TestKeyboard;

constexpr long kLines = 3000;  // many batches of the scan

// The source: line n is the one word "Wn", recorded as "Wn".
std::string records(long from, long to) {
  std::string text;
  for (long n = from; n <= to; ++n) text += "W" + std::to_string(n) + "\r\n";
  return text;
}

// A source whose line `failAt` fails to be read once (a device error: retried on Enter).
class FlakySource : public platform::InputFile {
 public:
  FlakySource(long failAt, bool counted) : failAt_(failAt), counted_(counted) {}
  bool readsCounted() const override { return counted_; }
  bool atEnd() override {
    if (next_ == failAt_) {
      failAt_ = 0;
      throw platform::DosError(57);
    }
    return next_ > kLines;
  }
  bool readLine(std::string& line) override {
    if (atEnd()) return false;
    line = "W" + std::to_string(next_++);
    return true;
  }

 private:
  long failAt_;
  bool counted_;
  long next_ = 1;
};

class FlakyDos : public MemoryDos {
 public:
  std::unique_ptr<platform::InputFile> openInput(const std::string& path) override {
    if (key(path) == "C:\\A.BAS") return std::make_unique<FlakySource>(failAt, counted);
    return MemoryDos::openInput(path);
  }
  long failAt = 0;
  bool counted = false;  // as with --fault: the pass reads in step with the scan
};

// Escape is pressed as line `pauseAt` is about to be read.
class PausingKeyboard : public TestKeyboard {
 public:
  bool pollPauseKey() override {
    ++polls;
    if (ctx == nullptr || pauseAt == 0 || ctx->position.physicalLineCount != pauseAt - 1)
      return false;
    pauseAt = 0;
    return true;
  }
  session::Session* ctx = nullptr;
  long pauseAt = 0;
  int polls = 0;
};

// What the work file held, and the line count, at each key the program read.
struct Moment {
  std::string work;
  long line;
};

struct PassHost : TestHost {
  PassHost() : TestHost(3, "/n=C:\\A.BAS") {
    flaky.program = "C:\\QXREF.EXE";
    flaky.put("C:\\$tovim.qk$",
              "x\r\nx\r\nlpt1:\r\n 88\r\n 80\r\n 8\r\n 6\r\n\f\r\nx\r\nx\r\nx\r\nx\r\n");
    flaky.put("C:\\A.BAS", "");
    keyboard_.onRead = [this] {
      moments.push_back({flaky.file("C:\\A.$$4"), ctx.position.physicalLineCount});
    };
    keyboard_.ctx = &ctx;
    control::installScreens(ctx, {});
    session::armPauseKeys(ctx);
  }
  // The pass as the run starts it: the global handler armed, the source named, the printer
  // set up from the setup file.
  void run() {
    ctx.errors.handlers.push_back(control::globalErrorHandler);
    ctx.position.level = 1;
    ctx.position.names[1] = "C:\\A.BAS";
    scan.workBaseName = "C:\\A";
    setup::runPrinterSetup(ctx, settings, output, "C:\\$tovim.qk$");
    runFirstPass(ctx, scan, output, report, settings.printerDevice);
  }
  platform::Keyboard& keyboard() override { return keyboard_; }
  platform::Dos& dos() override { return flaky; }

  FlakyDos flaky;
  PausingKeyboard keyboard_;
  session::Session ctx{*this};
  ScanState scan;
  output::OutputState output;
  report::ReportState report;
  setup::SetupState settings;
  std::vector<Moment> moments;
};

TEST(FirstPass, ThePauseMenuFindsTheLinesBeforeItOut) {
  for (bool counted : {false, true})
    for (long pauseAt : {1l, 700l, kLines}) {
      PassHost host;
      host.flaky.counted = counted;
      host.keyboard_.pauseAt = pauseAt;
      host.keyboard_.keys = {"\r", "\r", "c"};
      host.run();
      ASSERT_EQ(host.moments.size(), 3u);
      EXPECT_EQ(host.moments[2].work, records(1, pauseAt - 1)) << pauseAt;
      EXPECT_EQ(host.flaky.file("C:\\A.$$4"), records(1, kLines));
    }
}

// The keys are polled once for each turn of the read loop, a failed read's turn too.
TEST(FirstPass, AFailedReadIsHandledOnceTheLinesBeforeItAreOut) {
  for (long failAt : {1l, 700l, kLines, kLines + 1}) {
    int polls[2] = {};
    for (bool counted : {false, true}) {
      PassHost host;
      host.flaky.counted = counted;
      host.flaky.failAt = failAt;
      host.keyboard_.keys = {"\r", "\r", "\r"};
      host.run();
      ASSERT_EQ(host.moments.size(), 3u);
      EXPECT_EQ(host.moments[2].work, records(1, failAt - 1)) << failAt;
      EXPECT_EQ(host.moments[2].line, failAt - 1);  // the count the error screen shows
      EXPECT_EQ(host.flaky.file("C:\\A.$$4"), records(1, kLines));
      polls[counted] = host.keyboard_.polls;
    }
    EXPECT_EQ(polls[0], polls[1]) << failAt;
  }
}

}  // namespace
}  // namespace qx::scan

#include "scan/first_pass.h"

#include "control/error_handling.h"
#include "control/error_screen.h"
#include "control/pause.h"
#include "control/run_context.h"
#include "filesel/file_finder.h"
#include "filesel/file_spec.h"
#include "output/cell_output.h"
#include "output/output_setup.h"
#include "output/page_header.h"
#include "scan/follow_include.h"
#include "scan/include_line.h"
#include "scan/line_pipeline.h"
#include "scan/logical_line.h"
#include "scan/pass_sinks.h"

namespace qx::scan {

namespace {

constexpr int kListRule = 246;     // start of list 1, return to an including file
constexpr int kListEndRule = 238;  // end of list 1
constexpr int kBlankLinesBeforeBanner = 12;
constexpr int kNameRow = 5;
constexpr int kPageMargin = 6;
constexpr int kListWidth = 96;

void prepareControlCharNames(RunContext& ctx) {
  for (int code = 0; code < 32; ++code)
    ctx.scan.controlCharNames[code] = std::string(1, static_cast<char>(code));
  ctx.setup.formFeedText = ctx.scan.controlCharNames[12];
  ctx.scan.pageMargin = kPageMargin;
}

// The name after "/n=", or else the file finder's choice, offered until it gives one.
void obtainSourceName(RunContext& ctx) {
  std::string& name = ctx.scan.sourceNames[1];
  for (;;) {
    ctx.host.console().cls();
    ctx.scan.currentLevel = 1;
    name.clear();
    name = scanCommandLine(ctx.host.commandTail());
    if (!name.empty()) return;
    name = filesel::runFileFinder(ctx);
    if (!name.empty()) return;
  }
}

void banner(RunContext& ctx, std::string_view title, int level, int rule) {
  output::printPageHeader(ctx, title, ctx.scan.sourceNames[level], rule, ctx.setup.layoutWidth, 1);
}

void openingBlocks(RunContext& ctx) {
  const std::string& name = ctx.scan.sourceNames[1];
  output::advanceLines(ctx, output::kForcedEject);
  for (int i = 0; i < kBlankLinesBeforeBanner; ++i) output::writeChannelLine(ctx, "");
  auto& console = ctx.host.console();
  console.cls();
  console.locate(kNameRow, 1);
  console.printLine(name);
  banner(ctx, "Start Xrf ", 1, kListRule);
  // The host's directory entry of the source goes to the printer; whatever becomes of it,
  // the pass goes on.
  try {
    ctx.host.dos().runCommand("dir " + name + " >" + ctx.setup.printerDevice);
  } catch (const platform::DosError&) {
  }
  output::advanceLines(ctx, output::kForcedEject);
  banner(ctx, "Xrf Of ", 1, kListRule);
  output::cellOutput(ctx, "", output::kResetLayout);
  output::cellOutput(ctx, "", output::kEndRow);
}

void openFiles(RunContext& ctx) {
  ScanState& scan = ctx.scan;
  auto& dos = ctx.host.dos();
  scan.sources[1] = control::attempt(ctx, [&] { return dos.openInput(scan.sourceNames[1]); });
  const std::string workName = scan.workBaseName + ".$$4";
  scan.workFile = control::attempt(ctx, [&] {
    // Replacing the source by its own work file would empty it before a line is read.
    if (dos.sameFile(workName, scan.sourceNames[1])) throw platform::DosError(55);
    return dos.openOutput(workName);
  });
  ctx.report.preload = report::ReferencePreload::start(ctx.threads);
  scan.physicalLineCount = 0;
  scan.recordCount = 0;
}

// The line is a view into the source's buffer, valid until the source is read again.
bool readPhysicalLine(RunContext& ctx, std::string_view& line) {
  platform::InputFile& source = *ctx.scan.sources[ctx.scan.currentLevel];
  return control::attempt(ctx, [&] { return source.readLineView(line); });
}

void returnToIncludingFile(RunContext& ctx) {
  ScanState& scan = ctx.scan;
  scan.sources[scan.currentLevel].reset();
  --scan.currentLevel;
  output::advanceLines(ctx, output::kForcedEject);
  banner(ctx, "RETURNING TO", scan.currentLevel, kListRule);
}

void closeMainSource(RunContext& ctx) {
  ScanState& scan = ctx.scan;
  scan.sources[1].reset();
  control::attempt(ctx, [&] { scan.workFile->close(); });
  scan.workFile.reset();
  banner(ctx, "End List 1 ", 1, kListEndRule);
  ctx.host.console().cls();
}

// The scan in step with the reads, each line's items out before the next line is read.
void readSourcesInStep(RunContext& ctx, ListOneSink& items, ConsoleProgress& progress) {
  ScanState& scan = ctx.scan;
  LineScan lineScan{scan, items, progress};
  std::string_view line;
  for (;;) {
    control::pollPauseKeys(ctx);
    if (!readPhysicalLine(ctx, line)) {
      output::cellOutput(ctx, "", output::kEndRow);
      if (scan.currentLevel == 1) return closeMainSource(ctx);
      returnToIncludingFile(ctx);
      continue;
    }
    ++scan.physicalLineCount;
    // Nearly every line leaves no copy, and so nothing to follow.
    if (processLogicalLine(lineScan, line) == LineOutcome::complete &&
        !scan.includeLineCopy.empty()) {
      scan.currentLevel = followInclude(ctx, progress, scan.includeLineCopy, scan.currentLevel);
      scan.includeLineCopy.clear();
    }
  }
}

// Before each line's items are played: the pause keys are polled where the loop in step
// polls them, and the line count is the one that an error screen of the line shows.
class PassLineHooks final : public LinePipeline::Hooks {
 public:
  explicit PassLineHooks(RunContext& ctx) : ctx_(ctx) {}
  void beforeLine(long number) override {
    pollForTurn();
    ctx_.scan.physicalLineCount = number;
  }
  // The poll of the read loop's coming turn, made before its read has a line.
  void pollAhead() {
    control::pollPauseKeys(ctx_);
    polledAhead_ = true;
  }
  // The poll of a turn, unless it was made ahead.
  void pollForTurn() {
    if (!polledAhead_) control::pollPauseKeys(ctx_);
    polledAhead_ = false;
  }

 private:
  RunContext& ctx_;
  bool polledAhead_ = false;
};

// The next line; a failed read is handled only once the lines read before it are played and
// the keys are polled, as the loop in step polls them before the read.
bool readAfterPlayed(RunContext& ctx, LinePipeline& pipeline, PassLineHooks& hooks,
                     std::string_view& line) {
  try {
    return ctx.scan.sources[ctx.scan.currentLevel]->readLineView(line);
  } catch (const platform::DosError& e) {
    pipeline.drain();
    hooks.pollAhead();
    control::handleError(ctx, e);
  }
  return readPhysicalLine(ctx, line);
}

// The scan on a thread of its own, the reads running ahead of the items. Whatever follows a
// line other than the next line's items (the end of a file, an $INCLUDE, a failed read) waits
// until every line read is played.
void readSourcesPipelined(RunContext& ctx, LinePipeline& pipeline, PassLineHooks& hooks,
                          ConsoleProgress& progress) {
  ScanState& scan = ctx.scan;
  long count = scan.physicalLineCount;
  std::string_view line;
  for (;;) {
    if (!readAfterPlayed(ctx, pipeline, hooks, line)) {
      pipeline.drain();
      hooks.pollForTurn();
      output::cellOutput(ctx, "", output::kEndRow);
      if (scan.currentLevel == 1) {
        scan.pendingContinuation = pipeline.pendingContinuation();
        return closeMainSource(ctx);
      }
      returnToIncludingFile(ctx);
      continue;
    }
    pipeline.add(line, ++count);
    // Only a line that mentions $INCLUDE can leave a copy: the scan looks for the keyword in a
    // part of the line whose TABs became blanks, and the keyword holds no blank.
    if (mayMentionInclude(line) && mentionsInclude(line)) {
      pipeline.drain();
      if (pipeline.lastOutcome() == LineOutcome::complete && !pipeline.lastIncludeCopy().empty()) {
        scan.includeLineCopy = pipeline.lastIncludeCopy();
        scan.currentLevel = followInclude(ctx, progress, scan.includeLineCopy, scan.currentLevel);
        scan.includeLineCopy.clear();
      }
    }
  }
}

void readSources(RunContext& ctx) {
  ListOneSink items(ctx);
  ConsoleProgress progress(ctx);
  // Reads that count against injected failures are not made ahead of the program.
  const size_t scanThreads = ctx.threads.scanThreads();
  if (!ctx.scan.sources[1]->readsCounted() && scanThreads > 0) {
    PassLineHooks hooks(ctx);
    LinePipeline pipeline(items, progress, hooks, scanThreads);
    if (pipeline.running()) return readSourcesPipelined(ctx, pipeline, hooks, progress);
  }
  readSourcesInStep(ctx, items, progress);
}

}  // namespace

void runFirstPass(RunContext& ctx) {
  ctx.errors.handlers.push_back(control::globalErrorHandler);
  prepareControlCharNames(ctx);
  ctx.setup.layoutWidth = kListWidth;

  obtainSourceName(ctx);
  const std::string& name = ctx.scan.sourceNames[1];
  ctx.scan.workBaseName = filesel::workBaseOf(name);
  if (ctx.scan.workBaseName.empty()) {
    ctx.host.console().printLine("file blank");
    ctx.host.sleep(5);
    throw control::ProgramExit{2};
  }
  auto& dos = ctx.host.dos();
  ctx.control.startDrive = control::attempt(ctx, [&] { return dos.currentDirectory(); });
  // Only a name that carries a drive moves to it; a relative name stays on the current one.
  std::string drive = filesel::driveOf(name);
  if (!drive.empty()) control::attempt(ctx, [&] { dos.changeDrive(drive); });

  output::prepareOutput(ctx);
  openingBlocks(ctx);
  openFiles(ctx);
  readSources(ctx);
}

}  // namespace qx::scan

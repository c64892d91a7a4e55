#include "scan/first_pass.h"

#include "output/cell_output.h"
#include "output/page_header.h"
#include "scan/follow_include.h"
#include "scan/include_line.h"
#include "scan/line_pipeline.h"
#include "scan/logical_line.h"
#include "scan/pass_sinks.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"

namespace qx::scan {

namespace {

constexpr int kListRule = 246;     // start of list 1, return to an including file
constexpr int kListEndRule = 238;  // end of list 1
constexpr int kBlankLinesBeforeBanner = 12;
constexpr int kNameRow = 5;

// What the pass works on: its own state, the listing it prints, the preload it feeds.
struct Pass {
  session::Session& session;
  ScanState& scan;
  output::OutputState& output;
  report::ReportState& report;
};

void banner(Pass& pass, std::string_view title, int level, int rule) {
  output::printPageHeader(pass.session, pass.output, title, pass.session.position.names[level],
                          rule, pass.output.page.layoutWidth, 1);
}

void openingBlocks(Pass& pass, std::string_view printerDevice) {
  session::Session& session = pass.session;
  const std::string& name = session.position.names[1];
  output::advanceLines(session, pass.output, output::kForcedEject);
  for (int i = 0; i < kBlankLinesBeforeBanner; ++i)
    output::writeChannelLine(session, pass.output, "");
  auto& console = session.host.console();
  console.cls();
  console.locate(kNameRow, 1);
  console.printLine(name);
  banner(pass, "Start Xrf ", 1, kListRule);
  // The host's directory entry of the source goes to the printer; whatever becomes of it,
  // the pass goes on.
  try {
    session.host.dos().runCommand("dir " + name + " >" + std::string(printerDevice));
  } catch (const platform::DosError&) {
  }
  output::advanceLines(session, pass.output, output::kForcedEject);
  banner(pass, "Xrf Of ", 1, kListRule);
  output::cellOutput(session, pass.output, "", output::kResetLayout);
  output::cellOutput(session, pass.output, "", output::kEndRow);
}

void openFiles(Pass& pass) {
  session::Session& session = pass.session;
  ScanState& scan = pass.scan;
  const std::string& sourceName = session.position.names[1];
  auto& dos = session.host.dos();
  scan.sources[1] = session::attempt(session, [&] { return dos.openInput(sourceName); });
  const std::string workName = scan.workBaseName + ".$$4";
  scan.workFile = session::attempt(session, [&] {
    // Replacing the source by its own work file would empty it before a line is read.
    if (dos.sameFile(workName, sourceName)) throw platform::DosError(55);
    return dos.openOutput(workName);
  });
  pass.report.preload = report::ReferencePreload::start(session.threads);
  scan.physicalLineCount = 0;
  session.position.physicalLineCount = 0;
  session.position.recordCount = 0;
}

// The line is a view into the source's buffer, valid until the source is read again.
bool readPhysicalLine(Pass& pass, std::string_view& line) {
  platform::InputFile& source = *pass.scan.sources[pass.session.position.level];
  return session::attempt(pass.session, [&] { return source.readLineView(line); });
}

void returnToIncludingFile(Pass& pass) {
  int& level = pass.session.position.level;
  pass.scan.sources[level].reset();
  --level;
  output::advanceLines(pass.session, pass.output, output::kForcedEject);
  banner(pass, "RETURNING TO", level, kListRule);
}

void closeMainSource(Pass& pass) {
  ScanState& scan = pass.scan;
  scan.sources[1].reset();
  session::attempt(pass.session, [&] { scan.workFile->close(); });
  scan.workFile.reset();
  banner(pass, "End List 1 ", 1, kListEndRule);
  pass.session.host.console().cls();
}

// The scan in step with the reads, each line's items out before the next line is read.
void readSourcesInStep(Pass& pass, ListOneSink& items, ConsoleProgress& progress) {
  session::Session& session = pass.session;
  session::SourcePosition& position = session.position;
  ScanState& scan = pass.scan;
  LineScan lineScan{scan, items, progress};
  std::string_view line;
  for (;;) {
    session::pollPauseKeys(session);
    if (!readPhysicalLine(pass, line)) {
      output::cellOutput(session, pass.output, "", output::kEndRow);
      if (position.level == 1) return closeMainSource(pass);
      returnToIncludingFile(pass);
      continue;
    }
    scan.physicalLineCount = ++position.physicalLineCount;
    // Nearly every line leaves no copy, and so nothing to follow.
    if (processLogicalLine(lineScan, line) == LineOutcome::complete &&
        !scan.includeLineCopy.empty()) {
      position.level =
          followInclude(session, scan, pass.output, progress, scan.includeLineCopy, position.level);
      scan.includeLineCopy.clear();
    }
  }
}

// Before each line's items are played: the pause keys are polled where the loop in step
// polls them, and the line count is the one that an error screen of the line shows.
class PassLineHooks final : public LinePipeline::Hooks {
 public:
  explicit PassLineHooks(session::Session& session) : session_(session) {}
  void beforeLine(long number) override {
    pollForTurn();
    session_.position.physicalLineCount = number;
  }
  // The poll of the read loop's coming turn, made before its read has a line.
  void pollAhead() {
    session::pollPauseKeys(session_);
    polledAhead_ = true;
  }
  // The poll of a turn, unless it was made ahead.
  void pollForTurn() {
    if (!polledAhead_) session::pollPauseKeys(session_);
    polledAhead_ = false;
  }

 private:
  session::Session& session_;
  bool polledAhead_ = false;
};

// The next line; a failed read is handled only once the lines read before it are played and
// the keys are polled, as the loop in step polls them before the read.
bool readAfterPlayed(Pass& pass, LinePipeline& pipeline, PassLineHooks& hooks,
                     std::string_view& line) {
  try {
    return pass.scan.sources[pass.session.position.level]->readLineView(line);
  } catch (const platform::DosError& e) {
    pipeline.drain();
    hooks.pollAhead();
    session::handleError(pass.session, e);
  }
  return readPhysicalLine(pass, line);
}

// The scan on a thread of its own, the reads running ahead of the items. Whatever follows a
// line other than the next line's items (the end of a file, an $INCLUDE, a failed read) waits
// until every line read is played.
void readSourcesPipelined(Pass& pass, LinePipeline& pipeline, PassLineHooks& hooks,
                          ConsoleProgress& progress) {
  session::Session& session = pass.session;
  session::SourcePosition& position = session.position;
  ScanState& scan = pass.scan;
  long count = position.physicalLineCount;
  std::string_view line;
  for (;;) {
    if (!readAfterPlayed(pass, pipeline, hooks, line)) {
      pipeline.drain();
      hooks.pollForTurn();
      output::cellOutput(session, pass.output, "", output::kEndRow);
      if (position.level == 1) {
        scan.pendingContinuation = pipeline.pendingContinuation();
        return closeMainSource(pass);
      }
      returnToIncludingFile(pass);
      continue;
    }
    pipeline.add(line, ++count);
    // Only a line that mentions $INCLUDE can leave a copy: the scan looks for the keyword in a
    // part of the line whose TABs became blanks, and the keyword holds no blank.
    if (mayMentionInclude(line) && mentionsInclude(line)) {
      pipeline.drain();
      if (pipeline.lastOutcome() == LineOutcome::complete && !pipeline.lastIncludeCopy().empty()) {
        scan.includeLineCopy = pipeline.lastIncludeCopy();
        position.level = followInclude(session, scan, pass.output, progress, scan.includeLineCopy,
                                       position.level);
        scan.includeLineCopy.clear();
      }
    }
  }
}

void readSources(Pass& pass) {
  session::Session& session = pass.session;
  ListOneSink items(session, pass.scan, pass.output, pass.report);
  ConsoleProgress progress(session);
  // Reads that count against injected failures are not made ahead of the program.
  const size_t scanThreads = session.threads.scanThreads();
  if (!pass.scan.sources[1]->readsCounted() && scanThreads > 0) {
    PassLineHooks hooks(session);
    LinePipeline pipeline(items, progress, hooks, scanThreads);
    if (pipeline.running()) return readSourcesPipelined(pass, pipeline, hooks, progress);
  }
  readSourcesInStep(pass, items, progress);
}

}  // namespace

void runFirstPass(session::Session& session, ScanState& scan, output::OutputState& output,
                  report::ReportState& report, std::string_view printerDevice) {
  Pass pass{session, scan, output, report};
  openingBlocks(pass, printerDevice);
  openFiles(pass);
  readSources(pass);
}

}  // namespace qx::scan

/*
 * Runs the first pass from the opening blocks of the listing to its closing banner. The opening
 * blocks are printed first, then the source and work file are opened, and one loop drives a single
 * scanner over a stack of sources indexed by level, the main one at 1. The scanner hands control
 * back at an include, which may raise the level, or at the end of a file, which lowers it or, at
 * level 1, ends the pass. The steps share their state through a struct of references.
 */
#include "scan/first_pass.h"

#include "output/cell_output.h"
#include "output/page_header.h"
#include "scan/follow_include.h"
#include "scan/line_scanner.h"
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

// What the pass works on: its own state, the listing it prints, the work file it writes.
struct Pass {
  // Everything here is borrowed from the caller of runFirstPass; positions may be null and is
  // tested before each use.
  session::Session& session;
  ScanState& scan;
  output::OutputState& output;
  report::ReportState& report;
  xref::PositionCollector* positions;
};

// The name printed is the one stored for the level, so a caller that changes level must do so
// before asking for the banner.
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
  std::string workName = scan.workBaseName + ".$$4";
  // The same-file test runs inside the attempt, just before the open, so a clash takes the same
  // error path as a failed open. With base name C:\A the work file is C:\A.$$4.
  std::unique_ptr<platform::OutputFile> work = session::attempt(session, [&] {
    // Replacing the source by its own work file would empty it before a line is read.
    if (dos.sameFile(workName, sourceName)) throw platform::DosError(platform::kFileAlreadyOpen);
    return dos.openOutput(workName);
  });
  pass.report.workFile.startWriting(std::move(workName), std::move(work), session.threads);
  scan.physicalLineCount = 0;
  session.position.physicalLineCount = 0;
  session.position.recordCount = 0;
  session.position.enterFile(1);
}

// Needs a level above 1; readSources handles level 1 itself. The level is a reference into the
// position, and the post-decrement hands leaveFile the old value: from level 2, source 2 is
// dropped, leaveFile gets 2, and the banner then names the file at level 1.
void returnToIncludingFile(Pass& pass) {
  int& level = pass.session.position.level;
  pass.scan.sources[level].reset();
  pass.session.position.leaveFile(level--);
  output::advanceLines(pass.session, pass.output, output::kForcedEject);
  banner(pass, "RETURNING TO", level, kListRule);
}

void closeMainSource(Pass& pass) {
  pass.scan.sources[1].reset();
  pass.session.position.leaveFile(1);
  session::attempt(pass.session, [&] { pass.report.workFile.close(); });
  banner(pass, "End List 1 ", 1, kListEndRule);
  pass.session.host.console().cls();
}

// The one read loop of the pass, over the sources from the main one down the includes.
void readSources(Pass& pass) {
  session::Session& session = pass.session;
  session::SourcePosition& position = session.position;
  ScanState& scan = pass.scan;
  // Locals are destroyed in reverse order, so the scanner below goes before the run, progress and
  // sink it was made from.
  ListOneSink items(session, pass.output, pass.report, pass.positions);
  ConsoleProgress progress(session);
  ScanRun run{scan,
              items,
              progress,
              position.physicalLineCount,
              [&session] { session::pollPauseKeys(session); },
              [&session](const platform::DosError& e) { session::handleError(session, e); }};
  // One scanner serves the includes too, so the main source's readsCounted() decides for the whole
  // pass. The source must already be open here.
  const std::unique_ptr<LineScanner> scanner =
      makeLineScanner(session.threads, scan.sources[1]->readsCounted(), run);
  xref::PositionCollector* positions = pass.positions;
  if (positions) positions->fileOpened(position.names[1], 0);
  for (;;) {
    switch (scanner->scanOn(*scan.sources[position.level])) {
      case ScanStop::include: {
        // The old level tells whether a file was really entered: going from 1 to 2 reports
        // names[2] with the current line count, while an unchanged level reports nothing and the
        // loop reads on in the same source.
        const int before = position.level;
        position.level = followInclude(session, scan, pass.output, progress, scan.includeLineCopy,
                                       position.level);
        // Cleared after followInclude, which is given this text.
        scan.includeLineCopy.clear();
        if (positions && position.level > before)
          positions->fileOpened(position.names[position.level], position.physicalLineCount);
        break;
      }
      case ScanStop::end:
        // Reported before the level drops, while the position still stands in the file that ended.
        if (positions) positions->fileEnded(position.physicalLineCount);
        output::cellOutput(session, pass.output, "", output::kEndRow);
        if (position.level == 1) {
          // The scanner finishes while the source and the work file are still open;
          // closeMainSource closes both.
          scanner->finish();
          return closeMainSource(pass);
        }
        returnToIncludingFile(pass);
        break;
    }
  }
}

}  // namespace

// The caller must have set names[1] and scan.workBaseName, from which the source is opened and the
// work file named.
void runFirstPass(session::Session& session, ScanState& scan, output::OutputState& output,
                  report::ReportState& report, std::string_view printerDevice,
                  xref::PositionCollector* positions) {
  Pass pass{session, scan, output, report, positions};
  openingBlocks(pass, printerDevice);
  openFiles(pass);
  readSources(pass);
}

}  // namespace qx::scan

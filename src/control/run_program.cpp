#include "control/run_program.h"

#include <new>
#include <string>
#include <utility>

#include "control/banner.h"
#include "control/command_line.h"
#include "control/completion.h"
#include "control/error_screen.h"
#include "control/pause.h"
#include "control/run_files.h"
#include "filesel/file_finder.h"
#include "filesel/filesel_state.h"
#include "output/cell_output.h"
#include "output/output_state.h"
#include "output/page_header.h"
#include "platform/dos/file_spec.h"
#include "platform/memory_figures.h"
#include "report/print_reports.h"
#include "report/reference_table.h"
#include "report/report_state.h"
#include "scan/first_pass.h"
#include "scan/scan_state.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"
#include "session/version.h"
#include "setup/printer_setup.h"
#include "setup/setup_state.h"

namespace qx::control {

namespace {

constexpr int kClosingRuleCode = 238;
constexpr int kListWidth = 96;

// The parts' states of one run, each handed only to the steps that work on it.
struct Run {
  explicit Run(session::Session& s) : session(s) {}

  void closeFiles() { closeRunFiles(scan, report, output); }

  session::Session& session;
  scan::ScanState scan;
  output::OutputState output;
  report::ReportState report;
  filesel::FileselState filesel;
  setup::SetupState setup;
  std::string startDrive;  // drive and directory current when the pass began
};

// What the pass and the reports hold is given back before the error screen is drawn: the
// allocation that failed may have left little room.
void releaseForOutOfMemory(Run& run) {
  for (auto& source : run.scan.sources) source.reset();
  std::string().swap(run.scan.pendingContinuation);
  std::string().swap(run.scan.includeLineCopy);
  run.report.workFile.releaseMemory();
  run.report.referenceTable = {};
  platform::returnFreeMemory();
}

// The name after "/n=", or else the file finder's choice, offered until it gives one.
void obtainSourceName(Run& run) {
  session::Session& session = run.session;
  std::string& name = session.position.names[1];
  for (;;) {
    session.host.console().cls();
    session.position.level = 1;
    name.clear();
    name = scanCommandLine(session.host.commandTail());
    if (!name.empty()) return;
    name = filesel::runFileFinder(session, run.filesel);
    if (!name.empty()) return;
  }
}

// Before the pass: the global handler armed for the rest of the run, the source named, the
// starting drive noted (and the source's own made current), the printer set up.
void prepareFirstPass(Run& run) {
  session::Session& session = run.session;
  session.errors.handlers.push_back(globalErrorHandler);
  run.output.page.formFeedText.assign(1, '\f');
  run.output.page.layoutWidth = kListWidth;

  obtainSourceName(run);
  const std::string& name = session.position.names[1];
  run.scan.workBaseName = platform::workBaseOf(name);
  if (run.scan.workBaseName.empty()) {
    session.host.console().printLine("file blank");
    session.host.sleep(5);
    throw session::ProgramExit{2};
  }
  auto& dos = session.host.dos();
  run.startDrive = session::attempt(session, [&] { return dos.currentDirectory(); });
  // Only a name that carries a drive moves to it; a relative name stays on the current one.
  std::string drive = platform::driveOf(name);
  if (!drive.empty()) session::attempt(session, [&] { dos.changeDrive(drive); });

  const std::string programPath = session::attempt(session, [&] { return dos.programPath(); });
  setup::runPrinterSetup(session, run.setup, run.output, setup::setupFilePathFor(programPath));
}

// The work file read back and sorted, then the report sections printed.
void printReports(Run& run) {
  session::Session& session = run.session;
  report::showSortPass(session);
  try {
    report::loadReferences(session, run.report);
    session::pollPauseKeys(session);
    report::sortReferences(session, run.report);
    session::pollPauseKeys(session);
    report::printReports(session, run.report, run.output);
  } catch (const std::bad_alloc&) {
    // The table holds what memory holds; beyond that the run stops with "out of memory".
    run.report.referenceTable = {};
    run.report.workFile.releaseMemory();
    session::raise(session, platform::kOutOfMemory);
  }
}

[[noreturn]] void runSteps(Run& run) {
  session::Session& session = run.session;
  // The root hands every start a fresh session; only the screen is left to clear.
  session.host.console().cls();
  session::armPauseKeys(session);

  showBanner(session, session::kTitleText, session::kVersionDate, session::kVersionText);
  session::pollPauseKeys(session);
  checkDisplay(session);
  session::pollPauseKeys(session);

  prepareFirstPass(run);
  scan::runFirstPass(session, run.scan, run.output, run.report, run.setup.printerDevice);
  session::pollPauseKeys(session);
  // What the pass freed goes back before the reports reach the run's peak of memory.
  platform::returnFreeMemory();

  printReports(run);
  session::pollPauseKeys(session);

  output::printPageHeader(session, run.output, "End Xrf ", session.position.names[1],
                          kClosingRuleCode, run.output.page.layoutWidth, 1);
  output::cellOutput(session, run.output, "", output::kPageBreak);
  session::pollPauseKeys(session);
  completeRun(session, run.scan, run.report, run.output, run.startDrive);
}

}  // namespace

void installScreens(session::Session& session, std::function<void()> closeRunFiles) {
  session.errors.screen = showErrorScreen;
  session.pause.menu = [close = std::move(closeRunFiles)](session::Session& s) {
    pauseMenu(s, close);
  };
}

void runProgram(session::Session& session) {
  Run run(session);
  installScreens(session, [&run] { run.closeFiles(); });
  try {
    try {
      runSteps(run);
    } catch (const std::bad_alloc&) {
      // Out of memory anywhere, on a helper thread too (its failure comes back here), stops
      // the run as the numbered error.
      releaseForOutOfMemory(run);
      session::raise(session, platform::kOutOfMemory);
    }
  } catch (...) {
    // Every way out closes the run's files; the menu, which closes them too, goes with it.
    run.closeFiles();
    session.pause.menu = nullptr;
    throw;
  }
}

}  // namespace qx::control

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
#include "control/where_used.h"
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

// What the pass and the reports hold is given back before the error screen is drawn: the
// allocation that failed may have left little room.
void releaseForOutOfMemory(scan::ScanState& scan, report::ReportState& report) {
  for (auto& source : scan.sources) source.reset();
  std::string().swap(scan.pendingContinuation);
  std::string().swap(scan.includeLineCopy);
  report.workFile.releaseMemory();
  report.referenceTable = {};
  platform::returnFreeMemory();
}

// The name after "/n=", or else the file finder's choice, offered until it gives one.
void obtainSourceName(session::Session& session) {
  filesel::FileselState finder;  // kept between the finder's offers
  std::string& name = session.position.names[1];
  for (;;) {
    session.host.console().cls();
    session.position.level = 1;
    name.clear();
    name = scanCommandLine(session.host.commandTail());
    if (!name.empty()) return;
    name = filesel::runFileFinder(session, finder);
    if (!name.empty()) return;
  }
}

// What the steps before the pass leave for the later ones.
struct Prepared {
  std::string startDrive;     // drive and directory current when the pass began
  std::string printerDevice;  // the printer the setup chose, for the pass's directory entry
};

// Before the pass: the global handler armed for the rest of the run, the source named, the
// starting drive noted (and the source's own made current), the printer set up.
Prepared prepareFirstPass(session::Session& session, scan::ScanState& scan,
                          output::OutputState& output) {
  session.errors.handlers.push_back(globalErrorHandler);
  output.page.formFeedText.assign(1, '\f');
  output.page.layoutWidth = kListWidth;

  obtainSourceName(session);
  const std::string& name = session.position.names[1];
  scan.workBaseName = platform::workBaseOf(name);
  if (scan.workBaseName.empty()) {
    session.host.console().printLine("file blank");
    session.host.sleep(5);
    throw session::ProgramExit{2};
  }
  Prepared prepared;
  auto& dos = session.host.dos();
  prepared.startDrive = session::attempt(session, [&] { return dos.currentDirectory(); });
  // Only a name that carries a drive moves to it; a relative name stays on the current one.
  std::string drive = platform::driveOf(name);
  if (!drive.empty()) session::attempt(session, [&] { dos.changeDrive(drive); });

  const std::string programPath = session::attempt(session, [&] { return dos.programPath(); });
  setup::SetupState settings;
  setup::runPrinterSetup(session, settings, output, setup::setupFilePathFor(programPath));
  prepared.printerDevice = settings.printerDevice;
  return prepared;
}

// The work file read back and sorted, then the report sections printed.
void sortAndPrintReports(session::Session& session, report::ReportState& report,
                         output::OutputState& output) {
  report::showSortPass(session);
  try {
    report::loadReferences(session, report);
    session::pollPauseKeys(session);
    report::sortReferences(session, report);
    session::pollPauseKeys(session);
    report::printReports(session, report, output);
  } catch (const std::bad_alloc&) {
    // The table holds what memory holds; beyond that the run stops with "out of memory".
    report.referenceTable = {};
    report.workFile.releaseMemory();
    session::raise(session, platform::kOutOfMemory);
  }
}

[[noreturn]] void runSteps(session::Session& session, scan::ScanState& scan,
                           output::OutputState& output, report::ReportState& report) {
  // The root hands every start a fresh session; only the screen is left to clear.
  session.host.console().cls();
  session::armPauseKeys(session);

  showBanner(session, session::kTitleText, session::kVersionDate, session::kVersionText);
  session::pollPauseKeys(session);
  checkDisplay(session);
  session::pollPauseKeys(session);

  const Prepared prepared = prepareFirstPass(session, scan, output);
  const std::unique_ptr<xref::PositionCollector> positions = whereUsedCollector(session);
  scan::runFirstPass(session, scan, output, report, prepared.printerDevice, positions.get());
  session::pollPauseKeys(session);
  // What the pass freed goes back before the reports reach the run's peak of memory.
  platform::returnFreeMemory();

  sortAndPrintReports(session, report, output);
  session::pollPauseKeys(session);

  output::printPageHeader(session, output, "End Xrf ", session.position.names[1], kClosingRuleCode,
                          output.page.layoutWidth, 1);
  output::cellOutput(session, output, "", output::kPageBreak);
  session::pollPauseKeys(session);
  completeRun(session, scan, report, output, prepared.startDrive, positions.get());
}

}  // namespace

void installScreens(session::Session& session, std::function<void()> closeRunFiles) {
  session.errors.screen = showErrorScreen;
  session.pause.menu = [close = std::move(closeRunFiles)](session::Session& s) {
    pauseMenu(s, close);
  };
}

void runProgram(session::Session& session) {
  // Each part's state of this start, handed only to the steps that work on it; the files
  // they hold are closed on every way out.
  scan::ScanState scan;
  output::OutputState output;
  report::ReportState report;
  auto closeFiles = [&] { closeRunFiles(scan, report, output); };
  installScreens(session, closeFiles);
  try {
    try {
      runSteps(session, scan, output, report);
    } catch (const std::bad_alloc&) {
      // Out of memory anywhere, on a helper thread too (its failure comes back here), stops
      // the run as the numbered error.
      releaseForOutOfMemory(scan, report);
      session::raise(session, platform::kOutOfMemory);
    }
  } catch (...) {
    // Every way out closes the run's files; the menu, which closes them too, goes with it.
    closeFiles();
    session.pause.menu = nullptr;
    throw;
  }
}

}  // namespace qx::control

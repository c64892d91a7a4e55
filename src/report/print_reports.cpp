/*
 * Carries the references from the work file to the printed listing, with screen messages along the
 * way. loadReferences must run before sortReferences, which takes the sorted table out of
 * report.workFile and leaves it in report.referenceTable, where printReports reads it.
 */
#include "report/print_reports.h"

#include <utility>

#include "output/cell_output.h"
#include "output/channel_port.h"
#include "report/reference_table.h"
#include "report/report_sections.h"
#include "report/work_file.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/session.h"

namespace qx::report {

void showSortPass(session::Session& session) {
  auto& con = session.host.console();
  con.cls();
  con.locate(12, 25);
  con.print("sort pass 1");
}

void loadReferences(session::Session& session, ReportState& report) {
  // The load gets callbacks bound to this session, so a DosError passed to the first ends in
  // session::handleError.
  ReadBackRun run{session.host.dos(), session.host.console(),
                  [&session](const platform::DosError& e) { session::handleError(session, e); },
                  [&session] { session::pollPauseKeys(session); }, session.position.recordCount};
  report.workFile.load(run);
}

void sortReferences(session::Session& session, ReportState& report) {
  auto& con = session.host.console();
  con.cls();
  con.locate(10, 1);
  con.print("** SORT IN PROGRESS, DO NOT TOUCH ** ");
  SortedReferences sorted = report.workFile.takeSorted();
  // Only the table is moved out; lastRepeatIndex stays readable for the row below.
  report.referenceTable = std::move(sorted.table);
  con.locate(12, 1);
  con.printNumber(static_cast<double>(sorted.lastRepeatIndex));
  con.print("     ");
}

void printReports(session::Session& session, ReportState& report, output::OutputState& output) {
  auto& con = session.host.console();
  con.locate(12, 10);
  con.print("Now Printing Listing");
  output::cellOutput(session, output, "-", output::kPageBreak);

  // The engine is made from this port, so the port is declared first and outlives it.
  output::ChannelPort port(session, output.channel);
  output::Engine engine = output::engineFor(output, port);
  SectionRun run{report.referenceTable, engine, [&session] { session::pollPauseKeys(session); }};
  printReportSections(run);
}

}  // namespace qx::report

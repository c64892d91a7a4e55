#include "report/print_reports.h"

#include "output/cell_output.h"
#include "output/channel_port.h"
#include "report/load_references.h"
#include "report/reference_table.h"
#include "report/report_sections.h"
#include "session/pause.h"
#include "session/session.h"

namespace qx::report {

void showSortPass(session::Session& session) {
  auto& con = session.host.console();
  con.cls();
  con.locate(12, 25);
  con.print("sort pass 1");
}

void sortReferences(session::Session& session, ReportState& report, ReferenceLoader& loader) {
  auto& con = session.host.console();
  con.cls();
  con.locate(10, 1);
  con.print("** SORT IN PROGRESS, DO NOT TOUCH ** ");
  long lastRepeatIndex = 0;
  report.referenceTable = takeSortedReferences(report, loader, lastRepeatIndex);
  con.locate(12, 1);
  con.printNumber(static_cast<double>(lastRepeatIndex));
  con.print("     ");
}

void printReports(session::Session& session, ReportState& report, output::OutputState& output) {
  auto& con = session.host.console();
  con.locate(12, 10);
  con.print("Now Printing Listing");
  output::cellOutput(session, output, "-", output::kPageBreak);

  output::ChannelPort port(session, output.channel);
  output::Engine engine = output::engineFor(output, port);
  SectionRun run{report.referenceTable.entries, engine,
                 [&session] { session::pollPauseKeys(session); }};
  printReportSections(run);
}

}  // namespace qx::report

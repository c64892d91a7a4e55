#include "control/completion.h"

#include <string>

#include "control/hypertext.h"
#include "control/run_files.h"
#include "control/where_used.h"
#include "platform/memory_figures.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "text/basic_text.h"

namespace qx::control {

void completeRun(session::Session& session, scan::ScanState& scan, report::ReportState& report,
                 output::OutputState& output, const std::string& startDrive,
                 xref::PositionCollector* positions) {
  // The end of the listing must reach the printer before the run may say it is done.
  session::attempt(session, [&] {
    if (output.channel) output.channel->close();
  });
  output.channel.reset();
  session::attempt(session, [&] { session.host.dos().endPrinting(); });
  closeRunFiles(scan, report, output);
  if (positions) {
    // The reports are printed: their table makes room for the analysis, which reads the work
    // file again before the question may erase it.
    report.referenceTable = {};
    report.workFile.releaseMemory();
    platform::returnFreeMemory();
    const xref::CrossReference x =
        buildCrossReference(session, *positions, scan.workBaseName + ".$$4");
    writeWhereUsed(session, x);
    writeHypertext(session, x, output, session.whereUsed.htmlFolder);
  }
  askEraseWorkFile(session, scan.workBaseName);
  session::attempt(session, [&] { session.host.dos().changeDrive(startDrive); });
  auto& con = session.host.console();
  con.bell();
  con.printLine("\t   Program Is DONE ");
  throw session::ProgramExit{0};
}

void askEraseWorkFile(session::Session& session, const std::string& workBaseName) {
  session::promptLine(session, 22, 0);
  const std::string answer =
      session::batchAnswer(session, " erase work file ?  y/n ? ", session.requests.eraseWorkFile);
  // Only the single letter: a longer word such as YES keeps the file.
  if (text::toUpper(answer) != "Y") return;
  const std::string workFileName = workBaseName + ".$$4";
  session::attempt(session, [&] { session.host.dos().remove(workFileName); });
}

}  // namespace qx::control

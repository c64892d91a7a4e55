#include "control/completion.h"

#include <string>

#include "control/pause.h"
#include "control/run_context.h"
#include "control/run_program.h"
#include "setup/prompt.h"
#include "text/basic_text.h"

namespace qx::control {

void completeRun(RunContext& ctx) {
  // The end of the listing must reach the printer before the run may say it is done.
  attempt(ctx, [&] {
    if (ctx.setup.outputChannel) ctx.setup.outputChannel->close();
  });
  ctx.setup.outputChannel.reset();
  attempt(ctx, [&] { ctx.host.dos().endPrinting(); });
  closeAllFiles(ctx);
  askEraseWorkFile(ctx);
  attempt(ctx, [&] { ctx.host.dos().changeDrive(ctx.control.startDrive); });
  auto& con = ctx.host.console();
  con.bell();
  con.printLine("\t   Program Is DONE ");
  throw ProgramExit{0};
}

void askEraseWorkFile(RunContext& ctx) {
  setup::promptLine(ctx, 22, 0);
  const std::string answer = control::promptAnswer(ctx, " erase work file ?  y/n ? ");
  // Only the single letter: a longer word such as YES keeps the file.
  if (text::toUpper(answer) != "Y") return;
  const std::string workFileName = ctx.scan.workBaseName + ".$$4";
  attempt(ctx, [&] { ctx.host.dos().remove(workFileName); });
}

}  // namespace qx::control

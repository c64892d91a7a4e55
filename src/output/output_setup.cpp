/*
 * Turns the program's path into the path of the setup file beside it, runs the printer setup with
 * that path, then clears the screen.
 */
#include "output/output_setup.h"

#include "control/run_context.h"
#include "filesel/file_spec.h"
#include "setup/printer_setup.h"

namespace qx::output {

std::string setupFilePathFor(const std::string& programPath) {
  // Trailing backslashes go so that exactly one joins the name: a folder of "C:\" gives
  // "C:\$tovim.qk$".
  std::string folder = filesel::driveOf(programPath) + filesel::directoryOf(programPath);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\$tovim.qk$";
}

void prepareOutput(RunContext& ctx) {
  std::string programPath = control::attempt(ctx, [&] { return ctx.host.dos().programPath(); });
  setup::runPrinterSetup(ctx, setupFilePathFor(programPath));
  ctx.host.console().cls();
}

}  // namespace qx::output

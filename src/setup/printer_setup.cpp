/*
 * Runs the printer setup from start to finish and works out where its settings file lies. The
 * setup screen comes first because the notice names the chosen printer and the page length is
 * final only then.
 */
#include "setup/printer_setup.h"

#include "platform/dos/file_spec.h"
#include "session/session.h"
#include "setup/dialog.h"
#include "setup/printer_readiness.h"
#include "setup/setup_screen.h"

namespace qx::setup {

std::string setupFilePathFor(const std::string& programPath) {
  std::string folder = platform::driveOf(programPath) + platform::directoryOf(programPath);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder + "\\$tovim.qk$";
}

void runPrinterSetup(session::Session& session, SetupState& settings, output::OutputState& output,
                     const std::string& setupFilePath) {
  closeOutputChannel(output);
  setupScreen(session, settings, output, setupFilePath);
  topOfFormNotice(session, output, settings.printerDevice, session.monochromeDisplay);
  // Six lines of the page length are held back: 66 gives 60, 88 gives 82.
  output.page.printableLines = static_cast<std::int16_t>(settings.pageLength - 6);
  session.host.console().cls();
}

}  // namespace qx::setup

#include "setup/printer_setup.h"

#include "control/run_context.h"
#include "setup/dialog.h"
#include "setup/printer_readiness.h"
#include "setup/setup_screen.h"

namespace qx::setup {

void runPrinterSetup(RunContext& ctx, const std::string& setupFilePath) {
  closeOutputChannel(ctx);
  setupScreen(ctx, setupFilePath);
  topOfFormNotice(ctx, ctx.setup.printerDevice, ctx.control.monochromeDisplay);
  ctx.setup.printableLines = static_cast<std::int16_t>(ctx.setup.pageLength - 6);
}

}  // namespace qx::setup

#include "setup/printer_readiness.h"

#include <algorithm>

#include "control/error_screen.h"
#include "control/pause.h"
#include "control/run_context.h"
#include "setup/dialog.h"
#include "setup/prompt.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {
constexpr int kNoticePage = 3;
constexpr int kSetupPage = 2;
}  // namespace

void topOfFormNotice(RunContext& ctx, std::string printerDevice, bool monochromeDisplay) {
  auto& con = ctx.host.console();
  beginDrawing(ctx, monochromeDisplay, kNoticePage);
  con.cls();
  con.color(15, 0);
  writePrinterTitle(ctx, printerDevice);
  struct Line {
    int row, col;
    const char* text;
  };
  static constexpr Line lines[] = {
      {4, 26, " Do Not Turn The Printer Off "},
      {6, 39, "OR"},
      {8, 18, " Make It Not Ready Till The Program Has Ended "},
      {12, 26, " SET PAPER TO TOP OF FORM"},
  };
  for (const auto& l : lines) {
    con.locate(l.row, l.col);
    con.printLine(l.text);
  }
  ctx.output.lineCounter = 0;
  con.setVisiblePage(drawingPage(monochromeDisplay, kNoticePage));
  flushKeyboard(ctx);
  promptLine(ctx, 22, 1);
  endDrawing(ctx);
}

void printerOpenHandler(RunContext& ctx, const platform::DosError& error) {
  auto& con = ctx.host.console();
  const bool mono = ctx.control.monochromeDisplay;
  const int page = drawingPage(mono, kSetupPage);
  con.setPages(page, page);

  int outcome = control::showErrorScreen(ctx, error);
  if (outcome == control::kOutcomeQuit || outcome == control::kOutcomeFatal) {
    con.printLine("program error  ");
    throw control::ProgramExit{1};
  }

  con.setPages(page, page);
  if (mono) con.cls();
  promptLine(ctx, 1, 0);
  const std::string& device = ctx.setup.printerDevice;
  // A long device name from the setup file would put the centred text left of column 1.
  int col = std::max(1, centredColumn(static_cast<int>(device.size()) + 26));
  con.locate(1, col);
  con.printLine("PRINTER SELECTED WAS " + device);

  promptLine(ctx, 22, 0);
  std::string answer = control::promptAnswer(ctx, "DO YOU WANT TO RESELECT THE PRINTER  Y/N ? ");
  if (text::toUpper(answer) == "Y") {
    closeOutputChannel(ctx);
    throw ReselectPrinter{};
  }
  // Returning has the failed open or first write performed again.
}

}  // namespace qx::setup

#include "setup/setup_screen.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "control/pause.h"
#include "control/run_context.h"
#include "setup/dialog.h"
#include "setup/page_menus.h"
#include "setup/printer_menu.h"
#include "setup/printer_readiness.h"
#include "setup/prompt.h"
#include "setup/setup_file.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

constexpr int kHiddenPage = 2;

void drawMenu(RunContext& ctx) {
  auto& con = ctx.host.console();
  const auto& s = ctx.setup;
  auto at = [&](int row, int col, const std::string& text) {
    con.locate(row, col);
    con.print(text);
  };
  con.cls();
  at(5, 1, "                             Program Setup Screen");
  at(8, 1, "    1: Current Printer      :");
  at(10, 1, "    2: Page Width (chars)          :");
  at(12, 1, "    3: Page Length (lines)         :");
  at(14, 1, "    4: Printing Lines Per Inch     :");
  promptLine(ctx, 22, 0);
  con.print("    Enter Number to change  or  'cr' to accept all Above :");
  at(8, 33, s.printerDevice);
  at(10, 39, text::printedNumber(s.layoutWidth));
  at(12, 39,
     s.formFeedText.empty() ? std::string("Page Format Control Disabled ")
                            : text::printedNumber(s.pageLength) + std::string(30, ' '));
  at(14, 39, text::printedNumber(s.linesPerInch));
  con.locate(22, 62);
}

// Draws the menu and acts on keys until Enter. `redrawOnly`: back from the printer
// recovery, which left its page in force and keys waiting.
void runMenu(RunContext& ctx, bool redrawOnly) {
  auto& s = ctx.setup;
  const bool mono = ctx.control.monochromeDisplay;
  for (;;) {
    if (!std::exchange(redrawOnly, false)) {
      flushKeyboard(ctx);
      beginDrawing(ctx, mono, kHiddenPage);
    }
    drawMenu(ctx);
    ctx.host.console().setVisiblePage(drawingPage(mono, kHiddenPage));
    platform::Key key = control::promptKey(ctx);
    if (isEnter(key)) return;
    if (key == "1") {
      s.settingsChanged = true;
      choosePrinter(ctx);
    } else if (key == "2") {
      s.layoutWidth = choosePageWidth(ctx, s.printerDevice, mono);
      s.settingsChanged = true;
    } else if (key == "3") {
      s.pageLength = choosePageLength(ctx, s.printerDevice, mono, s.linesPerInch);
      s.settingsChanged = true;
    } else if (key == "4") {
      s.settingsChanged = true;
      switchLinesPerInch(ctx);
    }
  }
}

// Opens the printer and sends DC1 CR. An error before both succeeded goes to the printer
// recovery, which is armed from the first try until they succeed, across any reselection.
void openPrinter(RunContext& ctx, std::optional<control::ArmedHandler>& recovery) {
  auto& s = ctx.setup;
  promptLine(ctx, 22, 0);
  ctx.host.console().printLine("TURN THE PRINTER ON ");
  if (!recovery) recovery.emplace(ctx, printerOpenHandler);
  s.outputChannel =
      control::attempt(ctx, [&] { return ctx.host.dos().openOutput(s.printerDevice); });
  control::attempt(ctx, [&] { s.outputChannel->write("\x11\r"); });
  recovery.reset();
  promptLine(ctx, 22, 0);
}

}  // namespace

void applyDefaults(RunContext& ctx) {
  auto& s = ctx.setup;
  if (s.linesPerInch == 0 || s.otherLinesPerInch == 0) {
    s.linesPerInch = 6;
    s.otherLinesPerInch = 8;
    s.pageLength = 66;
  }
  if (s.printerDevice.empty()) s.printerDevice = "lpt1:";
  if (s.pageLength < 1) s.pageLength = 66;
  if (s.layoutWidth < 1) s.layoutWidth = 132;
}

void switchLinesPerInch(RunContext& ctx) {
  auto& s = ctx.setup;
  double length = static_cast<double>(s.otherLinesPerInch) * s.pageLength / s.linesPerInch;
  // A length the field cannot hold is BASIC's overflow.
  long long rounded = std::fabs(length) < 1e9 ? text::roundHalfEven(length) : 1LL << 40;
  if (rounded < std::numeric_limits<std::int16_t>::min() ||
      rounded > std::numeric_limits<std::int16_t>::max())
    control::raise(ctx, 6);
  s.pageLength = static_cast<std::int16_t>(rounded);
  std::swap(s.linesPerInch, s.otherLinesPerInch);
}

void setupScreen(RunContext& ctx, const std::string& setupFilePath) {
  auto& s = ctx.setup;
  s.settingsChanged = false;
  closeOutputChannel(ctx);
  loadSettings(ctx, setupFilePath);
  applyDefaults(ctx);

  std::optional<control::ArmedHandler> recovery;
  bool reselected = false;
  for (;;) {
    try {
      runMenu(ctx, reselected);
      openPrinter(ctx, recovery);
      break;
    } catch (const ReselectPrinter&) {
      reselected = true;
    }
  }

  endDrawing(ctx);
  if (s.settingsChanged) saveSettings(ctx, setupFilePath);
}

}  // namespace qx::setup

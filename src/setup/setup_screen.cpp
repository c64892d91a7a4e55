/*
 * Takes the settings from the setup file to an opened printer. They are loaded, completed with
 * defaults and overlaid with the run's own requests; then the menu and the opening of the printer
 * alternate until the open and the first write succeed. While the printer is being opened an armed
 * handler deals with errors, and its ReselectPrinter exception leads back to the menu with the
 * settings as they stand. Saving comes last, so a run that ends in the recovery writes no setup
 * file.
 */
#include "setup/setup_screen.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "setup/dialog.h"
#include "setup/page_menus.h"
#include "setup/printer_menu.h"
#include "setup/printer_readiness.h"
#include "setup/run_settings.h"
#include "setup/setup_file.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {

// The printer recovery writes its question on this same page number, over the menu.
constexpr int kHiddenPage = 2;

void drawMenu(session::Session& session, const SetupState& s, const output::PageSettings& page) {
  auto& con = session.host.console();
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
  session::promptLine(session, 22, 0);
  con.print("    Enter Number to change  or  'cr' to accept all Above :");
  at(8, 33, s.printerDevice);
  at(10, 39, text::printedNumber(page.layoutWidth));
  // An empty form feed text is the mark for page format control being off. The length is then
  // hidden, though it stays in force and key 4 still converts it.
  at(12, 39,
     page.formFeedText.empty() ? std::string("Page Format Control Disabled ")
                               : text::printedNumber(s.pageLength) + std::string(30, ' '));
  at(14, 39, text::printedNumber(s.linesPerInch));
  // Places the cursor just past the 58-character prompt, since writing the values moved it away.
  con.locate(22, 62);
}

// Draws the menu and acts on keys until Enter. `redrawOnly`: back from the printer
// recovery, which left its page in force and keys waiting.
void runMenu(session::Session& session, SetupState& s, output::PageSettings& page,
             bool redrawOnly) {
  const bool mono = session.monochromeDisplay;
  for (;;) {
    // The exchange lets the first pass alone skip the preparation; passes after a submenu go
    // through it again.
    if (!std::exchange(redrawOnly, false)) {
      session::flushKeyboard(session);
      beginDrawing(session, mono, kHiddenPage);
    }
    drawMenu(session, s, page);
    session.host.console().setVisiblePage(drawingPage(mono, kHiddenPage));
    // An unattended run accepts the settings as they stand.
    if (session::answeredByBatch(session)) return;
    // A key other than Enter and 1 to 4 falls through and merely redraws the menu.
    platform::Key key = session::promptKey(session);
    if (session::isEnter(key)) return;
    if (key == "1") {
      // Keys 1 to 4 mark the settings as changed even if the same value is chosen again.
      s.settingsChanged = true;
      choosePrinter(session, s);
    } else if (key == "2") {
      page.layoutWidth = choosePageWidth(session, s.printerDevice, mono);
      s.settingsChanged = true;
    } else if (key == "3") {
      // The page goes in by reference because a choice here can also switch page format control on
      // or off through its form feed text.
      s.pageLength = choosePageLength(session, page, s.printerDevice, mono, s.linesPerInch);
      s.settingsChanged = true;
    } else if (key == "4") {
      s.settingsChanged = true;
      switchLinesPerInch(session, s);
    }
  }
}

// Opens the printer and sends DC1 CR. An error before both succeeded goes to the printer
// recovery, which is armed from the first try until they succeed, across any reselection.
void openPrinter(session::Session& session, const SetupState& s, output::OutputState& output,
                 std::optional<session::ArmedHandler>& recovery) {
  session::promptLine(session, 22, 0);
  session.host.console().printLine("TURN THE PRINTER ON ");
  // After a reselection the handler is still armed, as its owner is setupScreen; arming a second
  // one would stack them. The lambda holds references, so the settings and output must outlive it.
  if (!recovery)
    recovery.emplace(session, [&s, &output](session::Session& in, const platform::DosError& e) {
      printerOpenHandler(in, s, output, e);
    });
  // The open and the write are separate attempts: when the handler returns, the failed step alone
  // is repeated, and a failed write does not open the printer twice.
  output.channel =
      session::attempt(session, [&] { return session.host.dos().openOutput(s.printerDevice); });
  session::attempt(session, [&] { output.channel->write("\x11\r"); });
  // From here on a printer error is no longer a matter of setup.
  recovery.reset();
  session::promptLine(session, 22, 0);
}

}  // namespace

void applyDefaults(SetupState& s, output::PageSettings& page) {
  // A length means nothing without its spacing, so one missing spacing resets all three. This also
  // keeps zero out of the division in switchLinesPerInch.
  if (s.linesPerInch == 0 || s.otherLinesPerInch == 0) {
    s.linesPerInch = 6;
    s.otherLinesPerInch = 8;
    s.pageLength = 66;
  }
  if (s.printerDevice.empty()) s.printerDevice = "lpt1:";
  if (s.pageLength < 1) s.pageLength = 66;
  if (page.layoutWidth < 1) page.layoutWidth = 132;
}

void switchLinesPerInch(session::Session& session, SetupState& s) {
  // 66 lines at 6 per inch become 8 * 66 / 6 = 88 at 8 per inch. 67 gives 89.33, so 89, and going
  // back 66.75, so 67 again.
  double length = static_cast<double>(s.otherLinesPerInch) * s.pageLength / s.linesPerInch;
  // A length the field cannot hold is BASIC's overflow.
  long long rounded = std::fabs(length) < 1e9 ? text::roundHalfEven(length) : 1LL << 40;
  // Lengths of 1e9 and more were replaced by 2 to the 40th, which fails this test as well. 30000
  // lines at 6 per inch give 40000, above the limit of 32767. Nothing has been changed yet at this
  // point.
  if (rounded < std::numeric_limits<std::int16_t>::min() ||
      rounded > std::numeric_limits<std::int16_t>::max())
    session::raise(session, platform::kOverflow);
  s.pageLength = static_cast<std::int16_t>(rounded);
  std::swap(s.linesPerInch, s.otherLinesPerInch);
}

void setupScreen(session::Session& session, SetupState& s, output::OutputState& output,
                 const std::string& setupFilePath) {
  s.settingsChanged = false;
  closeOutputChannel(output);
  loadSettings(session, s, output.page, setupFilePath);
  // Defaults come before the run's requests, because a requested spacing is converted from the
  // spacing and length in force.
  applyDefaults(s, output.page);
  applyRunSettings(session, session.requests, s, output.page);

  // Lives outside the loop so that a ReselectPrinter thrown past openPrinter does not disarm it.
  // If another exception leaves this function, its destructor does.
  std::optional<session::ArmedHandler> recovery;
  bool reselected = false;
  for (;;) {
    try {
      runMenu(session, s, output.page, reselected);
      openPrinter(session, s, output, recovery);
      break;
    } catch (const ReselectPrinter&) {
      // The loop resumes at the menu, after the load, so the user's changes are not overwritten by
      // the file.
      reselected = true;
    }
  }

  endDrawing(session);
  // Settings given for one run are not kept: nor is anything changed beside them.
  if (s.settingsChanged && !session.requests.overridesSettings()) saveSettings(session, s, output.page, setupFilePath);
}

}  // namespace qx::setup

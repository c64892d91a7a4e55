/*
 * Draws the two dialogs about the printer itself: the notice shown once it is open, and the
 * recovery that an armed error handler runs when the open or the first write fails. The notice is
 * drawn on its own page and then waits for Enter. The recovery answers its caller by control flow:
 * one throw ends the run, another leads back to the menu, and a plain return asks for the failed
 * step again.
 */
#include "setup/printer_readiness.h"

#include <algorithm>

#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "setup/dialog.h"
#include "text/basic_text.h"

namespace qx::setup {

namespace {
constexpr int kNoticePage = 3;
// Must stay the page the setup menu is drawn on, so that the recovery question stands over that
// menu.
constexpr int kSetupPage = 2;
}  // namespace

void topOfFormNotice(session::Session& session, output::OutputState& output,
                     std::string printerDevice, bool monochromeDisplay) {
  auto& con = session.host.console();
  beginDrawing(session, monochromeDisplay, kNoticePage);
  con.cls();
  con.color(15, 0);
  writePrinterTitle(session, printerDevice);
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
  output.rows.lineCounter = 0;
  // Made visible after the last line is written, so the notice does not build up before the user's
  // eyes.
  con.setVisiblePage(drawingPage(monochromeDisplay, kNoticePage));
  session::flushKeyboard(session);
  session::promptLine(session, 22, 1);
  endDrawing(session);
}

void printerOpenHandler(session::Session& session, const SetupState& settings,
                        output::OutputState& output, const platform::DosError& error) {
  auto& con = session.host.console();
  const bool mono = session.monochromeDisplay;
  const int page = drawingPage(mono, kSetupPage);
  con.setPages(page, page);

  int outcome = session::errorScreenOutcome(session, error);
  if (outcome == session::kOutcomeQuit || outcome == session::kOutcomeFatal) {
    con.printLine("program error  ");
    throw session::ProgramExit{1};
  }

  // The error screen has run in between, so the setup page is selected again. A monochrome display
  // shares one page, which is why the old content is cleared there first.
  con.setPages(page, page);
  if (mono) con.cls();
  session::promptLine(session, 1, 0);
  const std::string& device = settings.printerDevice;
  // A long device name from the setup file would put the centred text left of column 1.
  int col = std::max(1, centredColumn(static_cast<int>(device.size()) + 26));
  con.locate(1, col);
  con.printLine("PRINTER SELECTED WAS " + device);

  session::promptLine(session, 22, 0);
  std::string answer =
      session::promptAnswer(session, "DO YOU WANT TO RESELECT THE PRINTER  Y/N ? ");
  // Either case of Y counts; another answer, an empty one included, means retry.
  if (text::toUpper(answer) == "Y") {
    // After a failed first write the channel is already open, and the next choice may be another
    // device.
    closeOutputChannel(output);
    throw ReselectPrinter{};
  }
  // Returning has the failed open or first write performed again.
}

}  // namespace qx::setup

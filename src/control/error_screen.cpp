#include "control/error_screen.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "control/run_messages.h"
#include "session/pause.h"
#include "session/session.h"
#include "text/basic_text.h"

namespace qx::control {

namespace {

// The numbers the screen shows after an empty line; the others start at row 10.
constexpr std::array<int, 3> spacedErrors{platform::kFileNotFound, platform::kFileAlreadyExists,
                                          platform::kTooManyFiles};

constexpr std::array<int, 7> retryErrors{platform::kDeviceTimeout,     platform::kDeviceFault,
                                         platform::kOutOfPaper,        platform::kDeviceIoError,
                                         platform::kDeviceUnavailable, platform::kDiskNotReady,
                                         platform::kDiskMediaError};
constexpr std::array<int, 7> reenterErrors{platform::kFileNotFound, platform::kFileAlreadyExists,
                                           platform::kDiskFull,     platform::kBadFileName,
                                           platform::kTooManyFiles, platform::kPathFileAccessError,
                                           platform::kPathNotFound};

struct PlacedText {
  std::string_view text;
  int column;
};

// Rows 13-16 for outcomes 1, 2 and 3.
constexpr std::array<std::array<PlacedText, 4>, 3> outcomeLines{{
    {{{"1", 41},
      {"PROGRAM PROBLEM;   PROGRAM IS STOPPING", 22},
      {"PRINT THE SCREEN IF YOU WANT TO SAVE THIS INFORMATION", 15},
      {"PRESS RETURN TO END THE PROGRAM8", 25}}},
    {{{"2", 41},
      {"CORRECT THE PROBLEM IF POSSIBLE ; THEN", 22},
      {"PRESS RETURN  KEY TO RETRY LAST INSTRUCTION", 20},
      {"OR PRESS 'Q' TO END THE PROGRAM", 26}}},
    {{{"3", 41},
      {"PRESS THE RETURN KEY TO REENTER", 26},
      {"THE CORRECT DATA (MAYBE)", 29},
      {"OR PRESS 'Q' TO END THE PROGRAM", 26}}},
}};

constexpr std::string_view kAnswerPrompt = "     <CR> OR <Q>  ? ";

template <std::size_t N>
bool listed(const std::array<int, N>& list, int number) {
  return std::find(list.begin(), list.end(), number) != list.end();
}

void writeAt(platform::Console& con, int column, std::string_view text) {
  con.locate(0, column);
  con.printLine(text);
}

// The error's number and text, each centred on column 41.
void writeErrorText(platform::Console& con, int number, std::string_view text) {
  const std::string digits = std::to_string(number);
  if (listed(spacedErrors, number)) con.newline();
  writeAt(con, 41 - static_cast<int>(digits.size()) / 2, digits);
  writeAt(con, 41 - static_cast<int>(text.size()) / 2, text);
}

void writeFigure(platform::Console& con, int column, std::string_view label, double value) {
  con.locate(0, column);
  con.print(label);
  con.printNumber(value);
  con.newline();
}

void drawErrorScreen(session::Session& session, const platform::DosError& error, int outcome) {
  auto& con = session.host.console();
  con.color(7, 0);
  con.cls();

  con.locate(10, 1);
  const std::string_view text = platform::dosErrorScreenText(error.number);
  if (!text.empty()) writeErrorText(con, error.number, text);

  con.locate(13, 1);
  for (const PlacedText& line : outcomeLines[outcome - 1]) writeAt(con, line.column, line.text);

  if (outcome > session::kOutcomeFatal && !error.device.empty()) {
    con.locate(6, 26);
    con.printLine("LAST DEVICE IN ERROR = " + error.device);
    writeAt(con, 32, "Error Code = " + binaryDigits(static_cast<unsigned>(error.deviceStatus)));
    con.newline();
  }

  // Where it failed: the source line reached and the records written so far.
  con.locate(18, 1);
  writeFigure(con, 34, "LINE  # = ", static_cast<double>(session.position.physicalLineCount));
  writeFigure(con, 29, "PROGRAM ADDRESS = ", static_cast<double>(session.position.recordCount));
  writeFigure(con, 27, "CURRENT ERROR NUMBER =", error.number);
}

}  // namespace

int errorOutcome(int number) {
  if (listed(retryErrors, number)) return session::kOutcomeRetry;
  if (listed(reenterErrors, number)) return session::kOutcomeReenter;
  return session::kOutcomeFatal;
}

std::string binaryDigits(unsigned value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + (value & 1u)));
    value >>= 1;
  } while (value != 0);
  return digits;
}

int showErrorScreen(session::Session& session, const platform::DosError& error) {
  auto& con = session.host.console();
  // Page 0 stays visible while page 1 is drawn, so it comes back unchanged.
  const int drawPage = session.monochromeDisplay ? 0 : 1;
  con.setActivePage(drawPage);

  int outcome = errorOutcome(error.number);
  drawErrorScreen(session, error, outcome);

  for (;;) {
    con.setVisiblePage(drawPage);
    con.locate(23, 1);
    // An unattended run ends at the first error screen, as Q does.
    const std::string answer = session::answeredByBatch(session)
                                   ? std::string("Q")
                                   : text::toUpper(session::promptAnswer(session, kAnswerPrompt));
    if (answer == "Q") {
      outcome = session::kOutcomeQuit;
      break;
    }
    if (answer.empty()) break;
  }

  con.cls();
  con.setPages(0, 0);
  // The answers that end the run leave its error for standard error.
  if (outcome == session::kOutcomeQuit || outcome == session::kOutcomeFatal)
    session.messages.failure = errorLine(session.position, error);
  return outcome;
}

void globalErrorHandler(session::Session& session, const platform::DosError& error) {
  const int outcome = showErrorScreen(session, error);
  if (outcome == session::kOutcomeRetry) return;  // the failed operation is performed again
  session.messages.failure = errorLine(session.position, error);

  auto& con = session.host.console();
  con.cls();
  con.print("CONTROL ");
  con.printNumber(outcome);
  con.newline();
  con.printLine("PROGRAM CANT RETRY THIS ERROR ");
  con.printLine("PROGRAM STOPPED");
  // Disarm: from here on a failure goes to the host. Each armed handler is replaced by one
  // that passes the error on, so the guards that armed them still unwind in step.
  for (session::ErrorHandler& handler : session.errors.handlers)
    handler = [](session::Session&, const platform::DosError& e) { throw e; };
  session.host.sleep(2);
  throw session::ProgramExit{1};
}

}  // namespace qx::control

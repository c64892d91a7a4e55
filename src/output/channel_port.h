#pragma once

#include <memory>

#include "output/engine.h"
#include "output/output_state.h"
#include "platform/screen/console.h"
#include "session/session.h"

namespace qx::output {

// The engine's port onto a run: lines go to the output channel under the armed error
// handlers, the clock gives date and time, the source position names the file being read.
class ChannelPort final : public OutputPort {
 public:
  ChannelPort(session::Session& session, std::unique_ptr<platform::OutputFile>& channel)
      : session_(session), channel_(channel), console_(session.host.console()) {}
  void writeLine(std::string_view bytes) override;
  void writeLineInPlace(char* bytes, std::size_t size) override;
  std::string date() override;
  std::string time() override;
  std::string sourceName() override;
  void enterCellOutput() override { console_.locate(kCellCursorRow, 0); }
  // enterCellOutput where the console keeps the move for later; false, with nothing done,
  // where it would have to move the cursor now.
  bool enterCellOutputDeferred() { return console_.locateDeferred(kCellCursorRow, 0); }

  static constexpr int kCellCursorRow = 22;

 private:
  // A line with its CR LF, in one write under the armed error handlers.
  void writeEnded(std::string_view line);
  // A handled failure of the first try: the line again, under the handlers as often as they
  // ask.
  [[gnu::noinline]] void retryAfter(const platform::DosError& error);
  void writeUnderHandlers(std::string_view line);

  session::Session& session_;
  std::unique_ptr<platform::OutputFile>& channel_;
  platform::Console& console_;
  std::string_view failedLine_;
};

// An engine over the run's rows and page settings, speaking through `port`.
inline Engine engineFor(OutputState& output, ChannelPort& port) {
  return Engine(output.rows, output.page, port);
}

}  // namespace qx::output

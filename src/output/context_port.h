#pragma once

#include "control/run_context.h"
#include "output/engine.h"
#include "platform/screen/console.h"

namespace qx::output {

// The engine's port onto a run: lines go to the output channel under the armed error
// handlers, the clock gives date and time, the scan state names the file being read.
class ContextPort final : public OutputPort {
 public:
  explicit ContextPort(RunContext& ctx) : ctx_(ctx), console_(ctx.host.console()) {}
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

  RunContext& ctx_;
  platform::Console& console_;
  std::string_view failedLine_;
};

// An engine over the run's output state and page settings, speaking through `port`.
inline Engine engineFor(RunContext& ctx, ContextPort& port) {
  return Engine(ctx.output, ctx.setup, port);
}

}  // namespace qx::output

#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "output/context_port.h"
#include "platform/dos/dos_error.h"
#include "platform/screen/console.h"
#include "scan/progress.h"

namespace qx {
struct RunContext;
}

// The first pass's sinks on the real program: list 1 through the output engine, the work file,
// and the progress rows on the working screen (deferred by the console, so they cost nothing).
namespace qx::scan {

class ListOneSink : public classify::ItemSink {
 public:
  explicit ListOneSink(RunContext& ctx)
      : ctx_(ctx), port_(ctx), engine_(output::engineFor(ctx, port_)) {}
  void cellOutput(std::string_view text, output::CellAction action) override;
  void appendRecord(std::string_view upperText) override;
  int layoutWidth() override;

 private:
  // A handled failure of a record's first try: the record again, under the handlers as often
  // as they ask.
  [[gnu::noinline]] void retryRecordAfter(const platform::DosError& error);

  RunContext& ctx_;
  std::string_view failedRecord_;
  // Built once for the pass rather than once per cell: both hold only references.
  output::ContextPort port_;
  output::Engine engine_;
};

class ConsoleProgress : public Progress {
 public:
  explicit ConsoleProgress(RunContext& ctx);
  void workingRow(WorkingLabel label) override;
  void lineProgress(long count) override;

 private:
  platform::Console& console_;  // asked for once: the rows change for every word
};

}  // namespace qx::scan

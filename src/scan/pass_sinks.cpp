#include "scan/pass_sinks.h"

#include "control/error_handling.h"
#include "control/run_context.h"
#include "output/cell_output.h"

namespace qx::scan {

void ListOneSink::cellOutput(std::string_view text, double action) {
  engine_.cellOutput(text, action);
}

void ListOneSink::appendRecord(std::string_view upperText) {
  control::attempt(ctx_, [&] { ctx_.scan.workFile->writeLine(upperText); });
  ++ctx_.scan.recordCount;
}

int ListOneSink::layoutWidth() {
  return ctx_.setup.layoutWidth;
}

ConsoleProgress::ConsoleProgress(RunContext& ctx) : console_(ctx.host.console()) {}

void ConsoleProgress::workingRow(WorkingLabel label) {
  console_.deferConstantWorkingRow(workingText(label));
}

void ConsoleProgress::lineProgress(long count) {
  console_.deferLineProgress(count);
}

}  // namespace qx::scan

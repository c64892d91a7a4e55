#include "scan/pass_sinks.h"

#include "control/error_handling.h"
#include "control/run_context.h"
#include "output/cell_output.h"

namespace qx::scan {

void ListOneSink::cellOutput(std::string_view text, output::CellAction action) {
  // The two actions of nearly every item, while the console defers the cursor move: no call
  // but the engine's own.
  if (action == output::kAddCell && port_.enterCellOutputDeferred()) [[likely]] {
    engine_.addCell(text);
  } else if (action == output::kEndRow && port_.enterCellOutputDeferred()) {
    engine_.endRow(text);
  } else {
    engine_.cellOutput(text, action);
  }
}

void ListOneSink::appendRecord(std::string_view upperText) {
  // The first try needs no loop: kept in the sink, the record costs the call no saved
  // registers.
  failedRecord_ = upperText;
  try {
    ctx_.scan.workFile->writeLine(upperText);
  } catch (const platform::DosError& e) {
    retryRecordAfter(e);
  }
  ++ctx_.scan.recordCount;
  // Once written, and once only, retries or not.
  if (ctx_.report.preload) ctx_.report.preload->add(upperText);
}

void ListOneSink::retryRecordAfter(const platform::DosError& error) {
  const std::string_view record = failedRecord_;
  control::handleError(ctx_, error);
  control::attempt(ctx_, [&] { ctx_.scan.workFile->writeLine(record); });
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

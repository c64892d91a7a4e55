#include "scan/pass_sinks.h"

#include "output/cell_output.h"
#include "session/errors.h"

namespace qx::scan {

void ListOneSink::cellOutput(std::string_view text, double action) {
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
    scan_.workFile->writeLine(upperText);
  } catch (const platform::DosError& e) {
    retryRecordAfter(e);
  }
  ++session_.position.recordCount;
  // Once written, and once only, retries or not.
  if (report_.preload) report_.preload->add(upperText);
}

void ListOneSink::retryRecordAfter(const platform::DosError& error) {
  const std::string_view record = failedRecord_;
  session::handleError(session_, error);
  session::attempt(session_, [&] { scan_.workFile->writeLine(record); });
}

int ListOneSink::layoutWidth() { return output_.page.layoutWidth; }

ConsoleProgress::ConsoleProgress(session::Session& session) : console_(session.host.console()) {}

void ConsoleProgress::workingRow(WorkingLabel label) {
  console_.deferConstantWorkingRow(workingText(label));
}

void ConsoleProgress::lineProgress(long count) {
  console_.deferLineProgress(count);
}

}  // namespace qx::scan

#include "scan/pass_sinks.h"

#include "output/cell_output.h"
#include "session/errors.h"

namespace qx::scan {

void ListOneSink::cellOutput(std::string_view text, output::CellAction action) {
  if (positions_ != nullptr && action == output::kAddCell) [[unlikely]]
    noteCell(text);
  // The two actions of nearly every item go straight to the engine while the console defers
  // the cursor move.
  if (action == output::kAddCell && port_.enterCellOutputDeferred()) [[likely]] {
    engine_.addCell(text);
  } else if (action == output::kEndRow && port_.enterCellOutputDeferred()) {
    engine_.endRow(text);
  } else {
    engine_.cellOutput(text, action);
  }
}

void ListOneSink::noteCell(std::string_view text) { positions_->cell(text); }

void ListOneSink::noteRecord(std::string_view upperText) {
  positions_->record(upperText, session_.position.physicalLineCount);
}

void ListOneSink::appendRecord(std::string_view upperText) {
  // The line count is the played line's: both scanners set it before a line's items.
  if (positions_ != nullptr) [[unlikely]]
    noteRecord(upperText);
  try {
    report_.workFile.write(upperText);
  } catch (const platform::DosError& e) {
    retryRecordAfter(upperText, e);
  }
  ++session_.position.recordCount;
}

void ListOneSink::retryRecordAfter(std::string_view record, const platform::DosError& error) {
  session::handleError(session_, error);
  session::attempt(session_, [&] { report_.workFile.write(record); });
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

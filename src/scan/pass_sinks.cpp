/*
 * Carries the list sink's out-of-line work: position notes, and a second go at a record whose
 * write failed.
 */
#include "scan/pass_sinks.h"

#include "output/cell_output.h"
#include "session/errors.h"

namespace qx::scan {

void ListOneSink::noteCell(std::string_view text) { positions_->cell(text); }

void ListOneSink::noteRecord(std::string_view upperText) {
  positions_->record(upperText, session_.position.physicalLineCount);
}

// A throw from either call leaves appendRecord before its count goes up, so an unwritten record
// stays uncounted.
void ListOneSink::retryRecordAfter(std::string_view record, const platform::DosError& error) {
  session::handleError(session_, error);
  session::attempt(session_, [&] { report_.workFile.write(record); });
}

int ListOneSink::layoutWidth() { return output_.page.layoutWidth; }

ConsoleProgress::ConsoleProgress(session::Session& session) : console_(session.host.console()) {}

}  // namespace qx::scan

#include "scan/pass_sinks.h"

#include "control/error_handling.h"
#include "control/run_context.h"
#include "output/cell_output.h"

namespace qx::scan {

void ListOneSink::cellOutput(const std::string& text, double action) {
  output::cellOutput(ctx_, text, action);
}

void ListOneSink::appendRecord(const std::string& upperText) {
  std::string line = upperText + "\r\n";
  control::attempt(ctx_, [&] { ctx_.scan.workFile->write(line); });
  ++ctx_.scan.recordCount;
}

int ListOneSink::layoutWidth() {
  return ctx_.setup.layoutWidth;
}

void ConsoleProgress::workingRow(std::string_view label) {
  ctx_.host.console().deferWorkingRow(label);
}

void ConsoleProgress::lineProgress(long count) {
  ctx_.host.console().deferLineProgress(count);
}

}  // namespace qx::scan

#include "control/run_files.h"

#include "platform/dos/dos_error.h"

namespace qx::control {

namespace {
template <class P>
void closeOne(P& file) {
  if (!file) return;
  try {
    file->close();
  } catch (const platform::DosError&) {
    // A file that cannot be closed cleanly is dropped all the same.
  }
  file.reset();
}
}  // namespace

void closeRunFiles(scan::ScanState& scan, report::ReportState& report,
                   output::OutputState& output) {
  for (auto& f : scan.sources) f.reset();
  report.workFile.closeAll();
  closeOne(output.channel);
}

}  // namespace qx::control

#include "control/run_context.h"

namespace qx {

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

void closeAllFiles(RunContext& ctx) {
  for (auto& f : ctx.scan.sources) f.reset();
  closeOne(ctx.scan.workFile);
  ctx.report.workFile.reset();
  closeOne(ctx.setup.outputChannel);
}

}  // namespace qx

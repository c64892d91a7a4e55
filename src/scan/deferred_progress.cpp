#include "scan/deferred_progress.h"

namespace qx::scan {

void DeferredProgress::pass() {
  // The one called last goes last: it decides where the cursor ends.
  if (lineLast_) {
    if (workingPending_) target_.workingRow(label_);
    if (linePending_) target_.lineProgress(count_);
  } else {
    if (linePending_) target_.lineProgress(count_);
    if (workingPending_) target_.workingRow(label_);
  }
  workingPending_ = linePending_ = false;
}

}  // namespace qx::scan

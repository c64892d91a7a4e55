#pragma once

#include <string>
#include <string_view>

#include "scan/progress.h"

namespace qx::scan {

// Keeps the last state of each progress row and which one was written last.
class RecordingProgress : public Progress {
 public:
  void workingRow(WorkingLabel label) override {
    lastLabel = workingText(label);
    ++workingCalls;
    lineLast = false;
  }
  void lineProgress(long count) override {
    lastCount = count;
    ++lineCalls;
    lineLast = true;
  }

  std::string_view lastLabel;  // the labels are constants
  long lastCount = -1;
  long workingCalls = 0;
  long lineCalls = 0;
  bool lineLast = false;
};

}  // namespace qx::scan

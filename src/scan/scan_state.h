#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/dos/dos.h"
#include "session/source_position.h"

namespace qx::scan {

struct ScanState {
  std::string workBaseName;
  // The line a scan has reached, for its progress row. The pass's own is the session's
  // position; a scan on a thread of its own counts the lines of its batches here.
  long physicalLineCount = 0;
  std::string pendingContinuation;
  std::string includeLineCopy;
  std::string includeAnswer;  // "", "Y" or "N"
  std::array<std::unique_ptr<platform::InputFile>, session::kMaxLevel + 1> sources;
};

}  // namespace qx::scan

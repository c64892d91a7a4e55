#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace qx::report {

struct ReportState {
  std::vector<std::string> referenceTable;
  std::unique_ptr<platform::InputFile> workFile;  // stays open until the run closes all files
};

}  // namespace qx::report

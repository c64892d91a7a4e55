#pragma once

#include <memory>

#include "platform/dos/dos.h"
#include "report/reference_preload.h"
#include "report/reference_table.h"

namespace qx::report {

struct ReportState {
  ReferenceTable referenceTable;
  std::unique_ptr<platform::InputFile> workFile;  // stays open until the run closes all files
  // Started with the work file: loads its records while the pass writes them.
  std::unique_ptr<ReferencePreload> preload;
};

}  // namespace qx::report

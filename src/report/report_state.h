#pragma once

#include "report/reference_table.h"
#include "report/work_file.h"

namespace qx::report {

struct ReportState {
  ReferenceTable referenceTable;
  WorkFile workFile;  // written by the pass, read back and sorted for the reports
};

}  // namespace qx::report

#pragma once

#include "output/output_state.h"
#include "report/report_state.h"

namespace qx::session {
struct Session;
}

namespace qx::report {

class ReferenceLoader;

// The screen of the reading back and sorting: "sort pass 1".
void showSortPass(session::Session& session);
// Sorts the loaded references into report.referenceTable, showing the sort screen.
void sortReferences(session::Session& session, ReportState& report, ReferenceLoader& loader);
// Prints the report sections of the sorted table.
void printReports(session::Session& session, ReportState& report, output::OutputState& output);

}  // namespace qx::report

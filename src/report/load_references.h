#pragma once

#include <string>

#include "report/report_state.h"

namespace qx::session {
struct Session;
}

namespace qx::report {

class ReferenceLoader;

// Reads the work file back, showing the progress rows, and gives the loader that holds its
// records: `fresh`, or the one the pass's preload (report.preload) filled, once the file
// is found to hold what that one loaded.
ReferenceLoader& loadReferences(session::Session& session, ReportState& report,
                                const std::string& workFileName, ReferenceLoader& fresh);

struct ReferenceTable;
// The loader's sorted table, and its lastRepeatIndex: the one the preload sorted ahead, when
// the loader is the preload's.
ReferenceTable takeSortedReferences(ReportState& report, ReferenceLoader& loader,
                                    long& lastRepeatIndex);

}  // namespace qx::report

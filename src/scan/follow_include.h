#pragma once

#include <string_view>

#include "output/output_state.h"
#include "scan/progress.h"
#include "scan/scan_state.h"

namespace qx::session {
struct Session;
}

namespace qx::scan {

inline constexpr std::string_view kIncludeQuestion =
    "do you want to crossref all $INCLUDE files found ?  y/n ? ";

// At the end of a complete logical line: when the line is an $INCLUDE line and the user wants
// included files followed (asked once per run), opens the named file one level deeper and
// gives that level; otherwise gives `level` back.
int followInclude(session::Session& session, ScanState& scan, output::OutputState& output,
                  Progress& progress, std::string_view lineCopy, int level);

}  // namespace qx::scan

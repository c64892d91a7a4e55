#pragma once

#include <string>

#include "platform/dos/dos_error.h"
#include "session/run_requests.h"
#include "session/source_position.h"

namespace qx::control {

// The one line for standard error when the run stops on the error: the error, the file and
// for a source or include the line (an include that cannot be opened: the line of its
// $INCLUDE in the file that names it), or the device that failed.
//   qxref: PART2.INC (included at BIGMAIN.BAS line 927): error 53, file not found
std::string errorLine(const session::SourcePosition& position, const platform::DosError& error);

// The line of a completed run: the source, what it held, where the listing went.
//   qxref: DEMO.BAS: 29 lines, 132 records; listing in lpt1.prn
std::string successLine(const session::SourcePosition& position,
                        const session::RunRequests& requests, const std::string& printerDevice);

}  // namespace qx::control

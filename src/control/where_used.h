#pragma once

#include <memory>
#include <string>

#include "xref/cross_reference.h"
#include "xref/position_collector.h"

namespace qx::session {
struct Session;
}

// The where-used outputs of a completed run (--xref, --tags, --diagnostics): the collector the
// pass feeds, and at completion the analysis and the files it writes.
namespace qx::control {

// A collector for the pass when the session asks for a where-used output, else null.
std::unique_ptr<xref::PositionCollector> whereUsedCollector(const session::Session& session);

// The CrossReference of a completed pass: the sources the pass read are read again for what
// the records do not tell, and the work file `workFileName` for the records themselves, in the
// order the collector noted their lines. The collector is emptied once they are read.
xref::CrossReference buildCrossReference(session::Session& session,
                                         xref::PositionCollector& positions,
                                         const std::string& workFileName);

// Writes the outputs the session asks for, each under a temporary name renamed into place, and
// leaves the diagnostics' lines first in session.messages.lines.
void writeWhereUsed(session::Session& session, const xref::CrossReference& x);

}  // namespace qx::control

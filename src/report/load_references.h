#pragma once

namespace qx {
struct RunContext;
}

namespace qx::report {

class ReferenceLoader;

// Reads the work file back, showing the progress rows, and gives the loader that holds its
// records: `fresh`, or the one the pass's preload (ctx.report.preload) filled, once the file
// is found to hold what that one loaded.
ReferenceLoader& loadReferences(RunContext& ctx, ReferenceLoader& fresh);

struct ReferenceTable;
// The loader's sorted table, and its lastRepeatIndex: the one the preload sorted ahead, when
// the loader is the preload's.
ReferenceTable takeSortedReferences(RunContext& ctx, ReferenceLoader& loader,
                                    long& lastRepeatIndex);

}  // namespace qx::report

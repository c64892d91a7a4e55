#include "platform/thread_budget.h"

#include <algorithm>

#include "platform/signal_free_thread.h"

namespace qx::platform {

namespace {

// What one more thread of the pass goes to, in the order of the wall time it buys.
enum class Grant { scan, preload, writeBehind, team, readAhead };

}  // namespace

ThreadBudget::PassShares ThreadBudget::passShares(unsigned threads) {
  // Measured on generated programs: the preload first (alone it beats one scan thread, whose
  // tapes cost the reading thread more than the scan they save it), then a scan thread and the
  // preload's team; write-behind, which takes two threads, bought the least. With ten beside
  // the program's own every part has all it can use; the reader comes after them.
  static constexpr Grant kOrder[] = {Grant::preload, Grant::scan, Grant::team,
                                     Grant::team,    Grant::scan, Grant::team,
                                     Grant::scan,    Grant::writeBehind, Grant::team,
                                     Grant::readAhead};
  PassShares shares;
  unsigned spare = threads - 1;
  for (Grant g : kOrder) {
    // Both files written behind may be busy at once.
    const unsigned cost = g == Grant::writeBehind ? 2 : 1;
    if (cost > spare) break;
    spare -= cost;
    switch (g) {
      case Grant::scan: ++shares.scan; break;
      case Grant::preload: shares.preload = true; break;
      case Grant::writeBehind: shares.writeBehind = true; break;
      case Grant::team: ++shares.team; break;
      case Grant::readAhead: shares.readAhead = true; break;
    }
  }
  return shares;
}

ThreadBudget::ThreadBudget(unsigned threads)
    : threads_(threads == 0 ? 1 : threads), pass_(passShares(threads_)) {
  // After the pass the printer stream's writer stays alive, and a where-used file being
  // written has a writer of its own.
  const unsigned writers = pass_.writeBehind ? 1 : 0;
  const unsigned free = threads_ - writers;
  // The preload's sort runs on its thread while the program's own reads the work file back.
  const unsigned sortFree = pass_.preload ? free - 1 : free;
  sortParts_ = std::clamp(sortFree, 1u, kMostSortParts);
  whereUsedBeside_ = free >= 2;
  // Beside the thread reading the records and the one reading the sources.
  factScanners_ = free >= 3 ? std::min(free - 2, kMostScanThreads) : 0;
  // With more than one page writer an index page's writer runs beside them.
  pageWriters_ = free >= 3 ? std::min(free - 1, kMostPageWriters) : 1;
  outputWriters_ = std::clamp(free - writers, 1u, kMostOutputWriters);
}

ThreadBudget ThreadBudget::ofThisProcess() { return ThreadBudget(usableProcessors()); }

ThreadBudget ThreadBudget::forOption(unsigned requested) {
  return requested == 0 ? ofThisProcess() : ThreadBudget(requested);
}

}  // namespace qx::platform

#include "platform/thread_budget.h"

#include "platform/signal_free_thread.h"

namespace qx::platform {

ThreadBudget ThreadBudget::ofThisProcess() { return ThreadBudget(usableProcessors()); }

ThreadBudget ThreadBudget::forOption(unsigned requested) {
  return requested == 0 ? ofThisProcess() : ThreadBudget(requested);
}

}  // namespace qx::platform

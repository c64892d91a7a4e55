#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/host_options.h"
#include "platform/thread_budget.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/source_position.h"

namespace qx::session {

// What every part of one run shares: the host, the armed error handlers and the error screen,
// the pause keys and menu, the display mode, the files being read and the thread budget. Each part's own state
// is its own and is passed beside it. A restart builds a new one.
struct Session {
  explicit Session(platform::Host& h,
                   platform::ThreadBudget t = platform::ThreadBudget::ofThisProcess())
      : host(h), threads(t) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Host& host;
  ErrorState errors;
  PauseState pause;
  // Set once the banner has looked at the adapter: every dialog draws on page 0 then.
  bool monochromeDisplay = false;
  SourcePosition position;
  // Every thread count of the run: the scan, the work file's preload and the sorts.
  platform::ThreadBudget threads;
  // The where-used outputs asked for, and the lines they leave for standard error once the
  // terminal is given back (the root prints them).
  platform::WhereUsedOptions whereUsed;
  std::vector<std::string> closingMessages;
};

}  // namespace qx::session

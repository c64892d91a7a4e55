#pragma once

#include "platform/host.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/source_position.h"

namespace qx::session {

// What every part of one run shares: the host, the armed error handlers and the error screen,
// the pause keys and menu, the display mode and the files being read. Each part's own state
// is its own and is passed beside it. A restart builds a new one.
struct Session {
  explicit Session(platform::Host& h) : host(h) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Host& host;
  ErrorState errors;
  PauseState pause;
  // Set once the banner has looked at the adapter: every dialog draws on page 0 then.
  bool monochromeDisplay = false;
  SourcePosition position;
};

}  // namespace qx::session

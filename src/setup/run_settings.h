#pragma once

#include "output/output_state.h"
#include "session/run_requests.h"
#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

// The settings given for this run, made as the setup screen's keys would make them: the
// printer, then the line spacing (key 4, which scales the page length), then the width and
// the length. They leave `settingsChanged` alone: they are not saved.
void applyRunSettings(session::Session& session, const session::RunRequests& requests,
                      SetupState& settings, output::PageSettings& page);

}  // namespace qx::setup

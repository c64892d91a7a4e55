#pragma once

#include <string>
#include <vector>

#include "output/output_state.h"
#include "setup/setup_state.h"

namespace qx::session {
struct Session;
}

namespace qx::setup {

enum class FieldOp { read, write };

// A list of text values between a fixed header (the path, the title) and a fixed trailer
// (the tag, "QX-SETUP-01", date, time), one per CR LF line. Read fills `slots` (all empty
// on any failure, or when fewer values than the layout holds); write stores them and gives
// up silently on failure. Neither shows anything.
void fieldFile(session::Session& session, const std::string& path, FieldOp op,
               std::vector<std::string>& slots, const std::string& tag = {});

// The settings and the page settings the setup file holds.
void loadSettings(session::Session& session, SetupState& settings, output::PageSettings& page,
                  const std::string& setupFilePath);
void saveSettings(session::Session& session, const SetupState& settings,
                  const output::PageSettings& page, const std::string& setupFilePath);

}  // namespace qx::setup

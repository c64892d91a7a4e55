#pragma once

#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/host_options.h"
#include "platform/keys/key_script.h"
#include "platform/screen/screen_log.h"

namespace qx::app {

// Parses the host options, builds the host, runs the program (again after a restart) and
// returns the exit status. The terminal is restored on every way out.
int hostMain(int argc, char** argv);

// The host hostMain builds for --headless with the given key script, for running the
// program in process (fuzzing). The options are taken as they are: no current directory or
// executable path is filled in.
std::unique_ptr<platform::Host> makeHeadlessHost(platform::HostOptions options,
                                                 std::vector<platform::ScriptStep> script,
                                                 platform::ScreenLog* log = nullptr);

}  // namespace qx::app

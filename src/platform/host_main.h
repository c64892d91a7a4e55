#pragma once

namespace qx::platform {

// Parses the host options, builds the host, runs the program (again after a restart) and
// returns the exit status. The terminal is restored on every way out.
int hostMain(int argc, char** argv);

}  // namespace qx::platform

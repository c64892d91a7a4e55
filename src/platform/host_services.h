#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/host_options.h"
#include "platform/screen/console.h"

namespace qx::platform {

// The DOS files, drives, devices and command interpreter of this host.
std::unique_ptr<Dos> makeHostDos(const HostOptions& options, Console& console);
// The real clock, or the frozen one of --clock. `breakCheck` ends a real wait with
// Control-Break (BreakPressed) as soon as it says so.
std::unique_ptr<Clock> makeClock(const HostOptions& options, bool (*breakCheck)() = nullptr);
// "--fault" words: OPERATION[:TARGET]=ERROR[@N][xCOUNT]; nullopt when malformed.
std::optional<FaultSpec> parseFaultSpec(const std::string& text);

}  // namespace qx::platform

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host_options.h"

namespace qx::app {

struct ParsedHostOptions {
  enum class Action { run, help, version, wrong };
  Action action = Action::run;
  platform::HostOptions options;
  std::optional<std::string> keysFile;  // --keys-file FILE ("-": standard input), read later
  std::string error;                    // the one-line reason when wrong
};

using FaultParser = std::optional<platform::FaultSpec> (*)(const std::string&);

// The words after the program name. Host options are words beginning with "--" up to a lone
// "--"; every other word belongs to the DOS command tail. A later value of a single-valued
// option replaces an earlier one.
ParsedHostOptions parseHostOptions(const std::vector<std::string>& args, FaultParser parseFault);

// Checks a --clock value: 'YYYY-MM-DD HH:MM:SS' naming a real moment.
bool validClockText(const std::string& text);

std::string usageText();
std::string helpText();

}  // namespace qx::app

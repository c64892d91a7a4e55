#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qx::session {

// What the host asks of a run beyond its keys: answers for an unattended run, settings for
// this run only, and how to name the printers in the closing line.
struct RunRequests {
  bool batch = false;          // the questions below are answered without the keyboard
  bool includes = true;        // the include question's batch answer: Y, or N
  bool eraseWorkFile = false;  // the erase question's batch answer
  bool quiet = false;          // no success line
  // As if typed on the setup screen; a run given any of them does not save the settings.
  std::optional<int> width;          // 1 to 256
  std::optional<int> length;         // 1 to 32767; 0: page format control disabled
  std::optional<int> linesPerInch;   // 6 or 8
  std::optional<int> printerChoice;  // the setup's printer item, 1 to 3
  std::string setupFile;             // a host path; empty: the file beside the executable
  // "lpt1" -> the printer's target as the user gave it ("lpt1.prn", "|cat", "-").
  std::map<std::string, std::string> printerTargets;

  bool overridesSettings() const { return width || length || linesPerInch || printerChoice; }
};

// The lines a run leaves for standard error, written once the terminal is given back.
struct RunMessages {
  std::vector<std::string> lines;  // in order: diagnostics, then the success line
  std::string failure;             // the error that stopped the run, when one did
};

}  // namespace qx::session

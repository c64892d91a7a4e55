/*
 * Builds the single line that reports how a run ended, from the bookkeeping of the source
 * position. For an error the subject is worked out first, as a device, a source or an include, and
 * the number and wording follow. For a completed run the printer name is normalised to look up
 * where its output went.
 */
#include "control/run_messages.h"

#include <string_view>

namespace qx::control {

namespace {

// The line number is added only for the file now being read; an include still being opened gets
// its name alone.
std::string fileAndLine(const session::SourcePosition& p, int level) {
  std::string text = p.names[level].empty() ? std::string("\"\"") : p.names[level];
  if (p.reading && level == p.level && p.lineInFile(level) > 0)
    text += " line " + std::to_string(p.lineInFile(level));
  return text;
}

std::string where(const session::SourcePosition& p, const platform::DosError& error) {
  // "LPT1:" as the error screen shows it, without the colon the line puts after it.
  if (!error.device.empty())
    return error.device.back() == ':' ? error.device.substr(0, error.device.size() - 1)
                                      : error.device;
  // Checked before names is indexed, so a level out of range never reaches the array.
  if (p.level < 1 || p.level > session::kMaxLevel) return "qxref";
  if (!p.reading) return p.names[1];  // empty in the file finder
  // An include being opened stands one level above the file that names it.
  int level = p.entered > p.level && p.entered <= session::kMaxLevel ? p.entered : p.level;
  std::string text = fileAndLine(p, level);
  if (level > 1)
    text += " (included at " + p.names[level - 1] + " line " +
            std::to_string(p.includedAtLine(level)) + ")";
  return text;
}

// The error's name in words: the message name, else the screen's text in lower case.
std::string errorName(int number) {
  std::string_view name = platform::dosErrorDescription(number);
  if (!name.empty()) return std::string(name);
  std::string screen(platform::dosErrorScreenText(number));
  for (char& c : screen)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return screen;
}

}  // namespace

std::string errorLine(const session::SourcePosition& position, const platform::DosError& error) {
  const std::string subject = where(position, error);
  // An empty subject takes its colon with it: qxref: error 71, disk not ready.
  std::string text =
      "qxref: " + (subject.empty() ? "" : subject + ": ") + "error " + std::to_string(error.number);
  std::string name = errorName(error.number);
  if (!name.empty()) text += ", " + name;
  return text;
}

std::string successLine(const session::SourcePosition& position,
                        const session::RunRequests& requests, const std::string& printerDevice) {
  std::string device = printerDevice;
  for (char& c : device)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!device.empty() && device.back() == ':') device.pop_back();
  // The targets are keyed in lower case without a colon, so PRN has become prn by now and is
  // looked up as lpt1.
  if (device == "prn") device = "lpt1";
  auto it = requests.printerTargets.find(device);
  // A name with no target is shown as it was given, not in its normalised form: OUT.TXT stays in
  // capitals.
  const std::string target = it != requests.printerTargets.end() ? it->second : printerDevice;
  std::string sent;
  if (target == "-")
    sent = "listing on standard output";
  else if (target.starts_with("|") || target.starts_with("lp:"))
    sent = "listing sent to " + target;
  else
    sent = "listing in " + target;
  return "qxref: " + position.names[1] + ": " + std::to_string(position.physicalLineCount) +
         " lines, " + std::to_string(position.recordCount) + " records; " + sent;
}

}  // namespace qx::control

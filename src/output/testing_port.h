#pragma once

#include <string>
#include <vector>

#include "output/engine.h"

namespace qx::output::testing {

// Records every line the engine writes, without the CR LF the real port adds.
class RecordingPort : public OutputPort {
 public:
  void writeLine(std::string_view bytes) override { lines.emplace_back(bytes); }
  void writeLineInPlace(char* bytes, std::size_t size) override {
    lines.emplace_back(bytes, size);
    bytes[size] = '\r';  // the room the engine promises
    bytes[size + 1] = '\n';
  }
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  std::string sourceName() override { return source; }
  void enterCellOutput() override { ++cellCalls; }

  std::vector<std::string> lines;
  std::string source = "C:\\WORK\\PROG.BAS";
  int cellCalls = 0;
};

// An engine with its own state: page width, printable lines and page control as given.
struct EngineRig {
  explicit EngineRig(int width, int printable = 60, bool pageControl = true) {
    settings.layoutWidth = static_cast<std::int16_t>(width);
    settings.printableLines = static_cast<std::int16_t>(printable);
    if (pageControl) settings.formFeedText.assign(1, '\f');
  }
  Engine engine() { return Engine(state, settings, port); }
  void add(const std::string& text) { engine().cellOutput(text, kAddCell); }
  void endRow(const std::string& text = "") { engine().cellOutput(text, kEndRow); }

  RowState state;
  PageSettings settings;
  RecordingPort port;
};

// The three lines of the header the engine prints at the top of a page.
inline std::vector<std::string> pageHeaderLines(int width,
                                                const std::string& name = "C:\\WORK\\PROG.BAS") {
  std::string rule(static_cast<std::size_t>(width), static_cast<char>(197));
  return {" [ " + name + " ] 01-02-2026 03:04:05", rule, ""};
}

}  // namespace qx::output::testing

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "classify/item_sink.h"
#include "output/cell_action.h"
#include "scan/progress.h"

namespace qx::scan {

// Every call of the first pass's sinks, in one ordered list: "add:TEXT", "end:TEXT",
// "cell(ACTION):TEXT", "record:TEXT", "working:LABEL", "count:N", and whatever the test adds.
// A rule comes through the default ruleCell, at the width the log has when it is played.
class CallLog : public classify::ItemSink, public Progress {
 public:
  explicit CallLog(int width = 96) : width(width) {}

  void cellOutput(std::string_view text, output::CellAction action) override {
    if (action == output::kAddCell)
      calls.push_back("add:" + std::string(text));
    else if (action == output::kEndRow)
      calls.push_back("end:" + std::string(text));
    else
      calls.push_back("cell(" + std::to_string(static_cast<int>(action)) +
                      "):" + std::string(text));
  }
  void appendRecord(std::string_view upperText) override {
    calls.push_back("record:" + std::string(upperText));
  }
  int layoutWidth() override { return width; }
  void workingRow(WorkingLabel label) override {
    calls.push_back("working:" + std::string(workingText(label)));
  }
  void lineProgress(long count) override { calls.push_back("count:" + std::to_string(count)); }

  int width;
  std::vector<std::string> calls;
};

}  // namespace qx::scan

#pragma once

#include "classify/item_sink.h"
#include "scan/progress.h"

namespace qx::scan {

// Keeps the progress calls of a line and passes on only the last of each row, in the order
// they came, when something could see them: before an item reaches a sink, and at the end of
// the line. The rows show only their last state, so what is passed on is what would show.
class DeferredProgress final : public Progress {
 public:
  explicit DeferredProgress(Progress& target) : target_(target) {}
  void workingRow(WorkingLabel label) override {
    label_ = label;
    workingPending_ = true;
    lineLast_ = false;
  }
  void lineProgress(long count) override {
    count_ = count;
    linePending_ = true;
    lineLast_ = true;
  }
  void flush() {
    if (workingPending_ | linePending_) pass();
  }
  // workingRow(label) and flush() in one step: the call before every item of a word.
  void showWorkingRow(WorkingLabel label) { showWorkingRowOn(target_, label); }
  // The same on the target named as its own final class (it must be the target): the calls
  // of every word are then made directly.
  template <class Target>
  void showWorkingRowOn(Target& target, WorkingLabel label) {
    if (linePending_) target.lineProgress(count_);
    target.workingRow(label);
    workingPending_ = linePending_ = lineLast_ = false;
  }

 private:
  void pass();

  Progress& target_;
  WorkingLabel label_ = kWorkingTrimLeft;
  long count_ = 0;
  bool workingPending_ = false;
  bool linePending_ = false;
  bool lineLast_ = false;
};

inline void DeferredProgress::pass() {
  // The one called last goes last: it decides where the cursor ends.
  if (lineLast_) {
    if (workingPending_) target_.workingRow(label_);
    if (linePending_) target_.lineProgress(count_);
  } else {
    if (linePending_) target_.lineProgress(count_);
    if (workingPending_) target_.workingRow(label_);
  }
  workingPending_ = linePending_ = false;
}

// A sink that lets the progress rows catch up before each item it passes on.
class FlushingSink final : public classify::ItemSink {
 public:
  FlushingSink(classify::ItemSink& target, DeferredProgress& progress)
      : target_(target), progress_(progress) {}
  void cellOutput(std::string_view text, output::CellAction action) override {
    progress_.flush();
    target_.cellOutput(text, action);
  }
  void appendRecord(std::string_view upperText) override {
    progress_.flush();
    target_.appendRecord(upperText);
  }
  int layoutWidth() override { return target_.layoutWidth(); }
  void ruleCell(char c) override {
    progress_.flush();
    target_.ruleCell(c);
  }

 private:
  classify::ItemSink& target_;
  DeferredProgress& progress_;
};

}  // namespace qx::scan

#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "output/channel_port.h"
#include "output/output_state.h"
#include "platform/dos/dos_error.h"
#include "platform/screen/console.h"
#include "report/report_state.h"
#include "scan/progress.h"
#include "session/session.h"
#include "xref/position_collector.h"

// The first pass's sinks on the real program: list 1 through the output engine, the work file,
// and the progress rows on the working screen (deferred by the console, so they cost nothing).
namespace qx::scan {

class ListOneSink final : public classify::ItemSink {
 public:
  // `positions`, when a where-used output is asked for, notes where each item is played.
  ListOneSink(session::Session& session, output::OutputState& output, report::ReportState& report,
              xref::PositionCollector* positions = nullptr)
      : session_(session),
        output_(output),
        report_(report),
        positions_(positions),
        port_(session, output.channel),
        engine_(output::engineFor(output, port_)) {}
  // Inline: the pass's replay calls them directly, for every word.
  void cellOutput(std::string_view text, output::CellAction action) override;
  void appendRecord(std::string_view upperText) override;
  void wordItem(std::string_view cell, std::string_view upperRecord) override;
  int layoutWidth() override;

 private:
  // A handled failure of a record's first try: the record again, under the handlers as often
  // as they ask.
  void retryRecordAfter(std::string_view record, const platform::DosError& error);
  // The where-used notes, out of line and apart: inlined, they would cost every cell and
  // record of a run without them the frame they need.
  [[gnu::noinline, gnu::cold]] void noteCell(std::string_view text);
  [[gnu::noinline, gnu::cold]] void noteRecord(std::string_view upperText);

  session::Session& session_;
  output::OutputState& output_;
  report::ReportState& report_;
  xref::PositionCollector* positions_;
  // Built once for the pass rather than once per cell: both hold only references.
  output::ChannelPort port_;
  output::Engine engine_;
};

class ConsoleProgress final : public Progress {
 public:
  explicit ConsoleProgress(session::Session& session);
  // Inline: the pass's replay calls them directly, for every word.
  void workingRow(WorkingLabel label) override {
    console_.deferConstantWorkingRow(workingText(label));
  }
  void lineProgress(long count) override { console_.deferLineProgress(count); }

 private:
  platform::Console& console_;  // asked for once: the rows change for every word
};

[[gnu::always_inline]] inline void ListOneSink::cellOutput(std::string_view text,
                                                         output::CellAction action) {
  if (positions_ != nullptr && action == output::kAddCell) [[unlikely]]
    noteCell(text);
  // The two actions of nearly every item go straight to the engine while the console defers
  // the cursor move.
  if (action == output::kAddCell && port_.enterCellOutputDeferred()) [[likely]] {
    engine_.addCell(text);
  } else if (action == output::kEndRow && port_.enterCellOutputDeferred()) {
    engine_.endRow(text);
  } else {
    engine_.cellOutput(text, action);
  }
}

// The cell and the record of a word in one call, through the two calls' own paths: a word
// costs one frame instead of two, and none in the scan's own word loop, which names this class.
[[gnu::always_inline]] inline void ListOneSink::wordItem(std::string_view cell, std::string_view upperRecord) {
  cellOutput(cell, output::kAddCell);
  appendRecord(upperRecord);
}

// Always inline: out of line, its frame (the handler around the write) cost as much as the
// write of a short record.
[[gnu::always_inline]] inline void ListOneSink::appendRecord(std::string_view upperText) {
  // The line count is the played line's: both scanners set it before a line's items.
  if (positions_ != nullptr) [[unlikely]]
    noteRecord(upperText);
  try {
    report_.workFile.write(upperText);
  } catch (const platform::DosError& e) {
    retryRecordAfter(upperText, e);
  }
  ++session_.position.recordCount;
}

}  // namespace qx::scan

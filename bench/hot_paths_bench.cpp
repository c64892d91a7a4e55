// The hot routines of a run, each on its own: the scan of a logical line, the item recorder
// and keyword lookup, the output engine, the loading and sorting of the references, and the
// report sections over the sorted table.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "classify/item_sink.h"
#include "classify/record_item.h"
#include "classify/reserved_words.h"
#include "output/cell_output.h"
#include "output/engine.h"
#include "platform/dos/host_files.h"
#include "platform/thread_budget.h"
#include "report/reference_table.h"
#include "report/report_sections.h"
#include "scan/logical_line.h"
#include "scan/progress.h"
#include "scan/scan_state.h"

namespace {

using namespace qx;

// Lines as a generated source holds them: assignments, calls, branches, declarations,
// literals, comments, tabs and line numbers.
constexpr std::array<std::string_view, 16> kLines = {
    "  MaxOffs% = BufStatusOpt + SetPathFrame@(NewStepTree%) + SelRecChunk% \\ NewRowGap#",
    "  IF MaxTmpIndex < NewBasePrev% THEN RETURN",
    "NumKeyDay$(%YEARLAST) = StopDirVal% / NumStateChunk% \\ 1 + SelMaskSpan5% : Rem port",
    "FUNCTION SortCharStatus! (NumChunkQueue9$)",
    "  Shared OldSumKey$$, NumStateChunk%, NewMenuPrev%",
    "\tIF MaxCustName% > MinNextFrame% OR TmpCmd = IsDayFlag! THEN Print #1, StopDirVal%; \"x\"",
    "END FUNCTION",
    "CALL SortLevelField",
    "300 PRINT \"\"; TmpByteStop$$\t' gap file total",
    "310\tIf StockRowBlock% <> 80 THEN 320",
    "  LINE INPUT #1, MonthRatePage4$",
    "TmpRecMax$ = \"Error: can't open month file\" + RIGHT$(SelBufData$, IsRowCur!)",
    "MaxReportSum# = INT(FNPrintList!(SelCellStatus, StockRowBlock%, StopDirVal%))",
    "\t\tNewSlotHeap9$ = STR$(TmpColQueue%) + \"Disk count: \" : REM tmp span char",
    "        GOSUB MaxStock1",
    "' opt list",
};

// Between them the words take each way out of recordItem: "12" is a plain number and left alone,
// "PRINT" and "rEtUrN" are reserved and dropped whatever their case, and the names are recorded.
// "0.25" is recorded too, since STR$ writes it as ".25".
constexpr std::array<std::string_view, 12> kWords = {
    "MaxOffs%", "BufStatusOpt", "SetPathFrame@()", "PRINT",  "THEN",  "12",
    "0.25",     "INT",          "RIGHT$",          "rEtUrN", "LOCAL", "NumKeyDay$()",
};

// Adds up sizes and stores nothing, so the time measured belongs to the routine that feeds it. The
// benchmarks pass the sum to DoNotOptimize to keep the work from being optimized away.
class CountingSink : public classify::ItemSink {
 public:
  void cellOutput(std::string_view text, output::CellAction) override { bytes += text.size(); }
  void appendRecord(std::string_view upperText) override { bytes += upperText.size(); }
  // Below the 256 characters that ruleCell builds on the stack, so rules cost no allocation here.
  int layoutWidth() override { return 96; }
  std::size_t bytes = 0;
};

class NoProgress : public scan::Progress {
 public:
  void workingRow(scan::WorkingLabel) override {}
  void lineProgress(long) override {}
};

class CountingPort : public output::OutputPort {
 public:
  // Two bytes are added to each line's text, here and in writeLineInPlace, so the total is the
  // same whichever call the engine chooses.
  void writeLine(std::string_view bytes) override { written += bytes.size() + 2; }
  void writeLineInPlace(char*, std::size_t size) override { written += size + 2; }
  void enterCellOutput() override {}
  // Fixed answers keep the clock, and any change in the output's length, out of the figures.
  std::string date() override { return "01-02-2026"; }
  std::string time() override { return "03:04:05"; }
  std::string sourceName() override { return "C:\\WORK\\PROG.BAS"; }
  std::size_t written = 0;
};

void BM_ProcessLogicalLine(benchmark::State& state) {
  scan::ScanState scanState;
  CountingSink sink;
  NoProgress progress;
  scan::LineScan lineScan{scanState, sink, progress};
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::string_view line : kLines) {
      // The lines come from an array and not from a reader, so the loop itself advances the
      // physical line count before each scan. The scan state is shared by all iterations and the
      // count keeps growing.
      ++scanState.physicalLineCount;
      benchmark::DoNotOptimize(scan::processLogicalLine(lineScan, line));
      bytes += line.size();
    }
  }
  // The sum already covers every iteration, so it is not multiplied by the iteration count.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_ProcessLogicalLine);

void BM_RecordItem(benchmark::State& state) {
  CountingSink sink;
  std::string word;
  for (auto _ : state) {
    for (std::string_view w : kWords) {
      // recordItem empties the string for recorded and reserved words, so each word must be copied
      // in again. Using one string throughout keeps its storage.
      word.assign(w);
      classify::recordItem(word, sink);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWords.size()));
  benchmark::DoNotOptimize(sink.bytes);
}
BENCHMARK(BM_RecordItem);

void BM_IsReservedWord(benchmark::State& state) {
  for (auto _ : state)
    for (std::string_view w : kWords) benchmark::DoNotOptimize(classify::isReservedWord(w));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWords.size()));
}
BENCHMARK(BM_IsReservedWord);

// List 1 as the pass drives it: cells of varied length, a row end now and then.
void BM_EngineCells(benchmark::State& state) {
  // The row state outlives the engines: a new engine is made for each cell, and the place in the
  // row carries over through this object.
  output::RowState out;
  output::PageSettings settings;
  settings.layoutWidth = 96;
  settings.printableLines = 60;
  settings.formFeedText.assign(1, '\f');
  CountingPort port;
  std::vector<std::string> cells;
  for (std::string_view w : kWords) cells.emplace_back(w);
  cells.emplace_back("LINE# ( 310)");
  // A whole source line of 83 characters, which nearly fills the 96 of the layout by itself.
  cells.emplace_back(std::string(kLines[0]));
  int n = 0;
  for (auto _ : state) {
    for (const std::string& cell : cells) {
      output::Engine engine(out, settings, port);
      engine.cellOutput(cell, output::kAddCell);
      // There are 14 cells, the 12 words and two more, so a row ends after the 7th and the 14th in
      // every pass. A different number of cells would make the breaks drift from pass to pass.
      if (++n % 7 == 0) engine.cellOutput("", output::kEndRow);
    }
  }
  // Counts the cells only; the row ends are extra calls inside the same time.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()));
  state.SetBytesProcessed(static_cast<int64_t>(port.written));
}
BENCHMARK(BM_EngineCells);

// Records as the work file holds them: many repeats, line numbers, names and statements.
std::vector<std::string> workRecords(int count) {
  std::vector<std::string> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Each shape makes up a fifth of the records. For a count of 10,000 that is 2,000 of each.
    switch (i % 5) {
      case 0:
        // Differs for every i, so line numbers never repeat.
        records.push_back("LINE# ( " + std::to_string(i * 10) + ")");
        break;
      case 1:
        // One text for all its records: the longest run of equal keys the sort meets.
        records.push_back("STOPDIRVAL%");
        break;
      case 2:
        records.push_back("NAME" + std::to_string((i * 7919) % 3000) + "$");
        break;
      case 3:
        // Here i leaves 3 when divided by 5, and 700 is a multiple of 5, so i % 700 takes only 140
        // values: 3, 8, up to 698.
        records.push_back("FUNCTION SORTCHARSTATUS" + std::to_string(i % 700) + "! (X$)");
        break;
      default:
        // By the same reckoning, 100 different targets: 4, 9, up to 499.
        records.push_back("(GOSUB MAXSTOCK" + std::to_string(i % 500) + ")");
        break;
    }
  }
  return records;
}

void BM_ReferenceLoadAndSort(benchmark::State& state) {
  const std::vector<std::string> records = workRecords(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    report::ReferenceLoader loader;
    // Each record is copied because the same input must serve the next iteration; the copies are
    // part of the measured time.
    for (std::string r : records) loader.add(r);
    // In the parts a run on this machine sorts in.
    benchmark::DoNotOptimize(
        loader.takeSorted(platform::ThreadBudget::ofThisProcess().sortParts()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceLoadAndSort)->Arg(10'000)->Arg(100'000)->Arg(1'000'000);

// The report sections over a sorted table of the usual mix, the printed lines counted.
void BM_ReportSections(benchmark::State& state) {
  report::ReferenceLoader loader;
  for (std::string r : workRecords(static_cast<int>(state.range(0)))) loader.add(r);
  // Owns the characters that the views in `sorted` point to, so it must stay alive and unchanged
  // until the loop is done.
  const std::vector<std::string> texts = loader.takeSorted().texts();
  const std::vector<std::string_view> sorted(texts.begin(), texts.end());
  output::RowState out;
  output::PageSettings settings;
  settings.layoutWidth = 132;
  settings.printableLines = 60;
  settings.formFeedText.assign(1, '\f');
  CountingPort port;
  for (auto _ : state) {
    // Each iteration gets a fresh table, built with the clock stopped so that only the printing is
    // timed.
    state.PauseTiming();
    report::ReferenceTable table = report::ReferenceTable::of(sorted);
    state.ResumeTiming();
    output::Engine engine(out, settings, port);
    report::SectionRun run{table, engine, [] {}};
    report::printReportSections(run);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sorted.size()));
  state.SetBytesProcessed(static_cast<int64_t>(port.written));
}
BENCHMARK(BM_ReportSections)->Arg(100'000)->Arg(1'000'000);

// A source read line by line: one line of 10 MB (Arg 0), or a million short lines (Arg 1).
// Both must stay linear in the size of the file.
void BM_ReadLines(benchmark::State& state) {
  std::string bytes;
  if (state.range(0) == 0) {
    // No newline at all, so the reader has to gather 10,485,760 bytes into a single line.
    bytes.assign(10 * 1024 * 1024, 'x');
  } else {
    for (int i = 0; i < 1'000'000; ++i) bytes += "y\n";
  }
  // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char path[] = "/tmp/qxbench_XXXXXX";
  const int fd = ::mkstemp(path);
  // A short write counts as a failure too, or the loop would time a smaller file than the one
  // reported.
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the scratch file");
    return;
  }
  ::close(fd);
  std::string line;
  for (auto _ : state) {
    // Opened anew each time so that reading starts at the first byte; the open is within the
    // measured time.
    platform::HostInputFile in(::open(path, O_RDONLY), platform::FaultProbe{});
    long lines = 0;
    while (in.readLine(line)) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  ::unlink(path);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadLines)->Arg(0)->Arg(1);

}  // namespace

#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "output/engine.h"
#include "report/reference_table.h"

namespace qx::report {

// What the sections work on: the sorted table (an empty entry is no entry; the texts live
// elsewhere), the engine they print through, and a look at the pause keys between stretches
// of a long scan.
struct SectionRun {
  ReferenceTable& table;
  output::Engine& out;
  std::function<void()> poll;
};

// Each section prints the entries it claims and empties them; the variables report, printed
// last, takes whatever is left.
void printLabelsReport(SectionRun& run);
void printBranchReport(SectionRun& run);
void printFunctionsReport(SectionRun& run);
void printMetastatementsReport(SectionRun& run);
void printOtherItemsReport(SectionRun& run);
void printVariablesReport(SectionRun& run);

// All sections in report order.
void printReportSections(SectionRun& run);

}  // namespace qx::report

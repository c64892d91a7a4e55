#include "report/report_sections.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "output/cell_output.h"
#include "scan/basic_text.h"

namespace qx::report {

namespace {

using output::kAddCell;
using output::kEndRow;

// How a claimed entry is printed.
enum class Printed {
  kWhole,
  kLineNumber,  // the marker's number in its parentheses
  kLabel,       // the label with its colon
  kBranch,      // the statement without its parentheses
};

enum class StepKind { kSectionHeader, kSubheading, kEndRow, kGroup };

// One step of a section. A group claims the entries whose first characters equal `beginning`
// (or `alternative`, of the same length); `emptied` names a whole entry removed in the same
// scan without being printed.
struct Step {
  StepKind kind;
  std::string_view text;  // heading, subheading or beginning
  std::string_view alternative = {};
  std::string_view emptied = {};
  Printed printed = Printed::kWhole;
  int rowEnds = 0;
};

constexpr Step header(std::string_view title) {
  return {StepKind::kSectionHeader, title};
}
constexpr Step subheading(std::string_view text) {
  return {StepKind::kSubheading, text};
}
constexpr Step endRow() {
  return {StepKind::kEndRow, {}};
}
constexpr Step group(std::string_view beginning, int rowEnds, Printed printed = Printed::kWhole,
                     std::string_view alternative = {}, std::string_view emptied = {}) {
  return {StepKind::kGroup, beginning, alternative, emptied, printed, rowEnds};
}

// Beginnings are held in upper case: the entries are upper case.
constexpr Step kLabelsSteps[] = {
    header("labels and linenumbers"),
    group("LINE# (", 2, Printed::kLineNumber),
    group("LABEL (", 1, Printed::kLabel),
};

constexpr Step kBranchSteps[] = {
    header("GOTO , GOSUBS , RETURN To and RESUME At"),
    group("(GOSUB", 2, Printed::kBranch),
    group("(GOTO", 2, Printed::kBranch),
    group("(RETURN", 1, Printed::kBranch, "(RESUME"),
};

constexpr Step kFunctionsSteps[] = {
    header("FUNCTIONS"),
    endRow(),
    subheading("functions  (fn)  DEFINED in this program"),
    group("DEF FN", 2, Printed::kWhole, {}, "END DEF"),
    subheading("functions  (fn)  used in this program"),
    group("FN", 2),
    subheading("functions  (full)  DEFINED in this program"),
    group("FUNCTION ", 2, Printed::kWhole, {}, "END FUNCTION"),
    header("PROCEDURES"),
    endRow(),
    subheading("procedures defined in this program"),
    group("SUB ", 2, Printed::kWhole, {}, "END SUB"),
    subheading("procedures used in this program"),
    group("CALL ", 1),
};

constexpr Step kMetastatementsSteps[] = {
    header("MEGASTATEMENTS"),
    group("$INCLUDE", 2),
    group("$", 1),
};

constexpr Step kOtherItemsSteps[] = {
    header(" OTHER ITEMS LISTING "),
    group("SHARED ", 2),
    group("STATIC ", 2),
    group("LOCAL ", 1),
};

constexpr std::size_t kPollEvery = 4096;

std::string_view withoutLeading(std::string_view s, std::string_view lead) {
  while (!lead.empty() && s.starts_with(lead)) s.remove_prefix(lead.size());
  return s;
}

std::string_view withoutTrailing(std::string_view s, char c) {
  while (!s.empty() && s.back() == c) s.remove_suffix(1);
  return s;
}

std::string printedText(const std::string& entry, Printed printed) {
  constexpr std::size_t kLineMarker = 6;  // "LINE# "
  switch (printed) {
    case Printed::kLineNumber:
      return entry.substr(std::min(entry.size(), kLineMarker));
    case Printed::kLabel:
      return std::string(withoutTrailing(withoutLeading(entry, "LABEL ("), ')'));
    case Printed::kBranch:
      return std::string(withoutTrailing(withoutLeading(entry, "("), ')'));
    case Printed::kWhole:
      break;
  }
  return entry;
}

// starts_with, with the first byte compared inline: most entries differ there, and every
// group scans the whole table.
bool beginsWith(const std::string& entry, std::string_view beginning) {
  if (beginning.empty()) return true;
  return !entry.empty() && entry[0] == beginning[0] && entry.starts_with(beginning);
}

void release(std::string& entry) {
  std::string().swap(entry);
}

// Scans the whole table once: every entry `claims` accepts is printed as a cell and emptied.
template <class Claims, class Print>
void scanTable(SectionRun& run, Claims claims, Print print) {
  for (std::size_t i = 0; i < run.table.size(); ++i) {
    if (run.poll && i % kPollEvery == kPollEvery - 1) run.poll();
    std::string& entry = run.table[i];
    if (entry.empty() || !claims(entry)) continue;
    run.out.cellOutput(print(entry), kAddCell);
    release(entry);
  }
}

void runGroup(SectionRun& run, const Step& step) {
  scanTable(
      run,
      [&](std::string& entry) {
        if (!step.emptied.empty() && entry == step.emptied) {
          release(entry);
          return false;
        }
        return beginsWith(entry, step.text) ||
               (!step.alternative.empty() && beginsWith(entry, step.alternative));
      },
      [&](const std::string& entry) { return printedText(entry, step.printed); });
  for (int i = 0; i < step.rowEnds; ++i) run.out.cellOutput("", kEndRow);
}

void printSubheading(SectionRun& run, std::string_view text) {
  const std::string upper = scan::toUpper(text);
  // Rounded down, unlike the section heading.
  const long long room =
      static_cast<long long>(run.out.width()) - static_cast<long long>(upper.size());
  const long long blanks = room > 0 ? room / 2 : 0;
  const std::string line = std::string(static_cast<std::size_t>(blanks), ' ') + upper;
  run.out.cellOutput(line, kAddCell);
  // Passing the text again lets a page ejected here get its header.
  run.out.cellOutput(line, kEndRow);
  run.out.cellOutput("", kEndRow);
}

void runSteps(SectionRun& run, std::span<const Step> steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case StepKind::kSectionHeader:
        run.out.printSectionHeader(step.text);
        break;
      case StepKind::kSubheading:
        printSubheading(run, step.text);
        break;
      case StepKind::kEndRow:
        run.out.cellOutput("", kEndRow);
        break;
      case StepKind::kGroup:
        runGroup(run, step);
        break;
    }
  }
}

// The variables groups, by the type mark of the name.
bool variableGroupTakes(int group, const std::string& e) {
  const bool flex = e.ends_with("$$");
  switch (group) {
    case 1:
      return e.front() == '%';
    case 2:
      return e.back() == '$' && !flex;
    case 3:
      return flex;
    case 4:
      return e.back() == '%';
    case 5:
      return e.back() == '!';
    case 6:
      return e.back() == '#';
    case 7:
      return e.back() == '@';
    default:
      return true;
  }
}

constexpr int kVariableGroups = 8;

}  // namespace

void printLabelsReport(SectionRun& run) {
  runSteps(run, kLabelsSteps);
}
void printBranchReport(SectionRun& run) {
  runSteps(run, kBranchSteps);
}
void printFunctionsReport(SectionRun& run) {
  runSteps(run, kFunctionsSteps);
}
void printMetastatementsReport(SectionRun& run) {
  runSteps(run, kMetastatementsSteps);
}
void printOtherItemsReport(SectionRun& run) {
  runSteps(run, kOtherItemsSteps);
}

void printVariablesReport(SectionRun& run) {
  run.out.printSectionHeader("VARIABLES");
  for (int group = 1; group <= kVariableGroups; ++group) {
    scanTable(
        run, [&](const std::string& entry) { return variableGroupTakes(group, entry); },
        [](const std::string& entry) { return entry; });
    run.out.cellOutput("", kEndRow);
    // Named constants stand apart from the variables.
    if (group == 1) run.out.cellOutput("", kEndRow);
  }
  run.out.cellOutput("", output::kPageBreak);
}

void printReportSections(SectionRun& run) {
  using Section = void (*)(SectionRun&);
  constexpr Section kSections[] = {printLabelsReport,     printBranchReport,
                                   printFunctionsReport,  printMetastatementsReport,
                                   printOtherItemsReport, printVariablesReport};
  for (Section section : kSections) {
    section(run);
    if (run.poll) run.poll();
  }
}

}  // namespace qx::report

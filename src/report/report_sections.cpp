#include "report/report_sections.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "output/cell_output.h"
#include "text/basic_text.h"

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

// The printed form, a view into the entry.
std::string_view printedText(std::string_view entry, Printed printed) {
  constexpr std::size_t kLineMarker = 6;  // "LINE# "
  switch (printed) {
    case Printed::kLineNumber:
      return entry.substr(std::min(entry.size(), kLineMarker));
    case Printed::kLabel:
      return withoutTrailing(withoutLeading(entry, "LABEL ("), ')');
    case Printed::kBranch:
      return withoutTrailing(withoutLeading(entry, "("), ')');
    case Printed::kWhole:
      break;
  }
  return entry;
}

// The table positions of the entries still present when a section starts. They stay in
// ascending order, so every group's entries are one contiguous stretch of them, found by
// binary search; the section's own claims only empty entries, they never move one.
struct Live {
  std::vector<std::uint32_t> at;
};

// The live entries of `live` still present: a later section starts from what an earlier one
// left instead of the whole table, most of which the first sections have emptied.
void dropEmptied(const SectionRun& run, Live& live) {
  std::size_t count = 0;
  for (std::size_t k = 0; k < live.at.size(); ++k) {  // without a branch, as liveEntries
    live.at[count] = live.at[k];
    count += !run.table.erased(live.at[k]);
  }
  live.at.resize(count);
}

Live liveEntries(SectionRun& run) {
  Live live;
  live.at.resize(run.table.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < run.table.size(); ++i) {  // without a branch: most are empty
    live.at[count] = static_cast<std::uint32_t>(i);
    count += !run.table.erased(i);
  }
  live.at.resize(count);
  return live;
}

struct Stretch {
  std::size_t from = 0;  // into Live::at
  std::size_t to = 0;
};

// The live entries that begin with `beginning`. Searched before the section empties any.
Stretch stretchOf(const SectionRun& run, const Live& live, std::string_view beginning) {
  const auto& table = run.table;
  auto first = std::partition_point(live.at.begin(), live.at.end(),
                                    [&](std::uint32_t i) { return table[i] < beginning; });
  auto last = std::partition_point(
      first, live.at.end(), [&](std::uint32_t i) { return table[i].starts_with(beginning); });
  return {static_cast<std::size_t>(first - live.at.begin()),
          static_cast<std::size_t>(last - live.at.begin())};
}

// What a group step will work on, found before the section claims anything.
struct GroupPlan {
  Stretch first;                   // in table order: the lower of beginning and alternative
  Stretch second;                  // empty without an alternative
  std::size_t emptied = SIZE_MAX;  // the table position of the entry to empty, if present
};

GroupPlan planGroup(const SectionRun& run, const Live& live, const Step& step) {
  GroupPlan plan;
  plan.first = stretchOf(run, live, step.text);
  if (!step.alternative.empty()) {
    // Two different beginnings of one length begin disjoint stretches.
    plan.second = stretchOf(run, live, step.alternative);
    if (plan.second.from < plan.first.from) std::swap(plan.first, plan.second);
  }
  if (!step.emptied.empty()) {
    Stretch exact = stretchOf(run, live, step.emptied);
    if (exact.from < exact.to && run.table[live.at[exact.from]] == step.emptied)
      plan.emptied = live.at[exact.from];
  }
  return plan;
}

// The texts of a large table lie in the order they were first loaded, not in table order:
// each is fetched this many entries before it is read, so that the fetches overlap.
constexpr std::size_t kFetchAhead = 8;

// Prints every entry of the stretch an earlier group has not claimed, as a cell, and empties it.
void printStretch(SectionRun& run, const Live& live, Stretch s, Printed printed) {
  for (std::size_t k = s.from; k < s.to; ++k) {
    if (k + kFetchAhead < s.to) run.table.prefetch(live.at[k + kFetchAhead]);
    if (run.poll && k % kPollEvery == kPollEvery - 1) run.poll();
    const std::string_view entry = run.table[live.at[k]];
    if (entry.empty()) continue;
    run.out.cellOutput(printedText(entry, printed), kAddCell);
    run.table.erase(live.at[k]);
  }
}

void runGroup(SectionRun& run, const Live& live, const Step& step, const GroupPlan& plan) {
  // The closing statement goes unprinted, before anything after it could claim it.
  if (plan.emptied != SIZE_MAX) run.table.erase(plan.emptied);
  printStretch(run, live, plan.first, step.printed);
  printStretch(run, live, plan.second, step.printed);
  for (int i = 0; i < step.rowEnds; ++i) run.out.cellOutput("", kEndRow);
}

void printSubheading(SectionRun& run, std::string_view text) {
  const std::string upper = text::toUpper(text);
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

void runSteps(SectionRun& run, std::span<const Step> steps, const Live& live) {
  std::vector<GroupPlan> plans(steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].kind == StepKind::kGroup) plans[i] = planGroup(run, live, steps[i]);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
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
        runGroup(run, live, step, plans[i]);
        break;
    }
  }
}

// The variables group of an entry, by the type mark of the name: the first of these that
// takes it. One look at the last characters: the table holds hundreds of thousands of names.
int variableGroupOf(std::string_view e) {
  if (e.front() == '%') return 1;
  switch (e.back()) {
    case '$':
      return e.size() >= 2 && e[e.size() - 2] == '$' ? 3 : 2;
    case '%':
      return 4;
    case '!':
      return 5;
    case '#':
      return 6;
    case '@':
      return 7;
    default:
      return 8;
  }
}

constexpr int kVariableGroups = 8;

}  // namespace

void printLabelsReport(SectionRun& run) {
  runSteps(run, kLabelsSteps, liveEntries(run));
}
void printBranchReport(SectionRun& run) {
  runSteps(run, kBranchSteps, liveEntries(run));
}
void printFunctionsReport(SectionRun& run) {
  runSteps(run, kFunctionsSteps, liveEntries(run));
}
void printMetastatementsReport(SectionRun& run) {
  runSteps(run, kMetastatementsSteps, liveEntries(run));
}
void printOtherItemsReport(SectionRun& run) {
  runSteps(run, kOtherItemsSteps, liveEntries(run));
}

namespace {

void printVariables(SectionRun& run, const Live& live) {
  run.out.printSectionHeader("VARIABLES");
  // Every entry goes to the first group that takes it; each group then prints in table order.
  std::vector<std::uint32_t> byGroup[kVariableGroups];
  for (std::size_t k = 0; k < live.at.size(); ++k) {
    if (k + kFetchAhead < live.at.size()) run.table.prefetch(live.at[k + kFetchAhead]);
    const std::uint32_t i = live.at[k];
    byGroup[variableGroupOf(run.table[i]) - 1].push_back(i);
  }
  std::size_t printed = 0;
  for (int group = 1; group <= kVariableGroups; ++group) {
    const std::vector<std::uint32_t>& members = byGroup[group - 1];
    for (std::size_t k = 0; k < members.size(); ++k) {
      if (k + kFetchAhead < members.size()) run.table.prefetch(members[k + kFetchAhead]);
      const std::uint32_t i = members[k];
      if (run.poll && ++printed % kPollEvery == 0) run.poll();
      run.out.cellOutput(run.table[i], kAddCell);
      run.table.erase(i);
    }
    run.out.cellOutput("", kEndRow);
    // Named constants stand apart from the variables.
    if (group == 1) run.out.cellOutput("", kEndRow);
  }
  run.out.cellOutput("", output::kPageBreak);
}

}  // namespace

void printVariablesReport(SectionRun& run) {
  printVariables(run, liveEntries(run));
}

void printReportSections(SectionRun& run) {
  constexpr std::span<const Step> kSections[] = {kLabelsSteps, kBranchSteps, kFunctionsSteps,
                                                 kMetastatementsSteps, kOtherItemsSteps};
  Live live = liveEntries(run);
  for (std::span<const Step> steps : kSections) {
    runSteps(run, steps, live);
    if (run.poll) run.poll();
    dropEmptied(run, live);
  }
  printVariables(run, live);
  if (run.poll) run.poll();
}

}  // namespace qx::report

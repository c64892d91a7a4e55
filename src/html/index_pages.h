#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/line_render.h"
#include "html/page_frame.h"
#include "html/site_plan.h"
#include "xref/cross_reference.h"

namespace qx::html {

// What the run itself tells beside the model: when it ran and with which settings.
struct RunFacts {
  std::string date;                                         // as the listing's headers
  std::vector<std::pair<std::string, std::string>> settings;  // label, value
  std::string currentFolder;  // host paths below it are shown relative to it
};

// A branch's keyword and target, with the branch it was read from.
struct BranchUse {
  std::string_view keyword, target;
  std::uint32_t order;
};

// Every keyword and target once, with every branch that names it: the uses sorted by keyword,
// target and source order, and the runs of equal keyword and target among them; and the label
// or line number of each name. Made from the model alone, in two halves that may be made side
// by side, before the pages are measured.
struct BranchGroups {
  std::unordered_map<std::string_view, std::uint32_t> targets;  // by name, into symbols
  std::vector<BranchUse> uses;
  std::vector<std::pair<std::size_t, std::size_t>> groups;      // [from, to) of uses
};
void findBranchTargets(const xref::CrossReference& xref, BranchGroups& g);  // targets
void groupBranchUses(const xref::CrossReference& xref, BranchGroups& g);    // uses, groups

// The symbols of each section of the index, each list in the symbols' order: found in one pass
// over the model, beside the reads.
struct SymbolLists {
  std::vector<std::uint32_t> labels;      // line numbers and labels
  std::vector<std::uint32_t> functions;   // FUNCTION and DEF FN
  std::vector<std::uint32_t> procedures;  // SUB
  std::vector<std::uint32_t> variables[8];  // by the report's groups of type marks
};
void listSymbols(const xref::CrossReference& xref, SymbolLists& lists);

// Writes index.html (and index-2.html, ... when it outgrows the budget): the program, the
// files read, the diagnostics and the sections of the report, each entry linking to its
// definition and its uses. Sets each symbol's entry page in the plan.
void writeIndexPages(const xref::CrossReference& xref, const RunFacts& facts,
                     const StatementNotes& notes, const BranchGroups& branches,
                     const SymbolLists& lists, SitePlan& plan, std::size_t pageBudget,
                     const PageSink& sink, unsigned workers = 1);

}  // namespace qx::html

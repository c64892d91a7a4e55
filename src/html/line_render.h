#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/site_plan.h"
#include "xref/cross_reference.h"

namespace qx::html {

// A statement the report lists that the model does not carry: a metastatement ($DYNAMIC) or a
// SHARED, STATIC or LOCAL declaration, as written on its line.
struct StatementNote {
  std::string keyword;  // upper case: $INCLUDE, SHARED, ...
  std::string text;     // the statement as written, trimmed
  xref::Position at;
};

struct StatementNotes {
  std::vector<StatementNote> metastatements;
  std::vector<StatementNote> declarations;
};

// One physical line and what is known of it.
struct LineSource {
  std::string_view text;                   // code page 437
  xref::Position at;
  std::span<const std::uint32_t> symbols;  // defined or used on this line (LineIndex)
};

// Appends the line's text as HTML: strings and comments marked, each name that is one of the
// line's symbols a link (a branch target, procedure or function to its definition, a variable
// or a definition itself to its index entry). `notes`, when given, gathers the line's
// metastatements and declarations.
void renderLine(std::string& out, const LineSource& line, const xref::CrossReference& xref,
                const SitePlan& plan, PageId from, StatementNotes* notes);
// The same counted, as long as it can become once the parts and pages are known.
void renderLine(Measure& out, const LineSource& line, const xref::CrossReference& xref,
                const SitePlan& plan, PageId from, StatementNotes* notes);

// The most bytes a link to each symbol can take in a source line (markup and href), by
// symbol index: what renderedSizeBound charges for a name that may stand for one.
std::vector<std::uint32_t> linkSizeBounds(const xref::CrossReference& xref, const SitePlan& plan);

// At least as many bytes as renderLine writes for the line, found without matching its names:
// the text escaped, a span for every quote and '$' and one for a comment, and for every place a
// name or number may start the longest link of the line's symbols that it could stand for.
// Parts are cut by it, so a page written later stays within what was measured. None when the
// line may hold a metastatement or a SHARED, STATIC or LOCAL statement, which only renderLine
// notes: such a line is rendered to be measured.
std::optional<std::size_t> renderedSizeBound(const LineSource& line,
                                             const xref::CrossReference& xref,
                                             std::span<const std::uint32_t> linkSizes);

}  // namespace qx::html

#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"
#include "scan/deferred_progress.h"

// The positions of the cross-reference (line numbers and label lines) and the split that makes
// branches written after other words begin statements of their own.
namespace qx::scan {

// A leading line number, read as VAL reads it, is recorded as "line# ( n)" and as many
// characters as n has digits (sign aside) are taken off the front. A value of 0 is no number.
// `catchUp`, when given, lets its rows catch up before the marker reaches the sink.
std::string_view takeLineNumber(std::string_view line, classify::ItemSink& sink,
                                DeferredProgress* catchUp = nullptr);

// A logical line (comment cut, trimmed) that ends with ":" and has no blank is a label line:
// it is recorded as "label (line)" and the answer is true.
bool recordLabelLine(std::string_view line, classify::ItemSink& sink);

// Puts a colon before the upper-case ELSE, then before GOTO, GOSUB, CALL, RETURN and RESUME,
// standing between blanks. Case-sensitive, literals not protected.
void splitBranchKeywords(std::string& line);
// Whether splitBranchKeywords has anything to do: most lines have none of the keywords.
bool hasBranchKeyword(std::string_view line);
// splitBranchKeywords where the text stands (each replacement keeps its length), in one sweep
// of the text; whether it put any colon in.
bool splitBranchKeywordsIn(char* text, size_t length);

// replaceAll in place; leaves the text untouched (and unallocated) when nothing matches.
void replaceAllIn(std::string& text, std::string_view search, std::string_view replacement);

}  // namespace qx::scan

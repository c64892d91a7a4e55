#pragma once

#include <string>
#include <string_view>

#include "classify/item_sink.h"

namespace qx::classify {

// The character that stands for a masked string literal.
inline constexpr char kMaskChar = static_cast<char>(196);

// A word that BASIC would write back unchanged after a blank ("10", "0", ".5"; not "007").
bool isPlainNumber(std::string_view text);

// The one way an item reaches list 1 and the work file. Comments, plain numbers, masked
// literals, blank texts, "()" and "[]" are rejected and leave `text` as it was; reserved words
// are dropped and every recorded item leaves it empty. Procedure headers and ends get their
// separating rows in list 1.
void recordItem(std::string& text, ItemSink& sink);

// recordItem's judgement of a word of a statement (no blanks: never a procedure header or
// end): its upper-case record, kept in `buffer`, or "" when recordItem would record nothing
// (its one cell is the word as written). The word is read in whole 8-byte words: 7 bytes past
// its end must be readable (the scan's buffers are padded).
std::string_view wordRecord(std::string_view word, std::string& buffer);

}  // namespace qx::classify

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scan/progress.h"

// Recognising an $INCLUDE line and the name it gives; the following is done by followInclude.
namespace qx::scan {

// When the copy of a logical line (taken before its comment was cut) begins with $INCLUDE,
// in any case, and something follows the keyword: the text after the keyword.
std::optional<std::string> includeTail(std::string_view lineCopy, Progress& progress);

// Whether the text holds "$INCLUDE" in any case: without it includeTail finds nothing and
// shows nothing, so a line without it need keep no copy.
bool mentionsInclude(std::string_view text);
// Whether the text holds "$I" or "$i": true of every text mentionsInclude is true of, and false
// of nearly every line, told sixteen bytes at a time. Reads nothing outside the text.
bool mayMentionInclude(std::string_view text);

// The file name in that text: a quoted name runs to the next double quote (to the end when
// there is none); an unquoted one ends at the first blank or apostrophe, so a comment after
// the name is no part of it. May be empty.
std::string includeFileName(std::string_view tail, Progress& progress);

}  // namespace qx::scan

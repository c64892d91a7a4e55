#pragma once

#include <string>
#include <string_view>

// Text of the source (code page 437 bytes) as HTML: every byte its PC glyph in UTF-8, and the
// characters that markup gives a meaning escaped, so a name or comment can never open a tag.
namespace qx::html {

// Appends the bytes decoded and escaped; fit for element text and quoted attribute values.
// A TAB stays a TAB (the page keeps white space).
void appendText(std::string& out, std::string_view cp437);

// An id (and URL fragment) for a name: letters and digits as they are, every other byte as
// "_" and two hex digits, so distinct names keep distinct ids and none needs escaping.
void appendIdPart(std::string& out, std::string_view name);

// A file name for a DOS name: letters, digits, '.', '-' kept, anything else '_'.
std::string safeFileName(std::string_view dosName);

}  // namespace qx::html

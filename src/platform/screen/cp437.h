#pragma once

#include <string>
#include <string_view>

namespace qx::platform {

// The Unicode glyph of each code-page-437 byte (control codes shown as their PC glyphs).
char32_t cp437Glyph(unsigned char byte);
// Every byte as its glyph, in UTF-8. `keepLineEnds` keeps CR, LF and FF as themselves.
std::string cp437ToUtf8(std::string_view bytes, bool keepLineEnds);

}  // namespace qx::platform

#pragma once

#include <string>
#include <string_view>

namespace qx::platform {

// The Unicode glyph of each code-page-437 byte (control codes shown as their PC glyphs).
char32_t cp437Glyph(unsigned char byte);
// Every byte as its glyph, in UTF-8. `keepLineEnds` keeps CR, LF and FF as themselves.
std::string cp437ToUtf8(std::string_view bytes, bool keepLineEnds);
// For a printer stream read on this machine: codes 128-255 as their UTF-8 letters, every code
// below 128 (CR, LF, FF, DC1 and the rest) as it is, as `iconv -f CP437 -t UTF-8` converts.
std::string cp437HighToUtf8(std::string_view bytes);

}  // namespace qx::platform

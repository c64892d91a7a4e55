#include "text/byte_sweeps.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "text/basic_text.h"

namespace qx::text {

namespace {

#if defined(__GNUC__)
using detail::any;
using detail::Bytes;
using detail::load;
#endif

[[gnu::noinline]] void upperCaseByTable(std::string_view text, char* to) {
  for (size_t k = 0; k < text.size(); ++k) to[k] = upperChar(text[k]);
}

}  // namespace

void upperCaseText(std::string_view text, char* to) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__GNUC__)
  // The code page's lower-case letters all lie in 129-164; the scan blanks every code from 128
  // up but the literal's mask (196), so the table is next to never asked.
  auto block = [&](size_t i) {
    const Bytes v = load(p + i);
    const Bytes out = v ^ ((Bytes)((Bytes)(v - 'a') < 26) & 32);
    std::memcpy(to + i, &out, sizeof out);
    return (Bytes)((Bytes)(v - 129) < 36);
  };
  // The last block's bytes past the text may ask for the table too: it gives the same bytes.
  Bytes accents{};
  for (size_t i = 0; i < n; i += 16) accents |= block(i);
  if (any(accents)) upperCaseByTable(text, to);
#else
  upperCaseByTable(text, to);
#endif
}

}  // namespace qx::text

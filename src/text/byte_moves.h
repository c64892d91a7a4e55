#pragma once

#include <cstddef>
#include <cstring>

// Copies of short texts (a line, a word) made of a few fixed-size moves instead of a call to
// memcpy, which costs more than the copy itself at these sizes.
namespace qx::text {

namespace byte_moves_detail {

template <std::size_t N>
inline void move(char* to, const char* from) {
  char bytes[N];
  std::memcpy(bytes, from, N);
  std::memcpy(to, bytes, N);
}

}  // namespace byte_moves_detail

// Moves that overlap where n is not a multiple of theirs; none reads or writes outside the n
// bytes.
inline void copyBytes(char* to, const char* from, std::size_t n) {
  using byte_moves_detail::move;
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) move<16>(to + i, from + i);
    move<16>(to + n - 16, from + n - 16);
  } else if (n >= 8) {
    move<8>(to, from);
    move<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    move<4>(to, from);
    move<4>(to + n - 4, from + n - 4);
  } else if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace qx::text

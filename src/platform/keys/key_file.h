#pragma once

#include <cstddef>
#include <string>

namespace qx::platform {

// A key script longer than this is no key script (an endless device, a file named by mistake).
inline constexpr std::size_t kMaxKeyFileBytes = 4u << 20;

struct KeyFileText {
  std::string text;
  std::string error;  // why it cannot be a key script; empty when read
};

// The whole of a key file ("-": standard input), read as far as kMaxKeyFileBytes and one more.
KeyFileText readKeyFile(const std::string& path);

}  // namespace qx::platform

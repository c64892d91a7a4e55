#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qx::output {

struct OutputState {
  int columnCount = 0;
  int cellWidth = 0;
  int nextCell = 0;                  // 0: layout not computed yet
  std::array<std::string, 4> cells;  // 1..3 used
  std::int16_t lineCounter = 0;
  int linesRemaining = 0;
};

}  // namespace qx::output

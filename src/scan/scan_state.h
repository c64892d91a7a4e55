#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/dos/dos.h"

namespace qx::scan {

inline constexpr int kMaxLevel = 10;

struct ScanState {
  int currentLevel = 0;                                // 1 = main source
  std::array<std::string, kMaxLevel + 1> sourceNames;  // slot 0 unused
  std::string workBaseName;
  long physicalLineCount = 0;
  std::array<std::string, 32> controlCharNames;
  int pageMargin = 0;  // 6 once prepared; the setup subtracts it from the page length
  std::string pendingContinuation;
  std::string includeLineCopy;
  std::string includeAnswer;  // "", "Y" or "N"
  long recordCount = 0;
  std::array<std::unique_ptr<platform::InputFile>, kMaxLevel + 1> sources;
  std::unique_ptr<platform::OutputFile> workFile;
};

}  // namespace qx::scan

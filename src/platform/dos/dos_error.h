#pragma once

#include <stdexcept>
#include <string>

namespace qx::platform {

// A failed host operation, as the program knows it: a BASIC/DOS error number, plus the
// device that failed (empty when none) and its status bits.
struct DosError : std::runtime_error {
  explicit DosError(int number, std::string device = {}, int deviceStatus = 0);
  int number;
  std::string device;
  int deviceStatus;
};

// The one place where a host errno becomes a DOS error number. `forDevice` picks the device
// numbers (57, 68, 25) over the file ones where the two differ.
int dosErrorFromErrno(int err, bool forDevice = false);

}  // namespace qx::platform

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qx::platform {

// The BASIC/DOS error numbers the program raises, tests for or names. An error carries any
// number (a fault named on the command line may be one outside this list), so the number
// itself stays an int and these convert to it.
enum DosErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNumber = 52,  // also "bad file name or number"
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kCommunicationsBufferOverflow = 69,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kRenameAcrossDisks = 74,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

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

// The names of the numbers, from one table: the text the error screen shows, and the name a
// message on standard error gives. Each is empty for a number that has none there; the two
// lists differ, as the program has always shown them.
std::string_view dosErrorScreenText(int number);
std::string_view dosErrorDescription(int number);

}  // namespace qx::platform

/*
 * Translates failures between three forms: a host errno, a DOS error number, and the words shown
 * for that number. dosErrorFromErrno picks the number, a DosError carries it up to whoever catches
 * it, and the two text functions look it up in one shared table. The table is constant, so lookups
 * need no set-up and the returned views stay valid for the whole run.
 */
#include "platform/dos/dos_error.h"

#include <array>
#include <cerrno>

namespace qx::platform {

namespace {

struct DosErrorName {
  int number;
  std::string_view screenText;   // the error screen's, upper case
  std::string_view description;  // standard error's
};

// An empty text means the number has no name in that list. The size must follow the rows: one row
// too many does not compile, and one too few leaves a row with number 0 and empty texts.
constexpr std::array<DosErrorName, 25> kDosErrorNames{{
    {kIllegalFunctionCall, "", "illegal function call"},
    {kOutOfMemory, "OUT OF MEMORY", "out of memory"},
    {kSubscriptOutOfRange, "", "subscript out of range"},
    {kOutOfStringSpace, "OUT OF STRING SPACE", ""},
    {kDeviceTimeout, "DEVICE TIME OUT", "device timeout"},
    {kDeviceFault, "DEVICE FAULT", "device fault"},
    {kOutOfPaper, "OUT OF PAPER", "out of paper"},
    {kBadFileNumber, "", "bad file name or number"},
    {kFileNotFound, "FILE NOT FOUND", "file not found"},
    {kBadFileMode, "", "bad file mode"},
    {kFileAlreadyOpen, "FILE ALREADY OPEN", "file already open"},
    {kDeviceIoError, "DEVICE I/O ERROR", "device I/O error"},
    {kFileAlreadyExists, "FILE ALREADY EXISTS", "file already exists"},
    {kDiskFull, "DISK FULL", "disk full"},
    {kInputPastEnd, "INPUT PAST END", "input past end"},
    {kBadFileName, "BAD FILE NAME", "bad file name"},
    {kTooManyFiles, "TOO MANY FILES", "too many files"},
    {kDeviceUnavailable, "DEVICE UNAVAILABLE", "device unavailable"},
    {kCommunicationsBufferOverflow, "COMMUNICATIONS BUFFER OVERFLOW", ""},
    {kPermissionDenied, "PERMISSION DENIED", "permission denied"},
    {kDiskNotReady, "DISK NOT READY", "disk not ready"},
    {kDiskMediaError, "DISK MEDIA ERROR", ""},
    {kRenameAcrossDisks, "RENAME ACROSS DISKS", ""},
    {kPathFileAccessError, "PATH / FILE ACCESS ERROR", "path/file access error"},
    {kPathNotFound, "PATH NOT FOUND", "path not found"},
}};

// Null for a number without a row, such as 6 or 99; both callers turn that into an empty text.
const DosErrorName* findName(int number) {
  for (const DosErrorName& n : kDosErrorNames)
    if (n.number == number) return &n;
  return nullptr;
}

}  // namespace

// what() gives just the number, as in "DOS error 53"; the device and its status are found in the
// fields alone.
DosError::DosError(int n, std::string dev, int status)
    : std::runtime_error("DOS error " + std::to_string(n)),
      number(n),
      device(std::move(dev)),
      deviceStatus(status) {}

// Call this with the errno of a call that has failed: 0 is not treated as success but falls to the
// default, giving 75 for a file or 57 for a device. Save errno before any other call can change
// it.
int dosErrorFromErrno(int err, bool forDevice) {
  switch (err) {
    case ENOENT:
      // a printer target or command that is not there
      return forDevice ? kDeviceUnavailable : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case EEXIST:
      return kFileAlreadyExists;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EISDIR:
    case ENOTEMPTY:
      return kPathFileAccessError;
    case EXDEV:
      return kRenameAcrossDisks;
    // A broken pipe on a device is a device fault, 25; elsewhere it is an I/O error, 57.
    case EPIPE:
      return forDevice ? kDeviceFault : kDeviceIoError;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return forDevice ? kDeviceUnavailable : kDiskNotReady;
    // For a device, being busy or slow is a timeout, 24; a file has no such number here and gets
    // 75.
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY:
      return forDevice ? kDeviceTimeout : kPathFileAccessError;
    case EIO:
      return forDevice ? kDeviceIoError : kDiskMediaError;
    // Every errno gets some DOS number, so a caller can throw the result without testing it.
    default:
      return forDevice ? kDeviceIoError : kPathFileAccessError;
  }
}

std::string_view dosErrorScreenText(int number) {
  const DosErrorName* n = findName(number);
  return n ? n->screenText : std::string_view();
}

// An empty view can mean an unknown number or a known one without a description, such as 14; the
// two look alike to the caller.
std::string_view dosErrorDescription(int number) {
  const DosErrorName* n = findName(number);
  return n ? n->description : std::string_view();
}

}  // namespace qx::platform

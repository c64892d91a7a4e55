/*
 * Turns host errno values into DOS error numbers and builds the exception that carries such a
 * number.
 */
#include "platform/dos_error.h"

#include <cerrno>

namespace qx::platform {

// For n = 53 what() reads "DOS error 53"; the device and its status are kept in their fields and
// do not appear in that text.
DosError::DosError(int n, std::string dev, int status)
    : std::runtime_error("DOS error " + std::to_string(n)),
      number(n),
      device(std::move(dev)),
      deviceStatus(status) {}

int dosErrorFromErrno(int err, bool forDevice) {
  switch (err) {
    case ENOENT: return forDevice ? 68 : 53;
    case ENOTDIR: return 76;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return 64;
    case ENOSPC:
    case EDQUOT: return 61;
    case EACCES:
    case EPERM:
    case EROFS: return 70;
    case EEXIST: return 58;
    case EMFILE:
    case ENFILE: return 67;
    case EISDIR: return 75;
    case EPIPE: return 25;
    case ENOMEM: return 7;
    case EIO: return forDevice ? 57 : 72;
    default: return forDevice ? 57 : 75;
  }
}

}  // namespace qx::platform

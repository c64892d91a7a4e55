#include "platform/dos/dos_error.h"

#include <cerrno>

namespace qx::platform {

DosError::DosError(int n, std::string dev, int status)
    : std::runtime_error("DOS error " + std::to_string(n)),
      number(n),
      device(std::move(dev)),
      deviceStatus(status) {}

int dosErrorFromErrno(int err, bool forDevice) {
  switch (err) {
    case ENOENT:
      return forDevice ? 68 : 53;  // a printer target or command that is not there
    case ENOTDIR:
    case ELOOP:
      return 76;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return 64;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return 70;
    case EEXIST:
      return 58;
    case EMFILE:
    case ENFILE:
      return 67;
    case EISDIR:
    case ENOTEMPTY:
      return 75;
    case EXDEV:
      return 74;
    case EPIPE:
      return forDevice ? 25 : 57;
    case ENOMEM:
      return 7;
    case ENXIO:
    case ENODEV:
      return forDevice ? 68 : 71;
    case EAGAIN:
    case ETIMEDOUT:
    case EBUSY:
      return forDevice ? 24 : 75;
    case EIO:
      return forDevice ? 57 : 72;
    default:
      return forDevice ? 57 : 75;
  }
}

}  // namespace qx::platform

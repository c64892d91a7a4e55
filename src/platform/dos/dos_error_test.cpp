#include "platform/dos/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qx::platform {
namespace {

// Every errno the host's calls can give, with its DOS number for a file and for a device,
// written out: a changed entry must show here.
TEST(DosErrorFromErrno, MapsEveryHostFailureToItsDosNumbers) {
  struct Case {
    int err;
    int file;
    int device;
  } cases[] = {
      {ENOENT, 53, 68},
      {ENOTDIR, 76, 76},
      {ELOOP, 76, 76},
      {ENAMETOOLONG, 64, 64},
      {EINVAL, 64, 64},
      {EILSEQ, 64, 64},
      {ENOSPC, 61, 61},
      {EDQUOT, 61, 61},
      {EFBIG, 61, 61},
      {EACCES, 70, 70},
      {EPERM, 70, 70},
      {EROFS, 70, 70},
      {ETXTBSY, 70, 70},
      {EEXIST, 58, 58},
      {EMFILE, 67, 67},
      {ENFILE, 67, 67},
      {EISDIR, 75, 75},
      {ENOTEMPTY, 75, 75},
      {EXDEV, 74, 74},
      {EPIPE, 57, 25},
      {ENOMEM, 7, 7},
      {ENXIO, 71, 68},
      {ENODEV, 71, 68},
      {EAGAIN, 75, 24},
      {ETIMEDOUT, 75, 24},
      {EBUSY, 75, 24},
      {EIO, 72, 57},
      // Anything else is a path/file access error, or a device I/O error.
      {EBADF, 75, 57},
      {EINTR, 75, 57},
      {ESPIPE, 75, 57},
      {EOVERFLOW, 75, 57},
      {EFAULT, 75, 57},
      {ENOTTY, 75, 57},
      {E2BIG, 75, 57},
      {ENOEXEC, 75, 57},
      {ECHILD, 75, 57},
      {ESRCH, 75, 57},
      {ENOSYS, 75, 57},
      {EOPNOTSUPP, 75, 57},
      {ENOLCK, 75, 57},
      {ESTALE, 75, 57},
      {EMLINK, 75, 57},
      {EDEADLK, 75, 57},
      {ERANGE, 75, 57},
      {ECONNREFUSED, 75, 57},
      {ECANCELED, 75, 57},
      {0, 75, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosErrorFromErrno(c.err), c.file) << "errno " << c.err;
    EXPECT_EQ(dosErrorFromErrno(c.err, true), c.device) << "errno " << c.err << " on a device";
  }
}

}  // namespace
}  // namespace qx::platform

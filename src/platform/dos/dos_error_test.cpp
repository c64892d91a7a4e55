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

// The names a message on standard error gives, written out; the error screen's texts are
// pinned where the screen is drawn. The two lists cover different numbers.
TEST(DosErrorNames, DescriptionsAndWhichNumbersHaveAScreenText) {
  struct Case {
    int number;
    std::string_view description;
    bool onScreen;
  } cases[] = {
      {5, "illegal function call", false},
      {7, "out of memory", true},
      {9, "subscript out of range", false},
      {14, "", true},
      {24, "device timeout", true},
      {25, "device fault", true},
      {27, "out of paper", true},
      {52, "bad file name or number", false},
      {53, "file not found", true},
      {54, "bad file mode", false},
      {55, "file already open", true},
      {57, "device I/O error", true},
      {58, "file already exists", true},
      {61, "disk full", true},
      {62, "input past end", true},
      {64, "bad file name", true},
      {67, "too many files", true},
      {68, "device unavailable", true},
      {69, "", true},
      {70, "permission denied", true},
      {71, "disk not ready", true},
      {72, "", true},
      {74, "", true},
      {75, "path/file access error", true},
      {76, "path not found", true},
      {0, "", false},
      {6, "", false},
      {99, "", false},
      {-1, "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dosErrorDescription(c.number), c.description) << c.number;
    EXPECT_EQ(!dosErrorScreenText(c.number).empty(), c.onScreen) << c.number;
  }
}

}  // namespace
}  // namespace qx::platform

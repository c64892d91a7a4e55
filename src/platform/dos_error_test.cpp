/*
 * Compares dosErrorFromErrno with a table that holds, for each errno, one number expected for a
 * file and one for a device.
 */
#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qx::platform {
namespace {

TEST(DosErrorFromErrno, MapsHostFailuresToDosNumbers) {
  struct Case {
    int err;
    int file;
    int device;
  } cases[] = {
      {ENOENT, 53, 68}, {ENOTDIR, 76, 76}, {ENAMETOOLONG, 64, 64}, {ENOSPC, 61, 61},
      {EDQUOT, 61, 61}, {EACCES, 70, 70},  {EROFS, 70, 70},        {EEXIST, 58, 58},
      {EMFILE, 67, 67}, {ENFILE, 67, 67},  {EISDIR, 75, 75},       {EPIPE, 57, 25},
      {EIO, 72, 57},    {ENXIO, 71, 68},   {ETIMEDOUT, 75, 24},    {EXDEV, 74, 74},
      {ENOMEM, 7, 7},   {EBADF, 75, 57},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so the errno in the message is what tells the
  // rows apart.
  for (const auto& c : cases) {
    EXPECT_EQ(dosErrorFromErrno(c.err), c.file) << "errno " << c.err;
    EXPECT_EQ(dosErrorFromErrno(c.err, true), c.device) << "errno " << c.err << " on a device";
  }
}

}  // namespace
}  // namespace qx::platform

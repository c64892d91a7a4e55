/*
 * Bytes go to an exclusively created temporary in the target's directory, through a HostOutputFile
 * that may buffer them. close() flushes that writer, syncs through a second descriptor and only
 * then renames over the target. A DosError on the way, or destruction before close(), leads to
 * abandon(), which removes the temporary. Once done_ is set, write() throws and close() does
 * nothing.
 */
#include "platform/dos/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_files.h"

namespace qx::platform {

namespace {

// ".NAME.PID.tmp" beside it: hidden from directory listings, and one for each run.
std::string temporaryBeside(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  // Without a slash the name starts at 0; "/d/setup" in process 12 gives "/d/.setup.12.tmp".
  const size_t at = slash == std::string::npos ? 0 : slash + 1;
  return hostPath.substr(0, at) + "." + hostPath.substr(at) + "." + std::to_string(::getpid()) +
         ".tmp";
}

int createTemporary(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST || attempt == 1) return fd;
    ::unlink(path.c_str());  // left by an earlier run of the same number that died
  }
  return -1;
}

}  // namespace

ReplacingFile::ReplacingFile(const std::string& hostPath, FaultProbe writeProbe, bool writeBehind)
    : target_(hostPath), temporary_(temporaryBeside(hostPath)) {
  const int fd = createTemporary(temporary_);
  if (fd < 0) throw DosError(dosErrorFromErrno(errno));
  struct stat old;
  // Unlike the mode passed to open, fchmod is not cut down by the umask.
  if (::stat(target_.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  syncFd_ = ::dup(fd);
  if (syncFd_ < 0) {
    // Saved first, since close and unlink can overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(temporary_.c_str());
    throw DosError(dosErrorFromErrno(err));
  }
  out_ = std::make_unique<HostOutputFile>(fd, std::move(writeProbe), writeBehind);
}

ReplacingFile::~ReplacingFile() {
  if (!done_) abandon();
}

void ReplacingFile::abandon() {
  done_ = true;
  // Destroying the writer flushes what it holds, so it goes before the unlink.
  out_.reset();
  if (syncFd_ >= 0) ::close(syncFd_);
  syncFd_ = -1;
  ::unlink(temporary_.c_str());
}

void ReplacingFile::write(std::string_view bytes) {
  if (done_) throw DosError(kBadFileNumber);  // written after close
  try {
    out_->write(bytes);
  } catch (const DosError&) {
    abandon();
    throw;
  }
}

void ReplacingFile::close() {
  if (done_) return;
  try {
    out_->close();
  } catch (const DosError&) {
    abandon();
    throw;
  }
  // The writer must be closed by now, or its buffered bytes would miss the fsync; syncing before
  // the rename keeps unsynced data from taking the target's name.
  if (::fsync(syncFd_) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    abandon();
    throw DosError(dosErrorFromErrno(err));
  }
  ::close(syncFd_);
  syncFd_ = -1;
  out_.reset();
  done_ = true;
}

}  // namespace qx::platform

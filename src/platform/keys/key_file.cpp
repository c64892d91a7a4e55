/*
 * Loads a key script from a path or from standard input, and hands back either its text or a
 * message, not both.
 */
#include "platform/keys/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qx::platform {

namespace {

// Reads until the end, a failure, or one byte past the limit; errno, or 0.
int readBounded(int fd, std::string& out) {
  char buf[64 * 1024];
  // A file of exactly the limit gets one more read to find its end; a longer one is known by its
  // size.
  while (out.size() <= kMaxKeyFileBytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

KeyFileText readKeyFile(const std::string& path) {
  KeyFileText r;
  const bool standardInput = path == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.error = path + ": " + std::strerror(errno);
    return r;
  }
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    err = EISDIR;
  else
    err = readBounded(fd, r.text);
  // Standard input belongs to the process and stays open.
  if (!standardInput) ::close(fd);
  if (err)
    r.error = path + ": " + std::strerror(err);
  else if (r.text.size() > kMaxKeyFileBytes)
    r.error = path + " holds more than " + std::to_string(kMaxKeyFileBytes >> 20) +
              " MiB: no key script is that long";
  // Drops what was read before a failure, so that half a script can't be run.
  if (!r.error.empty()) r.text.clear();
  return r;
}

}  // namespace qx::platform

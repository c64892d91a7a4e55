#include "html/physical_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"

namespace qx::html {

std::vector<std::string_view> splitPhysicalLines(std::string_view bytes) {
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < bytes.size()) {
    size_t stop = from;
    while (stop < bytes.size() && bytes[stop] != '\n' && bytes[stop] != '\r') ++stop;
    lines.push_back(bytes.substr(from, stop - from));
    from = stop;
    if (from == bytes.size()) break;
    const bool crLf = bytes[from] == '\r' && from + 1 < bytes.size() && bytes[from + 1] == '\n';
    from += crLf ? 2 : 1;
  }
  return lines;
}

std::string readWholeFile(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw platform::DosError(platform::dosErrorFromErrno(errno));
  std::string data;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw platform::DosError(platform::dosErrorFromErrno(err));
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace qx::html

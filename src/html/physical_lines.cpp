/*
 * Reads a file into memory and cuts its text into lines without copying them. The returned views
 * point into the caller's bytes, which must outlive them. The parallel splitter cuts the text
 * after line feeds, runs the plain splitter on each piece and joins the results in order, so both
 * give the same lines.
 */
#include "html/physical_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "html/parallel.h"
#include "platform/dos/dos_error.h"

namespace qx::html {

std::vector<std::string_view> splitPhysicalLines(std::string_view bytes) {
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  std::vector<std::string_view> lines;
  // The next LF and CR at or after `from`, each looked for again only once passed.
  const auto next = [&](char c, size_t at) {
    const void* hit = at < bytes.size() ? std::memchr(bytes.data() + at, c, bytes.size() - at) : nullptr;
    // A miss gives the text's size, which is never below the current position, so that character
    // is not searched for again and the scan stays linear.
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - bytes.data()) : bytes.size();
  };
  size_t from = 0, lf = 0, cr = 0;
  bool looked = false;
  while (from < bytes.size()) {
    // For "a", CR, LF, "b" the first round finds LF at 2 and CR at 1, stores "a" and moves to 3;
    // both are then behind and are looked up anew.
    if (!looked || lf < from) lf = next('\n', from);
    if (!looked || cr < from) cr = next('\r', from);
    looked = true;
    const size_t stop = std::min(lf, cr);
    lines.push_back(bytes.substr(from, stop - from));
    from = stop;
    // The last line had no end. A text that does end in a line end leaves through the loop
    // condition instead, without an extra empty line.
    if (from == bytes.size()) break;
    const bool crLf = bytes[from] == '\r' && from + 1 < bytes.size() && bytes[from + 1] == '\n';
    from += crLf ? 2 : 1;
  }
  return lines;
}

std::vector<std::string_view> splitPhysicalLines(std::string_view bytes, unsigned workers,
                                                 std::size_t pieceBytes) {
  // The cut must come before the split, since a piece would otherwise end only itself at code 26
  // and later pieces would still add lines.
  const size_t eof = bytes.find('\x1a');
  if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  if (workers < 2 || pieceBytes == 0 || bytes.size() <= pieceBytes) return splitPhysicalLines(bytes);
  std::vector<std::string_view> pieces;
  for (size_t from = 0; from < bytes.size();) {
    // The search starts at the piece's last byte, so a LF there already ends it. Cutting after LF
    // keeps CR LF together; a text with lone CRs only becomes one piece.
    const size_t lf = bytes.find('\n', std::min(bytes.size(), from + pieceBytes) - 1);
    const size_t to = lf == std::string_view::npos ? bytes.size() : lf + 1;
    pieces.push_back(bytes.substr(from, to - from));
    from = to;
  }
  std::vector<std::vector<std::string_view>> parts(pieces.size());
  // Each call writes its own element of parts, so no lock is needed.
  forEachParallel(pieces.size(), workers, [&](std::size_t i) { parts[i] = splitPhysicalLines(pieces[i]); });
  std::size_t count = 0;
  for (const auto& p : parts) count += p.size();
  std::vector<std::string_view> lines;
  lines.reserve(count);
  for (const auto& p : parts) lines.insert(lines.end(), p.begin(), p.end());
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
      // Saved first, because close may change errno.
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

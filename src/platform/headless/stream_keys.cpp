/*
 * Reads bytes from a descriptor and decodes them into script steps. A regular file is drained in
 * one fill, while other inputs get at most one read per fill. Once the end is seen, later fills
 * return end without reading.
 */
#include "platform/headless/stream_keys.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qx::platform::headless {

namespace {
constexpr auto kLookEvery = std::chrono::milliseconds(10);  // polls come once per source line
}

StreamKeyFeed::StreamKeyFeed(int fd) : fd_(fd) {
  struct stat st {};
  regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

KeyFeed::Result StreamKeyFeed::readSome(std::deque<ScriptStep>& steps) {
  char buffer[4096];
  ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    std::size_t before = steps.size();
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), steps);
    // Bytes that complete no step yet count as none, so a blocking caller comes back for more.
    return steps.size() > before ? Result::more : Result::none;
  }
  if (n < 0 && errno == EINTR) return Result::none;  // Control-C: the keyboard looks
  ended_ = true;
  decoder_.finish(steps);
  return Result::end;
}

KeyFeed::Result StreamKeyFeed::fill(std::deque<ScriptStep>& steps, bool block) {
  if (ended_) return Result::end;
  if (regular_) {
    while (readSome(steps) != Result::end) {
    }
    return Result::end;
  }
  if (!block) {
    auto now = std::chrono::steady_clock::now();
    if (now - lastLook_ < kLookEvery) return Result::none;
    lastLook_ = now;
    pollfd p{fd_, POLLIN, 0};
    // A closed pipe also makes poll return above 0; the read below then finds the end.
    if (::poll(&p, 1, 0) <= 0) return Result::none;
  }
  return readSome(steps);
}

}  // namespace qx::platform::headless

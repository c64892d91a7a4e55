#include "platform/devices/background_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace qx::platform {
namespace {

// The blocked-signal mask of every thread of this process but the calling one, by thread id.
std::map<std::string, unsigned long long> otherThreadMasks() {
  std::map<std::string, unsigned long long> masks;
  const std::string self = std::to_string(::gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string id = task.path().filename();
    if (id == self) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) masks[id] = std::stoull(line.substr(7), nullptr, 16);
  }
  return masks;
}

TEST(BackgroundWriter, WritesInOrderWithEverySignalLeftToTheMainThread) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    BackgroundWriter writer;
    const auto before = otherThreadMasks();
    size_t written = 0;
    for (std::string_view piece : {"one ", "two"}) {
      ASSERT_TRUE(writer.start(fds[1], piece));
      EXPECT_EQ(writer.wait(written), 0);
      EXPECT_EQ(written, piece.size());
    }
    // Every thread that came since blocks them all (a sanitizer may have started one too).
    int started = 0;
    for (const auto& [id, mask] : otherThreadMasks()) {
      if (before.count(id) != 0) continue;
      ++started;
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGPIPE})
        EXPECT_TRUE(mask & (1ull << (sig - 1))) << "signal " << sig;
    }
    EXPECT_GE(started, 1);
  }
  char got[8] = {};
  EXPECT_EQ(::read(fds[0], got, sizeof got), 7);
  EXPECT_EQ(std::string(got), "one two");
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(BackgroundWriter, AFailureTellsItsErrnoAndHowFarItGot) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // SIGPIPE is left at its default: blocked in the writer, it must not end the process.
  BackgroundWriter writer;
  size_t written = 99;
  ASSERT_TRUE(writer.start(fds[1], "lost"));
  EXPECT_EQ(writer.wait(written), EPIPE);
  EXPECT_EQ(written, 0u);
  ::close(fds[1]);
}

}  // namespace
}  // namespace qx::platform

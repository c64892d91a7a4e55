/*
 * Runs ReplacingFile in a scratch directory and checks that the target keeps its old bytes until
 * close() succeeds. Counting directory entries shows whether a temporary is present without
 * knowing its name. The cases are a normal close, destruction without one, and an injected write
 * fault.
 */
#include "platform/dos/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/dos/testing_dos.h"

namespace qx::platform {
namespace {

using testing::errorOf;
using testing::TempDir;

size_t entriesIn(const std::string& dir) {
  // The iterator skips only "." and "..", so the temporary counts despite its leading dot.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                           std::filesystem::directory_iterator()));
}

TEST(ReplacingFile, TheOldFileStaysUntilTheNewOneIsClosedWhole) {
  TempDir tmp;
  const std::string path = tmp.file("setup", "old\r\n");
  ::chmod(path.c_str(), 0640);
  {
    ReplacingFile out(path, {});
    out.write("new\r\n");
    EXPECT_EQ(tmp.read("setup"), "old\r\n");
    EXPECT_EQ(entriesIn(tmp.path()), 2u);  // the temporary beside it
    out.close();
  }
  EXPECT_EQ(tmp.read("setup"), "new\r\n");
  EXPECT_EQ(entriesIn(tmp.path()), 1u);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the old file's permissions carry over
}

TEST(ReplacingFile, AFailedOrUnfinishedWriteLeavesTheOldFile) {
  TempDir tmp;
  const std::string path = tmp.file("setup", "old\r\n");
  {
    ReplacingFile out(path, {});
    // Leaving the scope with done_ still false makes the destructor abandon the temporary.
    out.write("half");
  }  // never closed
  EXPECT_EQ(tmp.read("setup"), "old\r\n");
  EXPECT_EQ(entriesIn(tmp.path()), 1u);

  // Error 61 hits the second write, once: "new" is accepted, "er" fails, and the accepted bytes
  // are dropped with the temporary.
  auto faults = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"write", "", 61, 2, 1}});
  ReplacingFile out(path, FaultProbe{faults, "write", "setup"});
  out.write("new");
  EXPECT_EQ(errorOf([&] { out.write("er"); }), 61);
  EXPECT_NO_THROW(out.close());  // nothing is left to close
  EXPECT_EQ(tmp.read("setup"), "old\r\n");
  EXPECT_EQ(entriesIn(tmp.path()), 1u);
}

}  // namespace
}  // namespace qx::platform

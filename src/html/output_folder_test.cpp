/*
 * Exercises checking, writing and replacing the output folder on a real file system under a
 * temporary directory. Pages go through writeOutputFolder with a sink, then the tests read the
 * files back and count directory entries. The counts matter as much as the contents, since they
 * show that no temporary folder stays behind after success, refusal or failure.
 */
#include "html/output_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "platform/dos/testing_dos.h"

namespace qx::html {
namespace {

using platform::testing::errorOf;
using platform::testing::TempDir;

// Counts names that begin with a dot too, so the marker and a forgotten temporary folder would
// both show up.
std::size_t entriesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                std::filesystem::directory_iterator()));
}

void writePages(const std::string& dir, const std::string& text) {
  writeOutputFolder(dir, [&](const PageSink& sink) { sink("index.html", text); });
}

TEST(OutputFolder, ANewFolderAppearsWholeAndAnEarlierOutputIsReplaced) {
  TempDir tmp;
  const std::string dir = tmp.at("pages");
  EXPECT_NO_THROW(checkOutputFolder(dir));
  writePages(dir, "first");
  EXPECT_EQ(tmp.read("pages/index.html"), "first");
  EXPECT_FALSE(tmp.read(std::string("pages/") + kMarkerName).empty());
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The exact mode can be expected because it is set with chmod, which the umask does not touch.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  tmp.file("pages/old.html", "gone with the old output");
  EXPECT_NO_THROW(checkOutputFolder(dir));
  writePages(dir + "/", "second");  // a trailing slash names the same folder
  EXPECT_EQ(tmp.read("pages/index.html"), "second");
  // The two entries are index.html and the marker; old.html went with the folder that held it.
  EXPECT_EQ(entriesIn(dir), 2u);
  EXPECT_EQ(entriesIn(tmp.path()), 1u);  // no temporary left beside it
}

TEST(OutputFolder, WhatNoEarlierRunWroteIsRefusedAndKept) {
  TempDir tmp;
  tmp.file("mine/notes.txt", "keep me");
  tmp.file("afile", "keep me too");
  for (const char* name : {"mine", "afile"}) {
    EXPECT_EQ(errorOf([&] { checkOutputFolder(tmp.at(name)); }), 58) << name;
    // Here the refusal comes only after the page has been written to the temporary folder, so the
    // count of two below also proves its removal.
    EXPECT_EQ(errorOf([&] { writePages(tmp.at(name), "x"); }), 58) << name;
  }
  EXPECT_EQ(tmp.read("mine/notes.txt"), "keep me");
  EXPECT_EQ(entriesIn(tmp.at("mine")), 1u);
  EXPECT_EQ(tmp.read("afile"), "keep me too");
  EXPECT_EQ(entriesIn(tmp.path()), 2u);
  // A parent folder that is not there is the error of its lookup; nothing is made.
  EXPECT_EQ(errorOf([&] { checkOutputFolder(tmp.at("none/pages")); }),
            platform::dosErrorFromErrno(ENOENT));
}

TEST(OutputFolder, AFailureOnTheWayLeavesTheEarlierOutput) {
  TempDir tmp;
  const std::string dir = tmp.at("pages");
  writePages(dir, "first");
  EXPECT_THROW(writeOutputFolder(dir,
                                 [&](const PageSink& sink) {
                                   sink("index.html", "half");
                                   // The exception passes through unchanged, after the
                                   // half-written folder is removed.
                                   throw std::runtime_error("stopped");
                                 }),
               std::runtime_error);
  EXPECT_EQ(tmp.read("pages/index.html"), "first");
  EXPECT_EQ(entriesIn(tmp.path()), 1u);
}

}  // namespace
}  // namespace qx::html

/*
 * Runs the input and output classes on real files in a temporary directory and checks the lines or
 * bytes that come through. Fault tables make chosen calls fail so that a retry can be followed,
 * and /dev/full supplies a failure from the system itself.
 */
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/dos_error.h"
#include "platform/testing_dos.h"

namespace qx::platform {
namespace {

using testing::TempDir;

std::unique_ptr<HostInputFile> openIn(const std::string& path, FaultProbe probe = {}) {
  int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  return std::make_unique<HostInputFile>(fd, std::move(probe));
}

// Also checks that atEnd and readLine agree: before the end each call must give a line, and after
// it none.
std::vector<std::string> readAll(InputFile& in) {
  std::vector<std::string> lines;
  std::string line;
  while (!in.atEnd()) {
    EXPECT_TRUE(in.readLine(line));
    lines.push_back(line);
  }
  EXPECT_FALSE(in.readLine(line));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(HostInputFile, LineEndsAndTheEndOfFile) {
  // Line ends with no text between them give empty lines: "\r\n\n\r" is CR LF, LF and CR, so
  // three.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\rC\r\nD", {"A", "B", "C", "D"}},  // LF, lone CR, CR LF, no line end
      {"A\r\n", {"A"}},                        // nothing after the last line end: no line
      {"\r\n\n\r", {"", "", ""}},
      {"A\n\rB", {"A", "", "B"}},  // LF CR is two line ends
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\x1a"
       "B\r\nC",
       {"A"}},  // code 26 ends the file
      {"A\r\n\x1a\r\nB", {"A"}},
      {"\x1a", {}},
      {"A\tB\x01\xe9\r\n", {"A\tB\x01\xe9"}},  // other bytes are text
  };
  TempDir tmp;
  for (const auto& c : cases) {
    auto in = openIn(tmp.file("f", c.bytes));
    EXPECT_EQ(readAll(*in), c.lines) << ::testing::PrintToString(c.bytes);
  }
}

TEST(HostInputFile, LineEndsAcrossBufferBoundaries) {
  TempDir tmp;
  // These 65535 bytes and the CR fill the first buffer of 65536. The second holds LF, B, CR, LF
  // and 65532 of the c's, so the last line has to be joined from two buffers.
  std::string a(kBufferSize - 1, 'a');
  // The CR is the buffer's last byte and its LF the next buffer's first.
  auto in = openIn(tmp.file("f", a + "\r\nB\r\n" + std::string(kBufferSize, 'c') + "\x1a" + "D"));
  Lines lines = readAll(*in);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], a);
  EXPECT_EQ(lines[1], "B");
  EXPECT_EQ(lines[2], std::string(kBufferSize, 'c'));
}

TEST(HostInputFile, HugeLinesAndManyLinesAreLinear) {
  TempDir tmp;
  std::string big(10 * 1024 * 1024, 'x');
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "y\n";
  // The time includes writing both files. The big line spans 160 buffers; the short lines would be
  // slow if each one searched the whole rest of the buffer for every stop code.
  auto t0 = std::chrono::steady_clock::now();
  {
    auto in = openIn(tmp.file("big", big));
    std::string line;
    ASSERT_TRUE(in->readLine(line));
    EXPECT_EQ(line.size(), big.size());
    EXPECT_TRUE(in->atEnd());
  }
  {
    auto in = openIn(tmp.file("many", many));
    std::string line;
    long n = 0;
    while (in->readLine(line)) ++n;
    EXPECT_EQ(n, 1000000);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST(HostInputFile, AFailedReadCanBeRetried) {
  TempDir tmp;
  // The fault hits the second readLine before it takes any data, so the third call still finds
  // "two".
  auto table = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"read", "", 57, 2, 1}});
  auto in = openIn(tmp.file("f", "one\r\ntwo\r\n"), FaultProbe{table, "read", "W:\\F"});
  std::string line;
  ASSERT_TRUE(in->readLine(line));
  EXPECT_EQ(line, "one");
  try {
    in->readLine(line);
    FAIL() << "no fault";
  } catch (const DosError& e) {
    EXPECT_EQ(e.number, 57);
  }
  ASSERT_TRUE(in->readLine(line));
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(in->atEnd());
}

TEST(HostOutputFile, AFailedWriteNeitherLosesNorDoubles) {
  TempDir tmp;
  // The write of "2" fails twice and then passes. The probe is checked before the sink takes
  // bytes, so the line lands in the file once.
  auto table = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"write", "", 61, 2, 2}});
  int fd = ::open(tmp.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  HostOutputFile out(fd, FaultProbe{table, "write", "W:\\OUT"});
  int failures = 0;
  for (std::string line : {"1\r\n", "2\r\n", "3\r\n"}) {
    for (;;) {
      try {
        out.write(line);
        break;
      } catch (const DosError& e) {
        EXPECT_EQ(e.number, 61);
        ++failures;
      }
    }
  }
  out.close();
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(tmp.read("out"), "1\r\n2\r\n3\r\n");
}

TEST(HostOutputFile, DiskFullShowsWhenTheBufferGoesOut) {
  // /dev/full takes nothing: ENOSPC on every write.
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  HostOutputFile out(fd, {});
  out.write("held");  // buffered, so no failure yet
  std::string big(kBufferSize, 'b');
  for (int attempt = 0; attempt < 2; ++attempt) {  // a retry fails the same way
    try {
      // 4 + 65536 bytes are more than the buffer size, so "held" is flushed first and fails; big
      // is not taken, and "held" stays for the next attempt.
      out.write(big);
      FAIL() << "no failure";
    } catch (const DosError& e) {
      EXPECT_EQ(e.number, 61);
    }
  }
  // Here the flush inside close fails; the descriptor stays open until the destructor closes it.
  EXPECT_THROW(out.close(), DosError);
}

TEST(HostOutputFile, FlushedWhenDestroyed) {
  TempDir tmp;
  {
    HostOutputFile out(::open(tmp.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), {});
    out.write("kept");
  }
  EXPECT_EQ(tmp.read("out"), "kept");
}

}  // namespace
}  // namespace qx::platform

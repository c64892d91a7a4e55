#include "platform/dos/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_error.h"
#include "platform/dos/testing_dos.h"

namespace qx::platform {
namespace {

using testing::TempDir;

std::unique_ptr<HostInputFile> openIn(const std::string& path, FaultProbe probe = {}) {
  int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  return std::make_unique<HostInputFile>(fd, std::move(probe));
}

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

std::vector<std::string> readAllViews(InputFile& in) {
  std::vector<std::string> lines;
  std::string_view line;
  while (in.readLineView(line)) lines.emplace_back(line);
  EXPECT_FALSE(in.readLineView(line));
  EXPECT_TRUE(in.atEnd());
  return lines;
}

using Lines = std::vector<std::string>;

// Both reads, the copying one and the view, on the same file.
void expectLines(TempDir& tmp, const std::string& bytes, const Lines& lines) {
  const std::string path = tmp.file("f", bytes);
  EXPECT_EQ(readAll(*openIn(path)), lines) << ::testing::PrintToString(bytes);
  EXPECT_EQ(readAllViews(*openIn(path)), lines) << ::testing::PrintToString(bytes);
}

TEST(FindLineStop, SweepAgreesWithTheByteLoop) {
  // A stop at every offset of a 16-byte block and past it, after text, tabs and other control
  // codes (which the sweep takes for candidates), and bytes from 0x80 up.
  const std::string fillers[] = {"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ",
                                 "\t\x01\x19\x1b\t\t\x00\x0b\x0c\x0e\x1f \t\x02",
                                 "\x80\x8d\x8a\x9a\xff\xe9\x0a\xc4"};
  for (const std::string& filler : fillers) {
    for (char stop : {'\n', '\r', '\x1a'}) {
      for (size_t at = 0; at < 40; ++at) {
        std::string data;
        while (data.size() < at) data += filler;
        data.resize(at);
        if (filler.find_first_of("\n\r\x1a") != std::string::npos)
          for (char& c : data)
            if (c == '\n' || c == '\r' || c == '\x1a') c = 'x';
        data += stop;
        data += std::string(kLineStopSlack, '\n');
        for (size_t from : {size_t{0}, at / 2, at}) {
          EXPECT_EQ(findLineStopPlain(data.data(), from), at);
          EXPECT_EQ(findLineStop(data.data(), from), at)
              << ::testing::PrintToString(data) << " from " << from;
        }
      }
    }
  }
}

TEST(HostInputFile, LineEndsAndTheEndOfFile) {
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
  for (const auto& c : cases) expectLines(tmp, c.bytes, c.lines);
}

TEST(HostInputFile, LineEndsAcrossBufferBoundaries) {
  TempDir tmp;
  const std::string a(kBufferSize - 1, 'a'), c(kBufferSize, 'c');
  const std::string shortLines = [] {
    std::string s;
    while (s.size() < kBufferSize - 8) s += "xy\r\n";
    return s;  // ends 8 or fewer bytes before the end of the first buffer
  }();
  Lines shortOnes(shortLines.size() / 4, "xy");
  auto with = [](Lines lines, std::initializer_list<std::string> more) {
    lines.insert(lines.end(), more);
    return lines;
  };
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      // The CR is the buffer's last byte and its LF the next buffer's first.
      {a + "\r\nB\r\n" + c + "\x1a" + "D", {a, "B", c}},
      {a + "\rB", {a, "B"}},  // a lone CR at the end of the buffer
      {a + "\r\r\nB", {a, "", "B"}},
      {std::string(kBufferSize, 'a') + "\x1a", {std::string(kBufferSize, 'a')}},
      {a + "\n\x1a" + "B", {a}},  // code 26 first in the next buffer
      {a + "\n", {a}},
      // A line begun in one buffer and ended in the next, after lines that lay whole in it.
      {shortLines + "0123456789abcdef\r\nz", with(shortOnes, {"0123456789abcdef", "z"})},
      {shortLines + "0123456789abcdef", with(shortOnes, {"0123456789abcdef"})},
  };
  for (const auto& k : cases) {
    const std::string path = tmp.file("f", k.bytes);
    EXPECT_EQ(readAll(*openIn(path)), k.lines);
    EXPECT_EQ(readAllViews(*openIn(path)), k.lines);
  }
}

// Their speed is timed by BM_ReadLines in bench/.
TEST(HostInputFile, HugeLinesAndManyLinesAreReadWhole) {
  TempDir tmp;
  std::string big(10 * 1024 * 1024, 'x');
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "y\n";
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
}

TEST(HostInputFile, AFailedReadCanBeRetried) {
  TempDir tmp;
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

TEST(HostInputFile, AFailedViewCanBeRetriedAndTheEndIsNoRead) {
  TempDir tmp;
  // The second and the third read fail; reaching the end counts as none.
  auto table = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"read", "", 57, 2, 2}});
  auto in = openIn(tmp.file("f", "one\r\ntwo"), FaultProbe{table, "read", "W:\\F"});
  std::string_view line;
  ASSERT_TRUE(in->readLineView(line));
  EXPECT_EQ(line, "one");
  for (int i = 0; i < 2; ++i) EXPECT_THROW(in->readLineView(line), DosError);
  ASSERT_TRUE(in->readLineView(line));
  EXPECT_EQ(line, "two");
  EXPECT_FALSE(in->readLineView(line));
  // The third read fails: the ends met by the view do not count, those met by readLine do.
  auto again = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"read", "", 57, 3, 1}});
  auto other = openIn(tmp.file("g", "one\r\n"), FaultProbe{again, "read", "W:\\G"});
  ASSERT_TRUE(other->readLineView(line));
  EXPECT_FALSE(other->readLineView(line));
  EXPECT_FALSE(other->readLineView(line));
  std::string copy;
  EXPECT_FALSE(other->readLine(copy));            // the second read
  EXPECT_THROW(other->readLine(copy), DosError);  // the third
}

TEST(HostOutputFile, AFailedWriteNeitherLosesNorDoubles) {
  TempDir tmp;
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
      out.write(big);
      FAIL() << "no failure";
    } catch (const DosError& e) {
      EXPECT_EQ(e.number, 61);
    }
  }
  EXPECT_THROW(out.close(), DosError);
}

TEST(HostOutputFile, WritesAndLinesKeepTheirOrderAcrossFlushes) {
  // Pieces around both buffer sizes: just filling one, passing it by one, larger than it.
  struct Piece {
    std::string text;
    bool line;
  };
  std::vector<std::vector<Piece>> runs = {
      {{"a", true}, {"", true}, {"b", false}},
      // Lines of every length around the short ones copied in two moves.
      [] {
        std::vector<Piece> lines;
        for (size_t n = 0; n <= 20; ++n)
          lines.push_back({std::string("abcdefghijklmnopqrst", n), true});
        return lines;
      }(),
      // Many buffers of numbered lines: a swapped or lost one shows.
      [] {
        std::vector<Piece> lines;
        for (int n = 0; lines.size() < 300'000; ++n)
          lines.push_back({std::to_string(n) + std::string(n % 37, '.'), n % 3 != 0});
        return lines;
      }(),
  };
  for (size_t size : {kBufferSize, kBackgroundBufferSize}) {
    const std::string near(size - 2, 'n'), over(size + 1, 'o'), huge(3 * size, 'h');
    runs.push_back({{near, true}, {"x", true}, {near, false}, {"yz", false}, {"w", true}});
    runs.push_back({{"s", false}, {over, false}, {over, true}, {"t", true}});
    runs.push_back({{huge, true}, {"after", false}, {huge, false}});
  }
  TempDir tmp;
  for (const auto& run : runs) {
    std::string expected;
    for (const Piece& p : run) expected += p.text + (p.line ? "\r\n" : "");
    // A regular file is written in the background; the sink alone writes as it goes.
    {
      HostOutputFile out(::open(tmp.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), {});
      for (const Piece& p : run) p.line ? out.writeLine(p.text) : out.write(p.text);
      out.close();
    }
    EXPECT_EQ(tmp.read("out"), expected);
    {
      const int fd = ::open(tmp.at("out").c_str(), O_WRONLY | O_TRUNC);
      BufferedSink sink;
      for (const Piece& p : run)
        EXPECT_EQ(p.line ? sink.appendLine(p.text, fd) : sink.append(p.text, fd), 0);
      EXPECT_EQ(sink.flush(fd), 0);
      ::close(fd);
    }
    EXPECT_EQ(tmp.read("out"), expected);
  }
}

TEST(HostOutputFile, AFailedLineNeitherLosesNorDoubles) {
  TempDir tmp;
  auto table = std::make_shared<FaultTable>(std::vector<FaultSpec>{{"write", "", 61, 2, 1}});
  int fd = ::open(tmp.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  HostOutputFile out(fd, FaultProbe{table, "write", "W:\\OUT"});
  out.writeLine("1");
  EXPECT_THROW(out.writeLine("2"), DosError);
  out.writeLine("2");
  out.close();
  EXPECT_EQ(tmp.read("out"), "1\r\n2\r\n");
  EXPECT_THROW(out.writeLine("3"), DosError);  // after close
}

TEST(HostOutputFile, FlushedWhenDestroyed) {
  TempDir tmp;
  for (const std::string& bytes :
       {std::string("kept"), std::string(3 * kBackgroundBufferSize + 5, 'k') + "tail"}) {
    {
      HostOutputFile out(::open(tmp.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), {});
      out.write(bytes);  // a buffer or more with the writer, the tail held
    }
    EXPECT_EQ(tmp.read("out"), bytes);
  }
}

// A pipe that takes one page at a time and then refuses (EAGAIN) until the test reads it:
// every background write fails part way, and so do the retries.
struct NarrowPipe {
  int read = -1, write = -1;
  std::string got;
  NarrowPipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0);
    read = fds[0];
    write = fds[1];
    ::fcntl(write, F_SETPIPE_SZ, 4096);
  }
  ~NarrowPipe() {
    ::close(read);
    ::close(write);
  }
  void drain() {
    char buf[65536];
    for (ssize_t n; (n = ::read(read, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<size_t>(n));
  }
};

TEST(BufferedSink, ABackgroundFailureShowsLaterAndItsRestGoesFirst) {
  NarrowPipe pipe;
  BufferedSink sink;
  sink.writeInBackground();
  std::string expected;
  int failures = 0;
  auto retried = [&](auto call) {
    while (int err = call()) {
      EXPECT_EQ(err, EAGAIN);
      ++failures;
      pipe.drain();
    }
  };
  for (int n = 0; expected.size() < 3 * kBackgroundBufferSize; ++n) {
    const std::string line = "line " + std::to_string(n);
    retried([&] { return sink.appendLine(line, pipe.write); });
    expected += line + "\r\n";
  }
  retried([&] { return sink.flush(pipe.write); });
  pipe.drain();
  EXPECT_GT(failures, 0);
  EXPECT_EQ(pipe.got, expected);  // nothing lost, doubled or out of order
}

TEST(BufferedSink, DiskFullInTheBackgroundShowsAtTheNextBufferAndAgainOnRetry) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  BufferedSink sink;
  sink.writeInBackground();
  const std::string full(kBackgroundBufferSize, 'f');
  EXPECT_EQ(sink.append(full, fd), 0);
  EXPECT_EQ(sink.append("x", fd), 0);        // the full buffer goes to the writer: no failure yet
  EXPECT_EQ(sink.append(full, fd), ENOSPC);  // the writer's, at the next buffer
  EXPECT_EQ(sink.append(full, fd), ENOSPC);  // the retry's own
  EXPECT_EQ(sink.flush(fd), ENOSPC);
  EXPECT_EQ(sink.finish(fd), ENOSPC);
  ::close(fd);
}

}  // namespace
}  // namespace qx::platform

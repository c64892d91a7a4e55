#include "platform/devices/devices.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/dos/dos_error.h"
#include "platform/dos/testing_dos.h"

namespace qx::platform {
namespace {

using testing::RecordingConsole;
using testing::TempDir;

TEST(DeviceNamed, KnowsTheDosDevicesInAnyCaseWithOrWithoutColon) {
  struct Case {
    const char* text;
    DeviceKind kind;
    int lpt;
    const char* name;
  } cases[] = {
      {"LPT1:", DeviceKind::printer, 1, "LPT1:"}, {"lpt2", DeviceKind::printer, 2, "LPT2:"},
      {"Lpt3:", DeviceKind::printer, 3, "LPT3:"}, {"prn", DeviceKind::printer, 1, "LPT1:"},
      {"PRN:", DeviceKind::printer, 1, "LPT1:"},  {"con", DeviceKind::console, 0, "CON:"},
      {"CONS:", DeviceKind::console, 0, "CONS:"}, {"scrn:", DeviceKind::console, 0, "SCRN:"},
      {"NUL", DeviceKind::null, 0, "NUL:"},       {"lpt1:  ", DeviceKind::printer, 1, "LPT1:"},
  };
  for (const auto& c : cases) {
    auto d = deviceNamed(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_EQ(d->kind, c.kind) << c.text;
    EXPECT_EQ(d->lpt, c.lpt) << c.text;
    EXPECT_EQ(d->name, c.name) << c.text;
  }
  for (const char* file : {"LPT4", "LPT1.PRN", "C:\\LPT1", "CONSOLE", "NULL:", "LPT1::", ""})
    EXPECT_FALSE(deviceNamed(file)) << file;
}

TEST(PrinterTargetFor, DefaultsAndTheThreeKinds) {
  HostOptions o;
  o.startDirectory = "/start";
  o.printers = {{"lpt2", "|cat >x"}, {"lpt3", "lp:Office Laser"}, {"prn", "out/p.txt"}};
  auto t1 = printerTargetFor(o, 1), t2 = printerTargetFor(o, 2), t3 = printerTargetFor(o, 3);
  EXPECT_EQ(t1.kind, PrinterTarget::file);
  EXPECT_EQ(t1.text, "/start/out/p.txt");  // prn is lpt1
  EXPECT_EQ(t2.kind, PrinterTarget::command);
  EXPECT_EQ(t2.text, "cat >x");
  EXPECT_EQ(t3.kind, PrinterTarget::spooler);
  EXPECT_EQ(t3.text, "Office Laser");
  o.printers.clear();
  EXPECT_EQ(printerTargetFor(o, 3).text, "/start/lpt3.prn");
}

using testing::errorOf;

TEST(PrinterStream, OneStreamPerProcessStartedAfreshOnce) {
  TempDir tmp;
  tmp.file("lpt1.prn", "left over from an earlier run\r\n");
  auto stream = std::make_shared<PrinterStream>(
      "LPT1:", PrinterTarget{PrinterTarget::file, tmp.at("lpt1.prn")}, false);
  stream->start();
  PrinterOutput first(stream, {});
  first.write("one\r\n");
  first.close();
  stream->start();  // a later open continues
  PrinterOutput second(stream, {});
  second.write("two\r\n");
  second.close();
  EXPECT_EQ(tmp.read("lpt1.prn"), "one\r\ntwo\r\n");
}

// The old content of a file target is emptied on the writer's thread while the program
// goes on; whatever is written meanwhile (a flush on close included, and more than the
// buffer takes while it waits) ends up alone in the file, in order.
TEST(PrinterStream, OldContentIsGoneWhateverIsWrittenMeanwhile) {
  struct Case {
    size_t oldSize, written;
  };
  for (Case c :
       {Case{24 << 20, 0}, Case{24 << 20, 5}, Case{24 << 20, 20 << 20}, Case{100, 3 << 20}}) {
    SCOPED_TRACE(::testing::Message() << c.oldSize << " old bytes, " << c.written << " written");
    TempDir tmp;
    tmp.file("lpt1.prn", std::string(c.oldSize, 'x'));
    std::string expected;
    {
      auto stream = std::make_shared<PrinterStream>(
          "LPT1:", PrinterTarget{PrinterTarget::file, tmp.at("lpt1.prn")}, false);
      stream->start();
      auto out = std::make_unique<PrinterOutput>(stream, FaultProbe{});
      for (size_t i = 0; expected.size() < c.written; ++i) {
        std::string piece = std::to_string(i) + "\r\n";
        piece.resize(std::min(piece.size(), c.written - expected.size()));
        out->write(piece);
        expected += piece;
        if (i == 0) {  // a close, then another open of the stream
          out->close();
          out = std::make_unique<PrinterOutput>(stream, FaultProbe{});
        }
      }
      out->close();
    }
    const std::string now = tmp.read("lpt1.prn");
    EXPECT_EQ(now.size(), expected.size());
    EXPECT_TRUE(now == expected);
  }
}

TEST(PrinterStream, Utf8KeepsLineEndsAndFormFeeds) {
  TempDir tmp;
  auto stream = std::make_shared<PrinterStream>(
      "LPT1:", PrinterTarget{PrinterTarget::file, tmp.at("p")}, true);
  stream->start();
  stream->write("\xC4\xC4 A\x0C\r\n");
  stream->flush();
  EXPECT_EQ(tmp.read("p"), "\u2500\u2500 A\x0C\r\n");
}

TEST(PrinterStream, CommandTargetsGetTheStreamInOrder) {
  TempDir tmp;
  {
    auto stream = std::make_shared<PrinterStream>(
        "LPT2:", PrinterTarget{PrinterTarget::command, "cat > '" + tmp.at("out") + "'"}, false);
    stream->start();
    PrinterOutput a(stream, {});
    a.write("first ");
    a.close();
    stream->start();
    PrinterOutput b(stream, {});
    b.write("second");
  }  // the stream ends: the command sees the end of its input and is waited for
  EXPECT_EQ(tmp.read("out"), "first second");
}

// Writes to a command's stream until the command has gone and a write or its flush fails
// (the command ends on its own, at a moment of its own): the error number, or 0 when nothing
// failed within ten seconds.
int failureOnceGone(PrinterStream& stream, DosError* error) {
  for (int i = 0; i < 2000; ++i) {
    try {
      stream.write("x");
      stream.flush();
    } catch (const DosError& e) {
      *error = e;
      return e.number;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

TEST(PrinterStream, CommandFailuresAreDeviceErrors) {
  DosError e(0);
  // The shell cannot find the command: unavailable.
  PrinterStream missing("LPT1:", {PrinterTarget::command, "qx-no-such-command-here 2>/dev/null"},
                        false);
  missing.start();
  EXPECT_EQ(failureOnceGone(missing, &e), 68);
  EXPECT_EQ(e.device, "LPT1:");

  // The command ends without reading: a device fault, and again on a retry.
  PrinterStream quits("LPT1:", {PrinterTarget::command, "exit 3"}, false);
  quits.start();
  EXPECT_EQ(failureOnceGone(quits, &e), 25);
  EXPECT_EQ(e.deviceStatus, printerStatusFor(25));
  EXPECT_EQ(errorOf([&] { quits.write("y"); }), 25);

  // A file target in a missing directory: unavailable.
  PrinterStream nowhere("LPT3:", {PrinterTarget::file, "/nonexistent-dir/lpt3.prn"}, false);
  EXPECT_EQ(errorOf([&] { nowhere.start(); }, &e), 68);
  EXPECT_EQ(e.device, "LPT3:");
}

TEST(PrinterStream, SpoolerThatCannotStartIsUnavailable) {
  std::string path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  PrinterStream lp("LPT1:", {PrinterTarget::spooler, "queue"}, false);
  int error = errorOf([&] { lp.start(); });
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(error, 68);
}

TEST(PrinterOutput, InjectedFaultsCarryTheDeviceAndWriteNothing) {
  TempDir tmp;
  auto stream = std::make_shared<PrinterStream>(
      "LPT1:", PrinterTarget{PrinterTarget::file, tmp.at("p")}, false);
  stream->start();
  auto table =
      std::make_shared<FaultTable>(std::vector<FaultSpec>{{"printer-write", "", 27, 2, 1}});
  PrinterOutput out(stream, FaultProbe{table, "printer-write", "LPT1:"});
  out.write("a");
  DosError e(0);
  EXPECT_EQ(errorOf([&] { out.write("b"); }, &e), 27);
  EXPECT_EQ(e.device, "LPT1:");
  EXPECT_EQ(e.deviceStatus, 0x29);
  out.write("b");
  out.close();
  EXPECT_EQ(tmp.read("p"), "ab");
}

TEST(ConsoleOutput, LineEndsBecomeNewlines) {
  std::string seen;
  RecordingConsole console(seen);
  ConsoleOutput out(console);
  out.write("A\r\nB\rC\nD\r");
  out.write("\nE");  // the CR LF of one line end split over two writes
  EXPECT_EQ(seen, "A\nB\nC\nD\nE");
}

}  // namespace
}  // namespace qx::platform

/*
 * Runs HostDos against a temporary directory tree mapped to drive W:, with console output gathered
 * in a string, and checks results through the files left on the host and the error numbers thrown.
 * The fixture builds one HostDos at the first `dos()` call, and the tests share it across calls,
 * so locks, printer streams, fault counts and the current drive carry over within a test. Options
 * and faults must therefore be set before that first call, or be followed by `endProcess()`, which
 * drops the object so that the next call builds a new one.
 */
#include "platform/dos/host_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/dos/dos_error.h"
#include "platform/dos/testing_dos.h"
#include "platform/host_services.h"

namespace qx::platform {
namespace {

using testing::RecordingConsole;
using testing::TempDir;

using testing::errorOf;

class HostDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp.dir("start");
    tmp.file("w/Src/Prog.bas", "10 PRINT\r\n20 END\r\n");
    options.startDirectory = tmp.at("start");
    options.drives['W'] = tmp.at("w");
  }
  // Built on first use, so that a test can still fill in `options` after SetUp has run.
  HostDos& dos() {
    if (!dos_) dos_ = std::make_unique<HostDos>(options, std::make_unique<RecordingConsole>(con));
    return *dos_;
  }
  void endProcess() { dos_.reset(); }
  // The text must be a valid spec: the parse result is dereferenced without a test.
  void addFault(const char* text) { options.faults.push_back(*parseFaultSpec(text)); }
  // Ends each line with a bar, so blank lines and the line count show: two lines give "10 PRINT|20
  // END|", an empty file gives "".
  std::string readAll(const std::string& path) {
    auto in = dos().openInput(path);
    std::string all, line;
    while (in->readLine(line)) all += line + "|";
    return all;
  }

  // Members are destroyed in reverse order: `dos_` goes first, while the string it prints to and
  // the directory it may still write to exist.
  TempDir tmp;
  HostOptions options;
  std::string con;
  std::unique_ptr<HostDos> dos_;
};

TEST_F(HostDosTest, OpensFilesForReadingOrSaysWhyNot) {
  EXPECT_EQ(readAll("w:\\src\\prog.bas"), "10 PRINT|20 END|");
  EXPECT_EQ(readAll("NUL"), "");
  // A plain file standing where the last case needs a directory: W:\NEW\X fails with 76, just as a
  // missing directory does.
  tmp.file("w/New", "");
  struct Case {
    const char* path;
    int error;
  } cases[] = {
      {"W:\\NOPE.BAS", 53}, {"W:\\NOSUCH\\X.BAS", 76}, {"W:\\SRC", 75},
      {"W:\\SRC\\", 75},    {"Q:\\X.BAS", 71},         {"W:\\A\"B", 64},
      {"LPT1:", 75},        {"W:\\..\\X", 76},         {"W:\\NEW\\X", 76},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { dos().openInput(c.path); }), c.error) << c.path;
}

TEST_F(HostDosTest, CreatingReplacesWhatIsThereInAnyCase) {
  auto out = dos().openOutput("W:\\SRC\\PROG.BAS");  // replaces Prog.bas, no second file
  out->write("new\r\n");
  out->close();
  EXPECT_EQ(tmp.read("w/Src/Prog.bas"), "new\r\n");
  out = dos().openOutput("W:\\Src\\Work.$$4");
  out->write("x");
  out.reset();  // flushed when dropped, too
  EXPECT_EQ(tmp.read("w/Src/Work.$$4"), "x");
  EXPECT_EQ(errorOf([&] { dos().openOutput("W:\\SRC"); }), 75);
  EXPECT_EQ(errorOf([&] { dos().openOutput("W:\\NOSUCH\\A"); }), 76);
}

// A directory or a missing parent directory makes `exists` answer false, while an unmapped drive
// throws. `remove` does tell a directory (75) from a missing file (53).
TEST_F(HostDosTest, RemoveAndExists) {
  EXPECT_TRUE(dos().exists("W:\\SRC\\PROG.BAS"));
  EXPECT_FALSE(dos().exists("W:\\SRC"));
  EXPECT_FALSE(dos().exists("W:\\NOSUCH\\PROG.BAS"));
  EXPECT_TRUE(dos().exists("lpt1:"));
  EXPECT_EQ(errorOf([&] { dos().exists("Q:\\X"); }), 71);
  dos().remove("w:\\src\\PROG.BAS");
  EXPECT_FALSE(dos().exists("W:\\SRC\\PROG.BAS"));
  EXPECT_EQ(errorOf([&] { dos().remove("W:\\SRC\\PROG.BAS"); }), 53);
  EXPECT_EQ(errorOf([&] { dos().remove("W:\\SRC"); }), 75);
}

TEST_F(HostDosTest, DrivesAndCurrentDirectories) {
  EXPECT_EQ(dos().currentDrive(), 'C');
  std::string cDir = dos().currentDirectory();
  EXPECT_EQ(cDir.substr(0, 3), "C:\\");
  dos().changeDrive("w:\\");
  EXPECT_EQ(dos().currentDrive(), 'W');
  EXPECT_EQ(dos().currentDirectory(), "W:\\");
  // No drive or leading backslash: the name is resolved from W:\, the directory just made current.
  EXPECT_EQ(readAll("SRC\\PROG.BAS"), "10 PRINT|20 END|");
  EXPECT_EQ(errorOf([&] { dos().changeDrive("Q"); }), 5);
  EXPECT_EQ(errorOf([&] { dos().changeDrive(""); }), 5);
  EXPECT_EQ(errorOf([&] { dos().changeDrive("1"); }), 5);
  // Drive C: gets back the directory it had before the switch to W:.
  dos().changeDrive("c");
  EXPECT_EQ(dos().currentDirectory(), cDir);
}

// AB.BAS and ab.bas are two host files with one DOS name. Both must be listed, in a fixed order,
// and `hostName` is what tells them apart. The dot file is left out.
TEST_F(HostDosTest, SearchListsInDosNameOrder) {
  tmp.file("w/Src/b.bas", "12345");
  tmp.file("w/Src/A.BAS");
  tmp.file("w/Src/ab.bas");
  tmp.file("w/Src/AB.BAS");
  tmp.file("w/Src/.hidden.bas");
  tmp.file("w/Src/notes.txt");
  tmp.dir("w/Src/Sub.dir");
  // Shows an entry as its DOS name, then "/" for a directory, then "=" and the host name where the
  // two differ: Sub.dir becomes "SUB.DIR/=Sub.dir".
  auto names = [&](const std::string& pattern) {
    std::string out;
    for (const auto& e : dos().search(pattern))
      out += e.dosName + (e.isDirectory ? "/" : "") +
             (e.hostName != e.dosName ? "=" + e.hostName : "") + " ";
    return out;
  };
  EXPECT_EQ(names("W:\\SRC\\"),
            "./ ../ A.BAS AB.BAS AB.BAS=ab.bas B.BAS=b.bas NOTES.TXT=notes.txt PROG.BAS=Prog.bas "
            "SUB.DIR/=Sub.dir ");
  EXPECT_EQ(names("w:\\src\\*.bas"), "A.BAS AB.BAS AB.BAS=ab.bas B.BAS=b.bas PROG.BAS=Prog.bas ");
  EXPECT_EQ(names("W:\\"), "SRC/=Src ");  // no dot entries at a root
  EXPECT_EQ(names("W:"), "SRC/=Src ");
  // An empty directory still has its two dot entries, so this is a result and not error 53.
  EXPECT_EQ(names("W:\\SRC\\SUB.DIR\\"), "./ ../ ");
  auto entries = dos().search("W:\\SRC\\B.BAS");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_GT(entries[0].mtime, 0);

  EXPECT_EQ(errorOf([&] { dos().search("W:\\SRC\\*.XYZ"); }), 53);
  EXPECT_EQ(errorOf([&] { dos().search("W:\\NOPE\\*.*"); }), 76);
  EXPECT_EQ(errorOf([&] { dos().search("W:\\SRC\\PROG.BAS\\"); }), 76);
  EXPECT_EQ(errorOf([&] { dos().search("Q:\\"); }), 71);
  EXPECT_EQ(errorOf([&] { dos().search("7:\\"); }), 71);
}

TEST_F(HostDosTest, FreeSpaceAndProgramPath) {
  EXPECT_GT(dos().freeSpace("W:\\SRC\\"), 0u);
  EXPECT_EQ(errorOf([&] { dos().freeSpace("Q:\\"); }), 71);
  EXPECT_EQ(dos().programPath(), "");
  options.executablePath = tmp.file("w/bin/qxref");
  options.freeSpace = 4096;
  // The running HostDos was built without these two options; a new one has to be made to take them
  // up.
  endProcess();
  EXPECT_EQ(dos().programPath(), "W:\\bin\\qxref");
  EXPECT_EQ(dos().freeSpace("W:"), 4096u);
}

TEST_F(HostDosTest, PrinterDevicesShareOneStreamWithTheDirCommand) {
  tmp.file("start/lpt1.prn", "stale");
  options.freeSpace = 999;
  auto a = dos().openOutput("LPT1:");
  a->write("before\r\n");
  a->close();
  dos().runCommand("DIR W:\\SRC\\PROG.BAS >lpt1:");
  auto b = dos().openOutput("prn");
  b->write("after\r\n");
  b->close();
  dos().runCommand("dir W:\\SRC\\NOPE.BAS >LPT1");
  dos().runCommand("copy W:\\SRC\\PROG.BAS lpt1:");  // ignored
  // Ends the printer stream before its file is read, so that text still held in a buffer is not
  // missed.
  endProcess();

  std::string p = tmp.read("start/lpt1.prn");
  // Ten characters: "before", its line end, and the blank line that opens the listing. The old
  // "stale" text must be gone.
  EXPECT_EQ(p.substr(0, 10), "before\r\n\r\n") << p;
  // 18 is the size of Prog.bas: 8 + 2 for the first line and 6 + 2 for the second.
  auto listing = p.find(" Directory of W:\\Src\r\n\r\nPROG     BAS        18 ");
  auto after = p.find("after\r\n");
  auto missing = p.find(" Directory of W:\\Src\r\n\r\nFile not found\r\n");
  EXPECT_NE(listing, std::string::npos) << p;
  EXPECT_NE(
      p.find("        1 file(s)         18 bytes\r\n                         999 bytes free\r\n"
             "after\r\n"),
      std::string::npos)
      << p;
  EXPECT_LT(listing, after);
  EXPECT_NE(missing, std::string::npos) << p;
  EXPECT_LT(after, missing);
  EXPECT_EQ(p.find("copy"), std::string::npos);
}

TEST_F(HostDosTest, DirOfADirectoryListsItAndGoesToAnyDevice) {
  tmp.dir("w/Src/Inner");
  dos().runCommand("dir w:\\src >CON");
  EXPECT_NE(con.find(" Directory of W:\\Src\n\n.            <DIR> "), std::string::npos) << con;
  EXPECT_NE(con.find("INNER        <DIR> "), std::string::npos) << con;
  con.clear();
  // A bad drive is reported in the listing's own output; `runCommand` does not throw for it.
  dos().runCommand("dir Q:\\X.BAS >con");
  EXPECT_EQ(con, "\nInvalid drive specification\n");
  dos().runCommand("dir W:\\SRC\\PROG.BAS >W:\\LIST.TXT");
  EXPECT_NE(tmp.read("w/LIST.TXT").find("PROG     BAS"), std::string::npos);
}

// A large old printer file is emptied in the background; a printer file that is also read,
// listed or replaced is seen as an open that emptied it at once would leave it, with what
// was flushed to it since.
// Another run is another open file description: its lock is taken here with flock(2).
TEST_F(HostDosTest, AFileAnotherRunHoldsIsError55AndLeftAsItWas) {
  tmp.file("w/Held.$$4", "theirs\r\n");
  options.printers["lpt1"] = tmp.at("w/Held.$$4");
  struct Case {
    int lock;
    // 0 stands for no error: a shared lock lets another reader in but keeps a writer out.
    int readError, writeError;
  } cases[] = {{LOCK_EX, 55, 55}, {LOCK_SH, 0, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    const int other = ::open(tmp.at("w/Held.$$4").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, c.lock), 0);
    EXPECT_EQ(errorOf([&] { dos().openInput("W:\\HELD.$$4"); }), c.readError);
    EXPECT_EQ(errorOf([&] { dos().openOutput("W:\\HELD.$$4"); }), c.writeError);
    EXPECT_EQ(errorOf([&] { dos().openOutput("LPT1"); }), c.writeError);
    // The refused opens must not have emptied the file, so the lock has to be won before any
    // truncation.
    EXPECT_EQ(tmp.read("w/Held.$$4"), "theirs\r\n");
    ::close(other);
    endProcess();
  }
  // Once it is let go, the file is this run's: locked while it is written.
  auto out = dos().openOutput("W:\\HELD.$$4");
  const int other = ::open(tmp.at("w/Held.$$4").c_str(), O_RDONLY);
  // LOCK_NB makes the conflicting request fail at once; without it the test would wait on its own
  // open file.
  EXPECT_NE(::flock(other, LOCK_SH | LOCK_NB), 0);
  out->close();
  EXPECT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
  ::close(other);
}

TEST_F(HostDosTest, APrinterFileLookedAtAnotherWayIsEmptiedFirst) {
  // 4 MiB, large enough for the background emptying; the printer is still open in the same HostDos
  // when the file is used below.
  const std::string big(4 << 20, 'x');
  for (int use = 0; use < 3; ++use) {
    SCOPED_TRACE(use);
    tmp.file("w/Src/Printed.txt", big);
    options.printers["lpt1"] = tmp.at("w/Src/Printed.txt");
    auto printer = dos().openOutput("LPT1");
    printer->write("ab\r\n");
    printer->close();
    if (use == 0) {
      const std::string all = readAll("W:\\SRC\\PRINTED.TXT");
      // Three, not four: `readAll` drops the CR LF and adds one bar. The search below sees all 4
      // bytes.
      EXPECT_EQ(all.size(), 3u);
      EXPECT_EQ(all.substr(0, 8), "ab|");
    }
    if (use == 1) {
      auto entries = dos().search("W:\\SRC\\PRINTED.TXT");
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].size, 4u);
    }
    if (use == 2) {
      auto out = dos().openOutput("W:\\SRC\\PRINTED.TXT");
      out->write("new");
      out->close();
      EXPECT_EQ(tmp.read("w/Src/Printed.txt").substr(0, 8), "new");
      EXPECT_EQ(tmp.read("w/Src/Printed.txt").size(), 3u);
    }
    endProcess();
  }
}

// As the calls below show, "@2" makes the second match fail and "x2" the first two; a spec without
// a target matches any subject. Targets match in either case.
TEST_F(HostDosTest, FaultsFailTheOperationBeforeItHappens) {
  addFault("create:LIST.TXT=70");
  addFault("write:w:\\src\\prog=61@2");
  addFault("remove=70");
  addFault("printer-open:lpt2=24");
  addFault("printer-write:LPT1=27@2");
  addFault("search:*.BAS=71x2");
  addFault("dir=5");
  addFault("open:prog.bas=57@2");
  addFault("chdrive=71");

  DosError e(0);
  EXPECT_EQ(errorOf([&] { dos().openOutput("W:\\List.txt"); }), 70);
  EXPECT_FALSE(dos().exists("W:\\LIST.TXT"));  // nothing was created
  dos().openOutput("W:\\LIST.TXT")->close();   // the fault fired once

  auto out = dos().openOutput("W:\\SRC\\PROG.BAS");
  out->write("a");
  // The failed write must leave nothing behind: "a" passes, "b" is refused, and the retried "b"
  // passes, giving "ab" and not "abb".
  EXPECT_EQ(errorOf([&] { out->write("b"); }), 61);
  out->write("b");
  out->close();
  EXPECT_EQ(tmp.read("w/Src/Prog.bas"), "ab");

  EXPECT_EQ(errorOf([&] { dos().remove("W:\\SRC\\PROG.BAS"); }), 70);
  EXPECT_TRUE(dos().exists("W:\\SRC\\PROG.BAS"));

  EXPECT_EQ(errorOf([&] { dos().openOutput("LPT2:"); }, &e), 24);
  EXPECT_EQ(e.device, "LPT2:");
  EXPECT_EQ(e.deviceStatus, printerStatusFor(24));
  auto lpt = dos().openOutput("LPT1:");
  lpt->write("1");
  EXPECT_EQ(errorOf([&] { lpt->write("2"); }, &e), 27);
  EXPECT_EQ(e.device, "LPT1:");

  EXPECT_EQ(errorOf([&] { dos().search("W:\\SRC\\*.BAS"); }), 71);
  EXPECT_EQ(errorOf([&] { dos().search("W:\\SRC\\*.bas"); }), 71);
  // The third search gets through and finds PROG.BAS, which is still there because its removal was
  // refused above.
  EXPECT_EQ(dos().search("W:\\SRC\\*.BAS").size(), 1u);

  EXPECT_EQ(errorOf([&] { dos().runCommand("dir W:\\SRC\\PROG.BAS >lpt1:"); }), 5);
  dos().runCommand("echo hello");  // not a dir command: no fault counted, nothing done

  dos().openInput("W:\\SRC\\PROG.BAS");
  EXPECT_EQ(errorOf([&] { dos().openInput("W:\\SRC\\PROG.BAS"); }), 57);
  // W: is mapped, so 71 can come from the fault alone; a drive that is not mapped gives 5.
  EXPECT_EQ(errorOf([&] { dos().changeDrive("W"); }), 71);
  EXPECT_EQ(dos().currentDrive(), 'C');
}

// Runs `f` on a thread whose effective capabilities lack the two that let root pass
// permission bits. Capabilities belong to each thread: the rest of the process keeps them.
template <class F>
void withoutPermissionOverride(F f) {
  std::thread t([&] {
    // Version 3 splits the capability sets over two 32-bit words, hence the array of two; pid 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    // A failed ASSERT leaves just this lambda: the failure is recorded and `f` is not run.
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      data[cap / 32].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
    f();
  });
  // The thread uses `f` by reference, so it must finish before this function returns.
  t.join();
}

TEST_F(HostDosTest, WrongPermissionsAreDeniedByTheHost) {
  ::chmod(tmp.at("w/Src/Prog.bas").c_str(), 0);
  // The mode of 0 would not stop root from reading the file. The HostDos is also built on this
  // thread, by the first `dos()` call inside.
  withoutPermissionOverride(
      [&] { EXPECT_EQ(errorOf([&] { dos().openInput("W:\\SRC\\PROG.BAS"); }), 70); });
}

}  // namespace
}  // namespace qx::platform

#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/faults.h"
#include "platform/dos/host_files.h"
#include "platform/host_options.h"
#include "platform/signal_watch.h"

namespace qx::platform {

enum class DeviceKind { printer, console, null };

struct DeviceName {
  DeviceKind kind;
  int lpt = 0;       // 1..3 for a printer (PRN is 1)
  std::string name;  // "LPT1:", "CON:", "NUL:" as error reports show it
};

// LPT1-LPT3, PRN, CON, CONS, SCRN, NUL, with or without the colon, in any case (blanks
// around the name are padding). nullopt for every other name.
std::optional<DeviceName> deviceNamed(std::string_view path);

// The printer status byte reported with a device error, in the PC's parallel-port bits:
// 0x01 time-out, 0x08 I/O error, 0x10 selected, 0x20 out of paper, 0x40 acknowledge,
// 0x80 not busy. 24 -> 0x01 (time-out), 25 -> 0x08 (I/O error: off line or the command
// died), 27 -> 0x29 (out of paper, I/O error, time-out), 57 -> 0x08, 68 -> 0x30 (nothing
// attached), every other error -> 0x08.
int printerStatusFor(int error);

// Where a printer device's stream goes.
struct PrinterTarget {
  enum Kind { file, command, spooler, standardOutput } kind = file;
  std::string text;  // host file path, shell command, or spooler queue (may be empty)
  // A command's standard output is the program's own (nothing is drawn on the terminal);
  // else it goes to /dev/null, away from the screen.
  bool passOutput = false;
};
// The target of LPTn from --printer (a path, -, |COMMAND or lp:QUEUE); lptN.prn in the start
// directory by default.
PrinterTarget printerTargetFor(const HostOptions& options, int lpt);

// The one stream of a printer device in this process. The first start truncates the file or
// starts the command; later starts continue the same stream (a command that died is started
// anew). Writes are buffered; flushed on request and when the stream ends. A printer file
// (a regular one) is locked while open; a command runs in a process group of its own, which
// is killed when the run is to end while the stream waits for it.
class PrinterStream {
 public:
  // `writeBehind` (the thread budget's): a printer file is written, and a large old one
  // emptied, on a thread of its own.
  PrinterStream(std::string device, PrinterTarget target, bool utf8, SignalWatch watch = {},
                bool writeBehind = true);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  void start();                        // DosError 68 (or the file's error) with the device
  void write(std::string_view bytes);  // all or nothing; DosError with the device
  // `n` bytes go into the buffer as they are, with nothing to flush or fail: put may be used.
  bool takesPlainly(size_t n) const { return fd_ >= 0 && !dead_ && !utf8_ && sink_.fits(n); }
  void put(std::string_view bytes) { sink_.put(bytes); }
  void flush();
  const std::string& device() const { return device_; }
  // The file whose old content is still being emptied is `st`'s: it is waited for, so that
  // the file looked at another way (read, listed, replaced) is as an open would have left it.
  // True when it waited.
  bool settleEmptyingOf(const struct stat& st);
  // The stream's file is `st`'s.
  bool holds(const struct stat& st) const {
    return fd_ >= 0 && fileDevice_ == st.st_dev && fileInode_ == st.st_ino;
  }
  // Writes out what is held, closes, and waits for the command and judges how it ended.
  // DosError when anything was lost (61 no space, 25 the command died or failed, 68 it could
  // not be started), and the same on every later call.
  void finish();

 private:
  [[noreturn]] void fail(int error) const;
  int errorForErrno(int err);
  void startFile();
  void startStandardOutput();
  void startCommand();
  // The run is to end while a write waits for the command: it is killed, nothing more goes.
  [[noreturn]] void abandon();
  // The command's wait status, killed first when the run is to end; -1 when none.
  int reap();
  void killCommand() const;
  void end();

  std::string device_;
  PrinterTarget target_;
  bool utf8_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool dead_ = false;   // the command stopped reading
  int deadError_ = kDeviceFault;  // what its stopping was reported as
  int lost_ = 0;        // the error that ended the stream with something lost
  SignalWatch watch_;
  bool writeBehind_;
  dev_t fileDevice_ = 0;  // the file target, once opened
  ino_t fileInode_ = 0;
  BufferedSink sink_;
};

// A handle on a printer stream: opening it again, the setup screen's re-selection or a
// restart of the program all continue the one stream.
class PrinterOutput : public OutputFile {
 public:
  PrinterOutput(std::shared_ptr<PrinterStream> stream, FaultProbe writeProbe)
      : stream_(std::move(stream)), probe_(std::move(writeProbe)), faultsArmed_(probe_.armed()) {}
  ~PrinterOutput() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  void writeSlowly(std::string_view bytes);

  std::shared_ptr<PrinterStream> stream_;
  FaultProbe probe_;
  bool faultsArmed_;
  bool closed_ = false;
};

// The console as a device: what CON, CONS: and SCRN: write to.
class ConsoleWriter {
 public:
  virtual ~ConsoleWriter() = default;
  virtual void print(std::string_view text) = 0;  // at the cursor of the active page
  virtual void newline() = 0;
};

// CR LF, a lone CR or a lone LF is one line end; everything else is printed as it is.
class ConsoleOutput : public OutputFile {
 public:
  explicit ConsoleOutput(ConsoleWriter& console) : console_(console) {}
  void write(std::string_view bytes) override;
  void close() override {}

 private:
  ConsoleWriter& console_;
  bool afterCr_ = false;
};

class NullOutput : public OutputFile {
 public:
  void write(std::string_view) override {}
  void close() override {}
};

class NullInput : public InputFile {
 public:
  bool atEnd() override { return true; }
  bool readLine(std::string&) override { return false; }
};

}  // namespace qx::platform

#pragma once

#include <sys/stat.h>

#include <array>
#include <memory>
#include <string>

#include "platform/devices/devices.h"
#include "platform/dos/dir_command.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/faults.h"
#include "platform/host_options.h"
#include "platform/signal_watch.h"

namespace qx::platform {

// DOS on this machine: drives mapped onto host directories, printer devices as streams to a
// file or a command, the console and NUL devices, and the one command "dir NAME >DEVICE".
// Every operation consults the --fault table before doing anything real.
class HostDos : public Dos {
 public:
  HostDos(const HostOptions& options, std::unique_ptr<ConsoleWriter> console,
          SignalWatch watch = {});

  std::unique_ptr<InputFile> openInput(const std::string& path) override;
  std::unique_ptr<OutputFile> openOutput(const std::string& path) override;
  std::unique_ptr<OutputFile> openReplacement(const std::string& path) override;
  std::unique_ptr<OutputFile> openHostReplacement(const std::string& hostPath) override;
  std::string hostPathOf(const std::string& path) override;
  void remove(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool sameFile(const std::string& a, const std::string& b) override;

  char currentDrive() override { return drives_.current(); }
  std::string currentDirectory() override { return drives_.currentDirectory(); }
  void changeDrive(std::string_view drive) override;

  std::vector<DirEntry> search(const std::string& pattern) override;
  std::uint64_t freeSpace(const std::string& path) override;

  std::string programPath() override;
  void runCommand(const std::string& commandLine) override;
  void endPrinting() override;

 private:
  struct Found {
    Location loc;
    std::string subject;  // what fault targets are matched against
  };
  // Resolves a file path; its failure is held back until after the fault check.
  Found find(const std::string& path, std::exception_ptr& failure);
  void checkFault(const char* operation, const std::string& subject);
  FaultProbe probe(const char* operation, std::string subject) const;
  PrinterStream& printer(int lpt);
  // A printer file still being emptied is waited for before it is looked at another way.
  // True when it waited.
  bool settlePrinterFile(const struct stat& st);
  void settlePrinterFile(const std::string& hostPath);
  bool holdsPrinterFile(const struct stat& st) const;
  // open(2), given up when the run is to end while it waits (a FIFO with no writer).
  int openInterruptibly(const std::string& hostPath, int flags) const;
  std::vector<DirEntry> searchEntries(const std::string& pattern, Location* dir);
  DirListing listingFor(const std::string& name);
  std::unique_ptr<OutputFile> createFile(const std::string& path, bool faults);

  HostOptions options_;
  bool writeBehind_;  // the thread budget's: files are written on a thread of their own
  DriveTable drives_;
  std::shared_ptr<FaultTable> faults_;
  std::unique_ptr<ConsoleWriter> console_;
  SignalWatch watch_;
  std::array<std::shared_ptr<PrinterStream>, 3> printers_;
};

}  // namespace qx::platform

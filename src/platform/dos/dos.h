#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::platform {

// A file or device opened for reading: physical lines end at CR LF, a lone LF or a lone CR;
// the first code 26 ends the file; a last line without a line end is still a line.
class InputFile {
 public:
  virtual ~InputFile() = default;
  virtual bool atEnd() = 0;                      // EOF(n); may throw DosError
  virtual bool readLine(std::string& line) = 0;  // false at the end; may throw DosError
  // atEnd, then readLine, in one call: false at the end, without counting as a read. The line
  // stays valid until the next call on the file; a buffered file hands it out uncopied.
  virtual bool readLineView(std::string_view& line) {
    if (atEnd() || !readLine(viewed_)) return false;
    line = viewed_;
    return true;
  }
  // Whether reads are counted against injected failures (--fault): the count outlives a
  // restart, so such a file must not be read further ahead than the program asks.
  virtual bool readsCounted() const { return false; }
  // Whether a read may wait on something else (a pipe, a FIFO, a terminal). Such a read is
  // made only by the thread that signals reach, so that one can end it.
  virtual bool readsMayWait() const { return true; }

 private:
  std::string viewed_;
};

// A file or device opened for writing. Each call writes all or nothing (so a retried write
// neither loses nor doubles a line).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;  // may throw DosError
  // `text` and CR LF as one write.
  virtual void writeLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    write(line);
  }
  virtual void close() = 0;
};

struct DirEntry {
  std::string hostName;  // the full name on the host
  std::string dosName;   // NAME.EXT in capitals, 8.3
  bool isDirectory = false;
  std::uint64_t size = 0;
  long long mtime = 0;  // seconds since the epoch
};

// DOS files, drives, devices and the command interpreter. DOS paths: an optional drive,
// "\" or "/" between names. Device names (LPT1-3, PRN, CON, CONS:, SCRN:, NUL) are honoured
// by openOutput. Every failure throws DosError with the DOS number.
class Dos {
 public:
  virtual ~Dos() = default;
  virtual std::unique_ptr<InputFile> openInput(const std::string& path) = 0;
  virtual std::unique_ptr<OutputFile> openOutput(const std::string& path) = 0;  // replaces
  // The same for a file that must never be left half written: the old one stays until the
  // new one is closed whole.
  virtual std::unique_ptr<OutputFile> openReplacement(const std::string& path) {
    return openOutput(path);
  }
  // A file of the host named by its host path (a where-used output), written under a temporary
  // name and renamed into place when closed whole.
  virtual std::unique_ptr<OutputFile> openHostReplacement(const std::string& hostPath) {
    return openOutput(hostPath);
  }
  // The host path of a DOS path, absolute; empty when it names no place of the host.
  virtual std::string hostPathOf(const std::string& path) { return path; }
  virtual void remove(const std::string& path) = 0;
  virtual bool exists(const std::string& path) = 0;
  // Whether the two paths reach one file of the host, by whatever names (links included); a
  // device is never the same as a file.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;

  virtual char currentDrive() = 0;                       // 'C'
  virtual std::string currentDirectory() = 0;            // "C:\WORK" (CURDIR$)
  virtual void changeDrive(std::string_view drive) = 0;  // first character; 5 when invalid

  // Directory search: `pattern` is a directory ending in "\" or ":" (all entries), or a
  // directory plus a mask. "." and ".." first (not at a root), then entries in name order;
  // names beginning with "." on the host are left out. 53 when nothing matches.
  virtual std::vector<DirEntry> search(const std::string& pattern) = 0;
  virtual std::uint64_t freeSpace(const std::string& path) = 0;  // of the drive the path names

  virtual std::string programPath() = 0;  // the executable as a DOS path, C:\...
  // A host path as a DOS path on the drive that holds it; empty where the host has none.
  virtual std::string dosPathOfHost(const std::string&) { return {}; }
  // The command interpreter: only "dir NAME >DEVICE" does anything.
  virtual void runCommand(const std::string& commandLine) = 0;
  // At the end of a complete run: every printer stream is written out and closed and its
  // command waited for; DosError when any of it was lost (again on every later call).
  virtual void endPrinting() {}
};

}  // namespace qx::platform

/*
 * Carries out a program's file, printer, drive and directory operations on a POSIX host and
 * reports failures as DOS errors. Opening, creating and removing first ask whether the path names
 * a device; otherwise the path is resolved, the fault table is asked, and only then is a saved
 * path error thrown. Opened files carry a probe on the same fault table for their later reads and
 * writes. Printer streams stay in slots once made, and they are consulted before a file is read,
 * emptied, removed or listed. The DIR command reuses the directory search.
 */
#include "platform/dos/host_dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_files.h"
#include "platform/dos/replacing_file.h"
#include "platform/keys/key_script.h"
#include "platform/keys/keyboard.h"
#include "platform/thread_budget.h"

namespace qx::platform {

namespace {

// Lets a unique_ptr close the directory also when an exception leaves the search.
struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// A directory is given size 0, whatever the host reports for it.
DirEntry entryFor(std::string host, std::string dos, const struct stat& st) {
  return DirEntry{std::move(host), std::move(dos), S_ISDIR(st.st_mode),
                  S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size),
                  static_cast<long long>(st.st_mtime)};
}

// Takes the letter as written without asking whether such a drive is mapped; callers check that.
char driveLetterOf(const std::string& path, char current) {
  return path.size() >= 2 && path[1] == ':' ? asciiUpper(path[0]) : current;
}

}  // namespace

HostDos::HostDos(const HostOptions& options, std::unique_ptr<ConsoleWriter> console,
                 SignalWatch watch)
    : options_(options),
      writeBehind_(ThreadBudget::forOption(options.threads).writeBehind()),
      drives_(options),
      faults_(std::make_shared<FaultTable>(options.faults)),
      console_(std::move(console)),
      watch_(watch) {}

// Keeps a path error in `failure` instead of throwing it, so that the caller can ask the fault
// table first: an injected error then wins, and the attempt is counted even for a bad path. The
// subject holds the path as written and, once resolved, the full DOS path, so a fault target can
// match either.
HostDos::Found HostDos::find(const std::string& path, std::exception_ptr& failure) {
  Found f;
  f.subject = path;
  try {
    f.loc = drives_.locate(parseDosPath(path));
    f.subject += '\n' + dosPathOf(f.loc);
  } catch (const DosError&) {
    failure = std::current_exception();
  }
  return f;
}

// Each call advances the counts in the table, so an operation must come through here just once.
void HostDos::checkFault(const char* operation, const std::string& subject) {
  if (int err = faults_->check(operation, subject)) throw DosError(err);
}

// The probe shares ownership of the table, so operations on open files go on with the same counts.
FaultProbe HostDos::probe(const char* operation, std::string subject) const {
  return FaultProbe{faults_, operation, std::move(subject)};
}

// Makes the stream on first use and returns the same one afterwards. `lpt` counts from 1, so LPT1
// is slot 0.
PrinterStream& HostDos::printer(int lpt) {
  auto& slot = printers_[lpt - 1];
  if (!slot)
    slot = std::make_shared<PrinterStream>("LPT" + std::to_string(lpt) + ":",
                                           printerTargetFor(options_, lpt), options_.printerUtf8,
                                           watch_, writeBehind_);
  return *slot;
}

// Asks every stream, without stopping at the first that had to wait. The result tells the caller
// that a stat taken earlier may be out of date.
bool HostDos::settlePrinterFile(const struct stat& st) {
  bool waited = false;
  for (auto& printer : printers_)
    if (printer && printer->settleEmptyingOf(st)) waited = true;
  return waited;
}

bool HostDos::holdsPrinterFile(const struct stat& st) const {
  for (const auto& printer : printers_)
    if (printer && printer->holds(st)) return true;
  return false;
}

// Opening can block, for instance on a pipe without a partner, and a signal then ends the call
// with EINTR. The open is tried again unless the run is ending, in which case the break is raised.
// The mode matters only when the flags create a file, and the umask still reduces it.
int HostDos::openInterruptibly(const std::string& hostPath, int flags) const {
  for (;;) {
    const int fd = ::open(hostPath.c_str(), flags, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) throw DosError(dosErrorFromErrno(errno));
    if (watch_.ending()) throw BreakPressed{};
  }
}

void HostDos::settlePrinterFile(const std::string& hostPath) {
  struct stat st;
  // A file that is not there has nothing to settle.
  if (::stat(hostPath.c_str(), &st) == 0) settlePrinterFile(st);
}

std::unique_ptr<InputFile> HostDos::openInput(const std::string& path) {
  if (auto dev = deviceNamed(path)) {
    checkFault("open", path + '\n' + dev->name);
    if (dev->kind == DeviceKind::null) return std::make_unique<NullInput>();
    throw DosError(kPathFileAccessError);  // printers and the console cannot be read
  }
  std::exception_ptr failure;
  Found f = find(path, failure);
  // Comes before the saved path error and the checks for a missing file, so an injected error
  // replaces any of them.
  checkFault("open", f.subject);
  if (failure) std::rethrow_exception(failure);
  if (!f.loc.exists) throw DosError(kFileNotFound);
  if (f.loc.isDirectory) throw DosError(kPathFileAccessError);
  const int fd = openInterruptibly(f.loc.hostPath, O_RDONLY | O_CLOEXEC);
  struct stat st;
  // One of this run's own printer files is read unlocked: the stream holds its lock.
  const bool own = ::fstat(fd, &st) == 0 && (settlePrinterFile(st) || holdsPrinterFile(st));
  if (int err = own ? 0 : lockFile(fd, false)) {
    ::close(fd);
    throw DosError(err);
  }
  return std::make_unique<HostInputFile>(fd, probe("read", f.subject), watch_);
}

std::unique_ptr<OutputFile> HostDos::createFile(const std::string& path, bool faults) {
  std::exception_ptr failure;
  Found f = find(path, failure);
  if (faults) checkFault("create", f.subject);
  if (failure) std::rethrow_exception(failure);
  if (f.loc.exists && f.loc.isDirectory) throw DosError(kPathFileAccessError);
  if (f.loc.exists) settlePrinterFile(f.loc.hostPath);
  // Locked before it is emptied: a file another run holds is left as it was. One of this
  // run's own printer files is replaced unlocked: the stream holds its lock.
  const int fd = openInterruptibly(f.loc.hostPath, O_WRONLY | O_CREAT | O_CLOEXEC);
  struct stat st;
  const bool own = ::fstat(fd, &st) == 0 && holdsPrinterFile(st);
  int err = own ? 0 : lockFile(fd, true);
  // Runs only once the lock is held, and only for regular files, since a pipe or a device cannot
  // be truncated.
  if (!err && isRegularFile(fd) && ::ftruncate(fd, 0) != 0) err = dosErrorFromErrno(errno);
  if (err) {
    ::close(fd);
    throw DosError(err);
  }
  // Without `faults`, the empty probe keeps writes from being counted too, not just the creation.
  return std::make_unique<HostOutputFile>(fd, faults ? probe("write", f.subject) : FaultProbe{},
                                          writeBehind_);
}

std::unique_ptr<OutputFile> HostDos::openOutput(const std::string& path) {
  auto dev = deviceNamed(path);
  if (!dev) return createFile(path, true);
  switch (dev->kind) {
    case DeviceKind::printer: {
      std::string subject = path + '\n' + dev->name;
      // A printer fault carries the device name and a status along with its number, unlike the
      // faults on files.
      if (int err = faults_->check("printer-open", subject))
        throw DosError(err, dev->name, printerStatusFor(err));
      printer(dev->lpt).start();
      // The slot keeps its share of the stream, so closing this output does not end it and the
      // next open of the same printer continues with it.
      return std::make_unique<PrinterOutput>(printers_[dev->lpt - 1],
                                             probe("printer-write", subject));
    }
    case DeviceKind::console:
      return std::make_unique<ConsoleOutput>(*console_);
    case DeviceKind::null:
      break;
  }
  return std::make_unique<NullOutput>();
}

std::unique_ptr<OutputFile> HostDos::openReplacement(const std::string& path) {
  // A device has no old contents to keep until the new ones are complete, so it is opened in the
  // usual way.
  if (deviceNamed(path)) return openOutput(path);
  std::exception_ptr failure;
  Found f = find(path, failure);
  checkFault("create", f.subject);
  if (failure) std::rethrow_exception(failure);
  if (f.loc.exists && f.loc.isDirectory) throw DosError(kPathFileAccessError);
  std::string target = f.loc.hostPath;
  // A link stays a link: what it names is replaced.
  if (char* real = f.loc.exists ? ::realpath(target.c_str(), nullptr) : nullptr) {
    target = real;
    // realpath allocated this buffer with malloc, so it is released with free.
    std::free(real);
  }
  return std::make_unique<ReplacingFile>(target, probe("write", f.subject), writeBehind_);
}

// Takes a host path as it is: no DOS parsing and no device names, and the fault subject is the
// host path alone.
std::unique_ptr<OutputFile> HostDos::openHostReplacement(const std::string& hostPath) {
  checkFault("create", hostPath);
  return std::make_unique<ReplacingFile>(hostPath, probe("write", hostPath), writeBehind_);
}

std::string HostDos::hostPathOf(const std::string& path) {
  if (deviceNamed(path)) return {};
  std::exception_ptr failure;
  Found f = find(path, failure);
  // A new file in an existing directory still gets its path; the result is empty only for a device
  // or a path that fails to resolve.
  return failure ? std::string() : f.loc.hostPath;
}

void HostDos::remove(const std::string& path) {
  if (deviceNamed(path)) {
    checkFault("remove", path);
    throw DosError(kPathFileAccessError);
  }
  std::exception_ptr failure;
  Found f = find(path, failure);
  checkFault("remove", f.subject);
  if (failure) std::rethrow_exception(failure);
  if (!f.loc.exists) throw DosError(kFileNotFound);
  if (f.loc.isDirectory) throw DosError(kPathFileAccessError);
  settlePrinterFile(f.loc.hostPath);
  if (::unlink(f.loc.hostPath.c_str()) != 0) throw DosError(dosErrorFromErrno(errno));
}

bool HostDos::sameFile(const std::string& a, const std::string& b) {
  if (deviceNamed(a) || deviceNamed(b)) return false;
  try {
    Location la = drives_.locate(parseDosPath(a));
    Location lb = drives_.locate(parseDosPath(b));
    struct stat sa, sb;
    // By identity when both are there, links and differently written names included.
    if (::stat(la.hostPath.c_str(), &sa) == 0 && ::stat(lb.hostPath.c_str(), &sb) == 0)
      return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return la.hostPath == lb.hostPath;
  } catch (const DosError&) {
    return false;  // a path that cannot be found is no file the run has
  }
}

// True for files and devices but not for directories. A missing directory on the way means no;
// other errors, such as an unmapped drive, are passed on.
bool HostDos::exists(const std::string& path) {
  if (deviceNamed(path)) return true;
  try {
    Location loc = drives_.locate(parseDosPath(path));
    return loc.exists && !loc.isDirectory;
  } catch (const DosError& e) {
    if (e.number == kPathNotFound) return false;
    throw;
  }
}

void HostDos::changeDrive(std::string_view drive) {
  checkFault("chdrive", std::string(drive));
  // Only the first character counts. An unmapped letter is an illegal function call here, not the
  // 71 that a path on that drive gives.
  if (drive.empty() || !drives_.has(drive[0])) throw DosError(kIllegalFunctionCall);
  drives_.setCurrent(drive[0]);
}

// The fault check sits here and not in searchEntries, so a DIR listing is not counted as a
// "search".
std::vector<DirEntry> HostDos::search(const std::string& pattern) {
  checkFault("search", pattern);
  return searchEntries(pattern, nullptr);
}

std::vector<DirEntry> HostDos::searchEntries(const std::string& pattern, Location* dirOut) {
  DosPath p = parseDosPath(pattern, true);
  std::string mask = "*.*";
  // "W:\SRC\*.BAS" becomes the mask "*.BAS" and the directory "W:\SRC". A pattern that already
  // names a directory keeps "*.*".
  if (!p.endsWithSeparator) {
    mask = p.names.back();
    p.names.pop_back();
    p.endsWithSeparator = true;
  }
  Location dir = drives_.locate(p);
  if (!dir.exists || !dir.isDirectory) throw DosError(kPathNotFound);
  // Handed out before the directory is read, so the caller has it even when nothing matches and an
  // error is thrown.
  if (dirOut) *dirOut = dir;

  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.hostPath.c_str()));
  if (!d) {
    // Saved at once, because later calls may change errno.
    int err = errno;
    throw DosError(err == ENOENT || err == ENOTDIR ? kPathNotFound : dosErrorFromErrno(err));
  }
  std::vector<DirEntry> found;
  struct stat st;
  while (dirent* e = ::readdir(d.get())) {
    if (e->d_name[0] == '.') continue;  // ".", ".." and the host's hidden files
    std::string host = e->d_name;
    std::string dos = dosName83(hostNameInCp437(host));
    if (!matchesMask(mask, dos)) continue;
    const std::string hostPath = joinHost(dir.hostPath, {host});
    // stat follows links, so a link is listed as what it points to and a dangling one is left out.
    if (::stat(hostPath.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
    // After waiting for a printer the size and time read above may be stale, so they are read
    // again.
    if (S_ISREG(st.st_mode) && settlePrinterFile(st) && ::stat(hostPath.c_str(), &st) != 0)
      continue;
    found.push_back(entryFor(std::move(host), std::move(dos), st));
  }
  // readdir gives no fixed order. Two host names can share one short form, as "verylongname.bas"
  // and "verylongfile.bas" both give VERYLONG.BAS, and then the host name decides.
  std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
    return a.dosName != b.dosName ? a.dosName < b.dosName : a.hostName < b.hostName;
  });

  // A drive's root has no "." and "..". Elsewhere they are put in front after sorting, so an empty
  // subdirectory still answers "*.*" with two entries while an empty root gives file not found.
  if (!dir.names.empty() && ::stat(dir.hostPath.c_str(), &st) == 0) {
    std::vector<DirEntry> dots;
    for (const char* name : {".", ".."})
      if (matchesMask(mask, name)) dots.push_back(entryFor(name, name, st));
    found.insert(found.begin(), dots.begin(), dots.end());
  }
  if (found.empty()) throw DosError(kFileNotFound);
  return found;
}

std::uint64_t HostDos::freeSpace(const std::string& path) {
  // Looked up before the configured value is used, so an unmapped drive fails in either case.
  const Drive& d = drives_.drive(driveLetterOf(path, drives_.current()));
  if (options_.freeSpace) return *options_.freeSpace;
  struct statvfs vfs;
  if (::statvfs(d.root.c_str(), &vfs) != 0) throw DosError(kDiskNotReady);
  // f_bavail counts units of f_frsize: 1000 units of 4096 bytes give 4096000. The cast makes the
  // product 64 bits wide.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string HostDos::programPath() {
  if (options_.executablePath.empty()) return {};
  return drives_.dosPathOfHost(options_.executablePath);
}

std::string HostDos::dosPathOfHost(const std::string& hostPath) {
  return drives_.dosPathOfHost(hostPath);
}

DirListing HostDos::listingFor(const std::string& name) {
  DirListing l;
  l.drive = driveLetterOf(name, drives_.current());
  if (!drives_.has(l.drive)) {
    l.outcome = DirListing::invalidDrive;
    return l;
  }
  // Unknown free space does not spoil the listing; the field keeps its initial value.
  try {
    l.freeBytes = freeSpace(name);
  } catch (const DosError&) {
  }
  const Drive& drive = drives_.drive(l.drive);
  // Stands in until the search supplies a directory, and remains when the path cannot be parsed or
  // found.
  l.directory = dosPathOf(Location{drive.letter, drive.cwd, {}, true, true});
  try {
    // A directory named without a mask lists what it holds, as DIR does.
    std::string pattern = name;
    DosPath p = parseDosPath(name, true);
    bool mask = !p.names.empty() && p.names.back().find_first_of("*?") != std::string::npos;
    if (!p.endsWithSeparator && !mask) {
      Location loc = drives_.locate(p);
      // "SUB" alone would be searched as a mask in its parent; as "SUB\" it lists the contents.
      if (loc.exists && loc.isDirectory) pattern += '\\';
    }
    Location dir;
    try {
      auto entries = searchEntries(pattern, &dir);
      for (auto& e : entries) {
        ListedEntry le{e.dosName, e.isDirectory, e.size, {}};
        std::time_t t = static_cast<std::time_t>(e.mtime);
        localtime_r(&t, &le.when);
        l.entries.push_back(std::move(le));
      }
    } catch (const DosError& e) {
      // No match is an outcome of its own, caught here so that the directory that was searched can
      // still be shown. Other errors go to the outer handler.
      if (e.number != kFileNotFound) throw;
      l.outcome = DirListing::fileNotFound;
    }
    l.directory = dosPathOf(dir);
  } catch (const DosError& e) {
    l.outcome = e.number == kPathNotFound   ? DirListing::pathNotFound
                : e.number == kDiskNotReady ? DirListing::invalidDrive
                                            : DirListing::fileNotFound;
  }
  return l;
}

// Slots of printers that were not used are empty and are skipped.
void HostDos::endPrinting() {
  for (auto& printer : printers_)
    if (printer) printer->finish();
}

void HostDos::runCommand(const std::string& commandLine) {
  auto cmd = parseDirCommand(commandLine);
  if (!cmd) return;
  // Outside the try block below, so an injected "dir" error does reach the caller.
  checkFault("dir", commandLine);
  // Built before the output file is created, so a new file does not appear in its own listing.
  std::string text = formatDirListing(listingFor(cmd->name));
  // Like a child program's, the command's own output failures are not the caller's errors.
  try {
    auto dev = deviceNamed(cmd->device);
    if (!dev) {
      auto out = createFile(cmd->device, false);
      out->write(text);
      out->close();
    } else if (dev->kind == DeviceKind::printer) {
      PrinterStream& s = printer(dev->lpt);
      s.start();
      s.write(text);
      s.flush();
    } else if (dev->kind == DeviceKind::console) {
      ConsoleOutput(*console_).write(text);
    }
  } catch (const DosError&) {
  }
}

}  // namespace qx::platform

#include "platform/devices/devices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/dos_paths.h"
#include "platform/keys/keyboard.h"
#include "platform/screen/cp437.h"

extern char** environ;

namespace qx::platform {

namespace {

// Below this an old printer file is emptied at once: it takes no time worth saving.
constexpr off_t kEmptyInBackgroundFrom = 1 << 20;

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct KnownDevice {
  std::string_view name;
  DeviceKind kind;
  int lpt;
  std::string_view shown;
};

constexpr KnownDevice kDevices[] = {
    {"LPT1", DeviceKind::printer, 1, "LPT1:"}, {"LPT2", DeviceKind::printer, 2, "LPT2:"},
    {"LPT3", DeviceKind::printer, 3, "LPT3:"}, {"PRN", DeviceKind::printer, 1, "LPT1:"},
    {"CON", DeviceKind::console, 0, "CON:"},   {"CONS", DeviceKind::console, 0, "CONS:"},
    {"SCRN", DeviceKind::console, 0, "SCRN:"}, {"NUL", DeviceKind::null, 0, "NUL:"},
};

// The command an lp: target runs, without a shell: the queue is one argument, whatever it holds.
std::vector<std::string> spoolerArgs(const std::string& queue) {
  if (queue.empty()) return {"lp"};
  return {"lp", "-d", queue};
}

}  // namespace

std::optional<DeviceName> deviceNamed(std::string_view path) {
  std::string_view name = trimBlanks(path);
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const auto& d : kDevices)
    if (equalNoCase(name, d.name)) return DeviceName{d.kind, d.lpt, std::string(d.shown)};
  return std::nullopt;
}

int printerStatusFor(int error) {
  switch (error) {
    case kDeviceTimeout:
      return 0x01;
    case kOutOfPaper:
      return 0x29;
    case kDeviceUnavailable:
      return 0x30;
    default:
      return 0x08;
  }
}

PrinterTarget printerTargetFor(const HostOptions& options, int lpt) {
  std::string key = "lpt" + std::to_string(lpt);
  const std::string* text = nullptr;
  for (const auto& [dev, target] : options.printers)
    if (equalNoCase(dev, key) || (lpt == 1 && !text && equalNoCase(dev, "prn"))) text = &target;

  std::string start = options.startDirectory.empty() ? "." : options.startDirectory;
  auto inStart = [&](const std::string& path) {
    return (!path.empty() && path[0] == '/') ? path : start + "/" + path;
  };
  const bool pass = options.headless;
  if (!text) return {PrinterTarget::file, inStart(key + ".prn"), pass};
  if (*text == "-") return {PrinterTarget::standardOutput, {}, pass};
  if (!text->empty() && (*text)[0] == '|') return {PrinterTarget::command, text->substr(1), pass};
  if (text->rfind("lp:", 0) == 0) return {PrinterTarget::spooler, text->substr(3), pass};
  return {PrinterTarget::file, inStart(*text), pass};
}

// ---- the printer stream ------------------------------------------------------------------

PrinterStream::PrinterStream(std::string device, PrinterTarget target, bool utf8, SignalWatch watch,
                             bool writeBehind)
    : device_(std::move(device)),
      target_(std::move(target)),
      utf8_(utf8),
      watch_(watch),
      writeBehind_(writeBehind) {
  sink_.giveUpWhen(watch_);
}

PrinterStream::~PrinterStream() { end(); }

void PrinterStream::fail(int error) const {
  throw DosError(error, device_, printerStatusFor(error));
}

void PrinterStream::start() {
  if (fd_ >= 0 && !dead_) return;  // later opens continue the stream
  end();
  dead_ = false;
  lost_ = 0;
  sink_.discard();
  if (target_.kind == PrinterTarget::file)
    startFile();
  else if (target_.kind == PrinterTarget::standardOutput)
    startStandardOutput();
  else
    startCommand();
}

void PrinterStream::startStandardOutput() {
  // A copy of the descriptor: closing the stream leaves the process's standard output open.
  fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd_ < 0) fail(dosErrorFromErrno(errno, true));
}

void PrinterStream::startFile() {
  // Not truncated at open: another run's locked file must be left as it was. The old content
  // of a large file takes milliseconds to empty: that is left to the writer's thread, which
  // writes nothing before it is done.
  for (;;) {
    fd_ = ::open(target_.text.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EINTR) fail(dosErrorFromErrno(errno, true));
    if (watch_.ending()) throw BreakPressed{};  // a FIFO nobody reads
  }
  auto failWith = [&](int error) {
    ::close(fd_);
    fd_ = -1;
    fail(error);
  };
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    (void)::ftruncate(fd_, 0);  // as an open would; a device or pipe has nothing to empty
    return;
  }
  if (int error = lockFile(fd_, true)) failWith(error);
  fileDevice_ = st.st_dev;
  fileInode_ = st.st_ino;
  if (writeBehind_) sink_.writeInBackground();
  if (st.st_size < kEmptyInBackgroundFrom || !writeBehind_) {
    if (st.st_size != 0 && ::ftruncate(fd_, 0) != 0) failWith(dosErrorFromErrno(errno, true));
    return;
  }
  if (int err = sink_.emptyFirst(fd_)) failWith(dosErrorFromErrno(err, true));
}

void PrinterStream::startCommand() {
  // A command fed through a pipe. A reader that goes away must not kill this process: SIGPIPE
  // is ignored here, and set back to its default in the child, with SIGXFSZ.
  ::signal(SIGPIPE, SIG_IGN);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) fail(dosErrorFromErrno(errno, true));

  std::vector<std::string> args = target_.kind == PrinterTarget::command
                                      ? std::vector<std::string>{"/bin/sh", "-c", target_.text}
                                      : spoolerArgs(target_.text);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
  // The child's own output ("request id is ...") is the program's when nothing is drawn, and
  // would land on the program's screen otherwise.
  if (!target_.passOutput) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t deflt, mask;
  sigemptyset(&deflt);
  sigaddset(&deflt, SIGPIPE);
  sigaddset(&deflt, SIGXFSZ);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attr, &deflt);
  posix_spawnattr_setsigmask(&attr, &mask);
  // A group of its own: Control-C reaches this process only, which then ends the whole group.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeFds[0]);
  if (rc != 0) {
    ::close(pipeFds[1]);
    fail(kDeviceUnavailable);
  }
  fd_ = pipeFds[1];
  child_ = pid;
  watch_.adopt(pid);
  // Non-blocking on this side only: a full pipe is waited on in steps, between which the
  // run looks whether it is to end (without a watch there is nothing to look at).
  if (watch_.endRequested) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

namespace {

// A command that the shell could not find or run exits 127 or 126: a printer that cannot be
// started. Any other failure, or death by a signal, is a device fault.
int errorForStatus(int status) {
  if (status == -1 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return 0;
  const bool notRun =
      WIFEXITED(status) && (WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127);
  return notRun ? kDeviceUnavailable : kDeviceFault;
}

}  // namespace

int PrinterStream::errorForErrno(int err) {
  if (err == EINTR) abandon();
  if (err != EPIPE) return dosErrorFromErrno(err, true);
  // The command stopped reading; it is most likely ending, so how it ends tells which error.
  dead_ = true;
  deadError_ = kDeviceFault;
  for (int i = 0; i < 100 && child_ > 0; ++i) {
    int status = 0;
    pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == child_) {
      watch_.release(child_);
      child_ = -1;
      deadError_ = errorForStatus(status) == kDeviceUnavailable ? kDeviceUnavailable : kDeviceFault;
      break;
    }
    if (r < 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return deadError_;
}

void PrinterStream::write(std::string_view bytes) {
  if (fd_ < 0) fail(lost_ ? lost_ : kDeviceUnavailable);
  if (dead_) fail(deadError_);
  const int err = utf8_ ? sink_.append(cp437HighToUtf8(bytes), fd_) : sink_.append(bytes, fd_);
  if (err) fail(errorForErrno(err));
}

void PrinterStream::flush() {
  if (fd_ < 0 || dead_) return;
  if (int err = sink_.flush(fd_)) fail(errorForErrno(err));
}

void PrinterStream::finish() {
  if (lost_) fail(lost_);
  if (fd_ < 0) return;
  if (!dead_)
    if (int err = sink_.finish(fd_)) fail(errorForErrno(err));  // what is held stays, to retry
  int error = dead_ ? deadError_ : 0;
  if (::close(fd_) != 0 && errno != EINTR && !error) error = dosErrorFromErrno(errno, true);
  fd_ = -1;
  if (child_ > 0) {
    const int status = reap();
    if (watch_.ending()) throw BreakPressed{};  // killed because the run is ending
    if (!error) error = errorForStatus(status);
  }
  if (error) {
    lost_ = error;
    fail(error);
  }
}

bool PrinterStream::settleEmptyingOf(const struct stat& st) {
  if (fd_ < 0 || !sink_.emptying() || st.st_dev != fileDevice_ || st.st_ino != fileInode_)
    return false;
  sink_.awaitEmptying(fd_);
  return true;
}

void PrinterStream::killCommand() const {
  if (child_ > 0) ::kill(-child_, SIGKILL);
}

void PrinterStream::abandon() {
  killCommand();
  ::close(fd_);
  fd_ = -1;
  dead_ = false;
  lost_ = kDeviceFault;
  sink_.discard();
  reap();
  throw BreakPressed{};
}

int PrinterStream::reap() {
  if (child_ <= 0) return -1;
  if (watch_.ending()) killCommand();
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
    if (watch_.ending()) killCommand();
  }
  watch_.release(child_);
  child_ = -1;
  return status;
}

void PrinterStream::end() {
  if (fd_ >= 0) {
    if (!dead_ && !watch_.ending()) sink_.finish(fd_);
    ::close(fd_);
    fd_ = -1;
  }
  reap();
}

PrinterOutput::~PrinterOutput() {
  if (closed_) return;
  try {
    stream_->flush();
  } catch (const DosError&) {
    // nothing left to report to
  } catch (const BreakPressed&) {
    // the run is ending already
  }
}

void PrinterOutput::write(std::string_view bytes) {
  PrinterStream& stream = *stream_;
  if (closed_ || faultsArmed_ || !stream.takesPlainly(bytes.size())) return writeSlowly(bytes);
  stream.put(bytes);
}

void PrinterOutput::writeSlowly(std::string_view bytes) {
  if (closed_) throw DosError(kBadFileNumber);
  if (faultsArmed_)
    if (int err = probe_.check()) throw DosError(err, stream_->device(), printerStatusFor(err));
  stream_->write(bytes);
}

void PrinterOutput::close() {
  if (closed_) return;
  stream_->flush();
  closed_ = true;
}

// ---- the console -------------------------------------------------------------------------

void ConsoleOutput::write(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == '\n' && afterCr_) {  // the LF of a CR LF, perhaps split over two writes
      afterCr_ = false;
      ++i;
      continue;
    }
    afterCr_ = false;
    if (c == '\r' || c == '\n') {
      console_.newline();
      afterCr_ = c == '\r';
      ++i;
      continue;
    }
    size_t j = bytes.find_first_of("\r\n", i);
    if (j == std::string_view::npos) j = bytes.size();
    console_.print(bytes.substr(i, j - i));
    i = j;
  }
}

}  // namespace qx::platform

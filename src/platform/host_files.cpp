/*
 * Reads lines and writes bytes through buffers on host descriptors, which the file objects own and
 * close. Failures reach the caller of a read, write or close as a DosError, and a line already
 * begun or bytes not yet written are kept, so that the same call can be made again.
 */
#include "platform/host_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"

namespace qx::platform {

int writeAll(int fd, std::string_view bytes, size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

// ---- reading -----------------------------------------------------------------------------

namespace {
// The first CR, LF or code 26 in [from, end), or end. Three memchr calls over a line beat a
// loop that tests every byte three times.
size_t lineStop(const char* data, size_t from, size_t end) {
  const char* p = data + from;
  size_t n = end - from;
  for (char c : {'\n', '\r', '\x1a'}) {
    // A hit shortens n, so the next search stops there and the earliest stop wins. For "ab\rcd\n"
    // n goes from 6 to 5, then to 2, and stays 2.
    if (const void* hit = std::memchr(p, c, n)) n = static_cast<const char*>(hit) - p;
  }
  return from + n;
}
}  // namespace

HostInputFile::HostInputFile(int fd, FaultProbe readProbe)
    : fd_(fd), probe_(std::move(readProbe)), buf_(kBufferSize, '\0') {}

HostInputFile::~HostInputFile() {
  ::close(fd_);
}

bool HostInputFile::refill() {
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DosError(dosErrorFromErrno(errno));
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    return n > 0;
  }
}

bool HostInputFile::dataAhead() {
  for (;;) {
    if (ended_) return false;
    if (pos_ == end_ && !refill()) {
      ended_ = true;
      return false;
    }
    // Comes after the refill, so a LF that opens a new buffer is still matched to the CR that
    // closed the last one.
    if (skipLf_) {
      skipLf_ = false;
      if (buf_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    if (buf_[pos_] == '\x1a') {
      ended_ = true;
      return false;
    }
    return true;
  }
}

bool HostInputFile::atEnd() {
  return partial_.empty() && !dataAhead();
}

bool HostInputFile::readLine(std::string& line) {
  if (int err = probe_.check()) throw DosError(err);
  // With a line already begun dataAhead is passed over: even if no more data comes, that part must
  // still be returned as a line.
  if (partial_.empty() && !dataAhead()) return false;
  for (;;) {
    const char* data = buf_.data();
    const size_t i = lineStop(data, pos_, end_);
    partial_.append(data + pos_, i - pos_);
    pos_ = i;
    if (i < end_) {
      if (data[i] == '\x1a') {
        ended_ = true;
      } else {
        skipLf_ = data[i] == '\r';
        ++pos_;
      }
      break;
    }
    // If this throws, partial_ holds the start of the line and pos_ equals end_, so the next call
    // goes straight on to refill.
    if (!refill()) {
      ended_ = true;
      break;
    }
  }
  // Swapped, not moved: both buffers keep their room for the next lines.
  line.swap(partial_);
  partial_.clear();
  return true;
}

// ---- writing -----------------------------------------------------------------------------

int BufferedSink::append(std::string_view bytes, int fd) {
  // An empty sink takes a piece of any size, so more than 64 KiB can be held. With 65530 bytes
  // held, 10 more would make 65540, so the 65530 go out first.
  if (!pending_.empty() && pending_.size() + bytes.size() > kBufferSize) {
    if (int err = flush(fd)) return err;
  }
  pending_.append(bytes);
  return 0;
}

int BufferedSink::flush(int fd) {
  size_t written = 0;
  int err = writeAll(fd, pending_, written);
  pending_.erase(0, written);
  return err;
}

HostOutputFile::HostOutputFile(int fd, FaultProbe writeProbe)
    : fd_(fd), probe_(std::move(writeProbe)) {}

HostOutputFile::~HostOutputFile() {
  if (fd_ < 0) return;
  sink_.flush(fd_);
  ::close(fd_);
}

void HostOutputFile::write(std::string_view bytes) {
  if (fd_ < 0) throw DosError(52);  // bad file number: written after close
  if (int err = probe_.check()) throw DosError(err);
  if (int err = sink_.append(bytes, fd_)) throw DosError(dosErrorFromErrno(err));
}

void HostOutputFile::close() {
  if (fd_ < 0) return;
  // A failed flush throws with fd_ still open, so close can be tried again; after the next call
  // fd_ becomes -1 whatever that call returns.
  if (int err = sink_.flush(fd_)) throw DosError(dosErrorFromErrno(err));
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && errno != EINTR) throw DosError(dosErrorFromErrno(errno));
}

}  // namespace qx::platform

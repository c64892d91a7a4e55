/*
 * Passes one job at a time, a write or a truncation to zero, to a single worker thread. The caller
 * fills the job fields and sets busy_; the worker does the I/O, stores the byte count and errno,
 * and clears busy_. One mutex guards this state, and one condition variable signals both
 * directions.
 */
#include "platform/devices/background_writer.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/dos/host_files.h"
#include "platform/signal_free_thread.h"

namespace qx::platform {

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool BackgroundWriter::start(int fd, std::string_view bytes) { return startJob(fd, bytes, false); }

bool BackgroundWriter::startEmptying(int fd) { return startJob(fd, {}, true); }

bool BackgroundWriter::busy() {
  std::lock_guard lock(mutex_);
  return busy_;
}

bool BackgroundWriter::startJob(int fd, std::string_view bytes, bool emptying) {
  if (!thread_.joinable()) {
    try {
      thread_ = startSignalFreeThread([this] { run(); });
    } catch (const std::system_error&) {
    }
    // A failed start leaves thread_ not joinable, so the next job tries again.
    if (!thread_.joinable()) return false;
  }
  {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    bytes_ = bytes;
    emptying_ = emptying;
    busy_ = true;
  }
  changed_.notify_all();
  return true;
}

int BackgroundWriter::wait(size_t& written) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !busy_; });
  written = written_;
  return error_;
}

void BackgroundWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return busy_ || stopping_; });
    if (!busy_) return;
    const int fd = fd_;
    const std::string_view bytes = bytes_;
    const bool emptying = emptying_;
    // The job was copied, so the I/O runs unlocked and busy() need not wait for it.
    lock.unlock();
    size_t written = 0;
    int err = 0;
    if (emptying)
      err = ::ftruncate(fd, 0) == 0 ? 0 : errno;
    else
      err = writeAll(fd, bytes, written);
    lock.lock();
    // Stored under the same lock that clears busy_, so wait never pairs a finished job with older
    // results.
    written_ = written;
    error_ = err;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace qx::platform

#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>

namespace qx::platform {

// Writes one buffer at a time to a file descriptor on a thread of its own, so that the next
// buffer can be filled meanwhile. The thread starts with the first buffer, with every signal
// blocked: they keep reaching the main thread, which is the one that looks for them.
class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  ~BackgroundWriter();  // waits for the buffer in hand, then ends the thread
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Writes `bytes`, which must stay untouched until `wait`; the last one must have been
  // waited for. False when no thread could be started: nothing was written then.
  bool start(int fd, std::string_view bytes);
  // Empties the file instead (its length becomes 0), waited for as a write of nothing.
  bool startEmptying(int fd);
  // A job is still in hand.
  bool busy();
  // Waits for the last `start`: 0 or the errno of its failure, with how much of it went out.
  int wait(size_t& written);

 private:
  bool startJob(int fd, std::string_view bytes, bool emptying);
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  int fd_ = -1;
  std::string_view bytes_;
  bool emptying_ = false;
  bool busy_ = false, stopping_ = false;
  size_t written_ = 0;
  int error_ = 0;
};

}  // namespace qx::platform

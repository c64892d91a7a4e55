#pragma once

#include <functional>
#include <thread>

namespace qx::platform {

// Starts a thread with every signal blocked: they keep reaching the main thread, which is the
// one that looks for them and whose waits they are meant to interrupt. Throws
// std::system_error when no thread can be started, as std::thread does.
std::thread startSignalFreeThread(std::function<void()> body);

// The processors this process may run on (its affinity, as taskset sets it), at least 1.
unsigned usableProcessors();

}  // namespace qx::platform

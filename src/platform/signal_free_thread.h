#pragma once

#include <functional>
#include <thread>

namespace qx::platform {

// Starts a thread with every signal blocked: they keep reaching the main thread, which is the
// one that looks for them and whose waits they are meant to interrupt. Throws
// std::system_error when no thread can be started, as std::thread does.
std::thread startSignalFreeThread(std::function<void()> body);

// Runs job(i) for every i below count, job(0) on this thread and the others on signal-free
// threads of their own; a job whose thread cannot be started runs here. Returns once all are
// done; the first exception a job threw is thrown again here.
void runInParallel(unsigned count, const std::function<void(unsigned)>& job);

// The processors this process may run on (its affinity, as taskset sets it), at least 1.
unsigned usableProcessors();

}  // namespace qx::platform

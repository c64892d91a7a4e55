#include "output/context_port.h"

#include <cstring>

#include "control/error_handling.h"
#include "control/run_context.h"

namespace qx::output {

namespace {
constexpr int kBadFileNumber = 52;  // writing to a channel that is not open

[[noreturn, gnu::noinline]] void noChannel() {
  throw platform::DosError(kBadFileNumber);
}
}  // namespace

void ContextPort::writeLineInPlace(char* bytes, std::size_t size) {
  bytes[size] = '\r';
  bytes[size + 1] = '\n';
  writeEnded(std::string_view(bytes, size + 2));
}

void ContextPort::writeEnded(std::string_view line) {
  platform::OutputFile* channel = ctx_.setup.outputChannel.get();
  if (!channel) [[unlikely]] {
    writeUnderHandlers(line);
    return;
  }
  // Kept for a retry: the handlers may ask for the line again.
  failedLine_ = line;
  try {
    channel->write(line);
  } catch (const platform::DosError& e) {
    retryAfter(e);
  }
}

void ContextPort::retryAfter(const platform::DosError& error) {
  const std::string_view line = failedLine_;
  control::handleError(ctx_, error);
  writeUnderHandlers(line);
}

void ContextPort::writeUnderHandlers(std::string_view line) {
  control::attempt(ctx_, [&] {
    if (!ctx_.setup.outputChannel) noChannel();
    ctx_.setup.outputChannel->write(line);
  });
}

void ContextPort::writeLine(std::string_view bytes) {
  // One write per line, so that a retry repeats the whole line; the usual line is put
  // together on the stack.
  char small[256];
  std::string large;
  std::string_view line;
  if (bytes.size() + 2 <= sizeof small) {
    if (!bytes.empty()) std::memcpy(small, bytes.data(), bytes.size());
    small[bytes.size()] = '\r';
    small[bytes.size() + 1] = '\n';
    line = std::string_view(small, bytes.size() + 2);
  } else {
    large.reserve(bytes.size() + 2);
    large.append(bytes);
    large += "\r\n";
    line = large;
  }
  writeEnded(line);
}

std::string ContextPort::date() {
  return ctx_.host.clock().date();
}
std::string ContextPort::time() {
  return ctx_.host.clock().time();
}

std::string ContextPort::sourceName() {
  const int level = ctx_.scan.currentLevel;
  if (level < 0 || level > scan::kMaxLevel) return {};
  return ctx_.scan.sourceNames[level];
}

}  // namespace qx::output

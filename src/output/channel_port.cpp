#include "output/channel_port.h"

#include <cstring>

#include "session/errors.h"

namespace qx::output {

namespace {
// Writing to a channel that is not open.
[[noreturn, gnu::noinline]] void noChannel() { throw platform::DosError(platform::kBadFileNumber); }
}  // namespace

void ChannelPort::writeLineInPlace(char* bytes, std::size_t size) {
  bytes[size] = '\r';
  bytes[size + 1] = '\n';
  writeEnded(std::string_view(bytes, size + 2));
}

void ChannelPort::writeEnded(std::string_view line) {
  platform::OutputFile* channel = channel_.get();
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

void ChannelPort::retryAfter(const platform::DosError& error) {
  const std::string_view line = failedLine_;
  session::handleError(session_, error);
  writeUnderHandlers(line);
}

void ChannelPort::writeUnderHandlers(std::string_view line) {
  session::attempt(session_, [&] {
    if (!channel_) noChannel();
    channel_->write(line);
  });
}

void ChannelPort::writeLine(std::string_view bytes) {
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

std::string ChannelPort::date() { return session_.host.clock().date(); }
std::string ChannelPort::time() { return session_.host.clock().time(); }

std::string ChannelPort::sourceName() {
  const session::SourcePosition& position = session_.position;
  if (position.level < 0 || position.level > session::kMaxLevel) return {};
  return position.names[position.level];
}

}  // namespace qx::output

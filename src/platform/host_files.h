#pragma once

#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/faults.h"

namespace qx::platform {

inline constexpr size_t kBufferSize = 64 * 1024;

// A host file read through one buffer. Lines end at CR LF, a lone LF or a lone CR; the first
// code 26 ends the file. A failed read can be retried: the part of a line already read is kept.
class HostInputFile : public InputFile {
 public:
  HostInputFile(int fd, FaultProbe readProbe);
  ~HostInputFile() override;
  HostInputFile(const HostInputFile&) = delete;
  HostInputFile& operator=(const HostInputFile&) = delete;

  bool atEnd() override;
  bool readLine(std::string& line) override;

 private:
  bool refill();
  bool dataAhead();  // true when a line starts here

  int fd_;
  FaultProbe probe_;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;   // no more data, or code 26 seen
  bool skipLf_ = false;  // the last line ended at a CR: a LF right after it belongs to it
  std::string partial_;  // a line begun but not ended yet
};

// Bytes for a file descriptor, held until 64 KiB gather. `append` takes all of its bytes or
// none: it flushes what was held first and fails before taking anything.
class BufferedSink {
 public:
  int append(std::string_view bytes, int fd);  // 0, or errno with nothing taken
  int flush(int fd);  // 0 or errno; what was written is gone, the rest stays
  bool empty() const { return pending_.empty(); }
  void discard() { pending_.clear(); }

 private:
  std::string pending_;
};

// A host file written through a BufferedSink; flushed on close and when destroyed.
class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(int fd, FaultProbe writeProbe);
  ~HostOutputFile() override;
  HostOutputFile(const HostOutputFile&) = delete;
  HostOutputFile& operator=(const HostOutputFile&) = delete;

  void write(std::string_view bytes) override;
  void close() override;

 private:
  int fd_;
  FaultProbe probe_;
  BufferedSink sink_;
};

// Writes all of `bytes` to `fd`, retrying short writes; 0 or errno, `written` counts progress.
int writeAll(int fd, std::string_view bytes, size_t& written);

}  // namespace qx::platform

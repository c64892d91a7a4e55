#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/dos/dos_error.h"
#include "platform/dos/faults.h"
#include "platform/signal_watch.h"

namespace qx::platform {

inline constexpr size_t kBufferSize = 64 * 1024;
// What a sink gathers before its writer thread takes it: enough that waking the thread is rare.
inline constexpr size_t kBackgroundBufferSize = 512 * 1024;

// The first CR, LF or code 26 at or after `from`. There must be one (a sentinel after the
// data), and kLineStopSlack - 1 bytes readable after it, which are never used.
inline constexpr size_t kLineStopSlack = 16;
size_t findLineStop(const char* data, size_t from);
// The same, a byte at a time: needs no slack.
size_t findLineStopPlain(const char* data, size_t from);

// A host file read through one buffer. Lines end at CR LF, a lone LF or a lone CR; the first
// code 26 ends the file. A failed read can be retried: the part of a line already read is kept.
class HostInputFile : public InputFile {
 public:
  // With a watch, a read that waits (a FIFO nobody writes) gives up once the run is to end.
  HostInputFile(int fd, FaultProbe readProbe, SignalWatch watch = {});
  ~HostInputFile() override;
  HostInputFile(const HostInputFile&) = delete;
  HostInputFile& operator=(const HostInputFile&) = delete;

  bool atEnd() override;
  bool readLine(std::string& line) override;
  bool readLineView(std::string_view& line) override;
  bool readsCounted() const override { return faultsArmed_; }
  bool readsMayWait() const override { return !regular_; }

 private:
  bool refill();
  bool dataAhead();  // true when a line starts here
  // A line starting inside the buffer leaves nothing begun or skipped, and ended_ unset.
  bool lineAhead() {
    return (pos_ < end_ && buf_[pos_] != '\x1a') || !partial_.empty() || dataAhead();
  }
  void checkFault() const {
    if (faultsArmed_)
      if (int err = probe_.check()) throw DosError(err);
  }
  // The reads on every other path: faults armed, a line over the end of the buffer, the end.
  [[gnu::noinline]] bool readLineSlowly(std::string& line);
  [[gnu::noinline]] bool readLineViewSlowly(std::string_view& line);
  // The next line when it lies whole in the buffer; false, with nothing taken, otherwise.
  bool takeWholeLine(std::string_view& line);
  // The next line, when lineAhead(): in the buffer when it lies whole there, else in held_.
  std::string_view takeLine();
  std::string_view takeLongLine(size_t stop);
  void passLineEnd(size_t stop);

  int fd_;
  FaultProbe probe_;
  bool faultsArmed_;
  bool regular_;  // a disk file, whose reads never wait
  SignalWatch watch_;
  // kBufferSize, and the sentinel stop after the data with the slack of findLineStop
  static constexpr char kSentinel = '\n';
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0, end_ = 0;
  bool ended_ = false;   // no more data, or code 26 seen
  bool skipLf_ = false;  // the last line ended at a CR: a LF right after it belongs to it
  std::string partial_;  // a line begun but not ended yet
  std::string held_;     // the last line that ran over the end of the buffer
};

class BackgroundWriter;

// Bytes for a file descriptor, held until 64 KiB gather (512 KiB in the background). `append`
// takes all of its bytes or none: it flushes what was held first and fails before taking
// anything.
class BufferedSink {
 public:
  BufferedSink();
  ~BufferedSink();
  BufferedSink(const BufferedSink&) = delete;
  BufferedSink& operator=(const BufferedSink&) = delete;

  // From here on a full buffer goes out on a thread of its own while the next one fills (for
  // regular files: the copy into the page cache overlaps the program's work). A failure there
  // shows at the next full buffer, flush or finish; what it left goes out first on the retry.
  void writeInBackground();
  // Once writing in the background: the file's old content is emptied on the writer's thread,
  // before anything is written to it. 0, or errno when it was emptied here and that failed.
  int emptyFirst(int fd);
  // A write here that blocks (a pipe nobody reads) gives up with EINTR once the run is to end.
  void giveUpWhen(SignalWatch watch) { watch_ = watch; }
  bool emptying() const { return emptyingInFlight_; }
  // Waits for the emptying, then writes what a flush left held meanwhile; a failure of
  // either shows at the next write, flush or finish.
  void awaitEmptying(int fd);
  int append(std::string_view bytes, int fd) {  // 0, or errno with nothing taken
    if (!fits(bytes.size()))
      if (int err = makeRoom(bytes.size(), fd)) return err;
    put(bytes);
    return 0;
  }
  int appendLine(std::string_view text, int fd) {  // `text` and CR LF, as append
    if (!fits(text.size() + 2))
      if (int err = makeRoom(text.size() + 2, fd)) return err;
    putLine(text);
    return 0;
  }
  // `n` more bytes are taken without a flush: append then cannot fail, and put may be used.
  bool fits(size_t n) const { return size_ + n <= limit_; }
  // Where they fit.
  void put(std::string_view bytes) {
    char* at = data_.get() + size_;
    size_ += bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
  }
  void putLine(std::string_view text) {
    char* at = data_.get() + size_;
    size_ += text.size() + 2;
    at[text.size()] = '\r';
    at[text.size() + 1] = '\n';
    const size_t n = text.size();
    const char* from = text.data();
    if (n >= 8 && n <= 16) {  // most records: two overlapping moves
      std::uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + n - 8, 8);
      std::memcpy(at, &head, 8);
      std::memcpy(at + n - 8, &tail, 8);
      return;
    }
    std::memcpy(at, from, n);
  }
  // 0 or errno; what was written is gone, the rest stays (all of it while the old content
  // is still being emptied)
  int flush(int fd);
  // The flush before `fd` closes: a failure met in the background gets one more try.
  int finish(int fd);
  void discard();

 private:
  // Flushes when what is held and `n` more pass the limit; grows for a larger `n`.
  int makeRoom(size_t n, int fd);
  int writeHeld(int fd);
  // Gives the full buffer to the writer, once the one before it is out.
  int handOff(int fd);
  // The spare buffer, of the usual size, for the next to fill.
  void takeUsualSpare();
  // Puts the full buffer where the writer's unwritten rest would be, to go out once the
  // emptying is done.
  void queueHeld();
  // Waits for the writer, and writes what a failure of it left; the failure itself once.
  int settle(int fd);
  int collect();

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_;  // limit_, or more after a larger append
  size_t limit_ = kBufferSize;
  bool background_ = false;
  // The buffer the writer has, or had: [unwrittenFrom_, unwrittenEnd_) is still to go out.
  std::unique_ptr<char[]> spare_;
  size_t spareCapacity_ = 0;
  size_t unwrittenFrom_ = 0, unwrittenEnd_ = 0;
  bool inFlight_ = false;
  bool emptyingInFlight_ = false;  // the job in flight is the emptying
  bool emptyPending_ = false;      // the old content is not known to be gone
  bool flushOwed_ = false;         // a flush met the emptying and left its bytes held
  SignalWatch watch_;
  // Last, so that it stops before the buffers go.
  std::unique_ptr<BackgroundWriter> writer_;
};

// A host file written through a BufferedSink; flushed on close and when destroyed. A regular
// file is written in the background when `writeBehind` (the thread budget's).
class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(int fd, FaultProbe writeProbe, bool writeBehind = true);
  ~HostOutputFile() override;
  HostOutputFile(const HostOutputFile&) = delete;
  HostOutputFile& operator=(const HostOutputFile&) = delete;

  void write(std::string_view bytes) override;
  void writeLine(std::string_view text) override;
  void close() override;

 private:
  void checkWritable() const;
  // Every write that is not a plain copy into the buffer: a flush, an error, a fault probe.
  void writeSlowly(std::string_view bytes, bool addLineEnd);

  int fd_;
  FaultProbe probe_;
  bool faultsArmed_;
  BufferedSink sink_;
};

// Writes all of `bytes` to `fd`, retrying short writes; 0 or errno, `written` counts progress.
// With a watch, a non-blocking fd is waited on while full, and an interrupted or waiting write
// gives up (EINTR) when the run is to end; without one, EAGAIN is a failure like any other.
int writeAll(int fd, std::string_view bytes, size_t& written, const SignalWatch& watch = {});
// Takes the run's advisory lock on a regular file (exclusive to write, shared to read), without
// waiting: 0, or 55 when another run holds it. Devices and pipes are not locked, nor files
// on a file system without locks.
int lockFile(int fd, bool exclusive);
// Pipes, terminals and devices are written as the program goes, so that their failures
// show at the write that met them.
bool isRegularFile(int fd);

}  // namespace qx::platform

#include "platform/dos/host_files.h"

#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/devices/background_writer.h"
#include "platform/keys/keyboard.h"

namespace qx::platform {

int writeAll(int fd, std::string_view bytes, size_t& written, const SignalWatch& watch) {
  // The tenth of a second a full pipe is waited on before the watch is looked at again: a
  // signal that came just before a write cannot leave it blocked.
  constexpr int kPipeLookMs = 100;
  written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && watch.endRequested) {
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, kPipeLookMs);
      } else if (errno != EINTR) {
        return errno;
      }
      if (watch.ending()) return EINTR;
      continue;
    }
    written += static_cast<size_t>(n);
    // A signal cuts a blocked write short; the next one would block again.
    if (written < bytes.size() && watch.ending()) return EINTR;
  }
  return 0;
}

int lockFile(int fd, bool exclusive) {
  if (!isRegularFile(fd)) return 0;
  while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kFileAlreadyOpen : 0;
  }
  return 0;
}

bool isRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// ---- reading -----------------------------------------------------------------------------

namespace {
constexpr std::array<bool, 256> kStops = [] {
  std::array<bool, 256> stops{};
  stops['\n'] = stops['\r'] = stops['\x1a'] = true;
  return stops;
}();
}  // namespace

size_t findLineStopPlain(const char* data, size_t from) {
  while (!kStops[static_cast<unsigned char>(data[from])]) ++from;
  return from;
}

size_t findLineStop(const char* data, size_t from) {
#if defined(__SSE2__)
  // Sixteen bytes a time. The stops are the only codes up to 26 but for tabs and other control
  // codes, which are rare: one compare finds the candidates, the table sorts them out.
  const __m128i last = _mm_set1_epi8(26), zero = _mm_setzero_si128();
  for (size_t i = from;; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, last), zero)));
    for (; mask != 0; mask &= mask - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (kStops[static_cast<unsigned char>(data[at])]) return at;
    }
  }
#else
  return findLineStopPlain(data, from);
#endif
}

HostInputFile::HostInputFile(int fd, FaultProbe readProbe, SignalWatch watch)
    : fd_(fd),
      probe_(std::move(readProbe)),
      faultsArmed_(probe_.armed()),
      regular_(isRegularFile(fd)),
      watch_(watch),
      buf_(new char[kBufferSize + kLineStopSlack]()) {
  buf_[0] = kSentinel;
}

HostInputFile::~HostInputFile() { ::close(fd_); }

bool HostInputFile::refill() {
  for (;;) {
    ssize_t n = ::read(fd_, buf_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) {
      if (watch_.ending()) throw BreakPressed{};
      continue;
    }
    if (n < 0) {
      const int err = errno;
      buf_[end_] = kSentinel;  // whatever the failed read left there
      throw DosError(dosErrorFromErrno(err));
    }
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    buf_[end_] = kSentinel;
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

bool HostInputFile::atEnd() { return !lineAhead(); }

void HostInputFile::passLineEnd(size_t stop) {
  const char c = buf_[stop];
  if (c == '\x1a') {
    pos_ = stop;
    ended_ = true;
    return;
  }
  pos_ = stop + 1;
  if (c != '\r') return;
  // The LF of a CR LF is taken at once when it is at hand, so that a line starting inside the
  // buffer needs no further test.
  if (pos_ == end_)
    skipLf_ = true;
  else if (buf_[pos_] == '\n')
    ++pos_;
}

inline bool HostInputFile::takeWholeLine(std::string_view& line) {
  const size_t from = pos_;
  const size_t stop = findLineStop(buf_.get(), from);
  // The sentinel, or the code 26 that ends the file.
  if (stop == end_ || (stop == from && buf_[stop] == '\x1a')) return false;
  passLineEnd(stop);
  line = {buf_.get() + from, stop - from};
  return true;
}

std::string_view HostInputFile::takeLine() {
  const size_t stop = findLineStop(buf_.get(), pos_);
  // A begun line (partial_) only waits when the buffer is used up, so it goes on below.
  if (stop == end_) return takeLongLine(stop);
  const size_t from = pos_;
  passLineEnd(stop);
  return {buf_.get() + from, stop - from};
}

bool HostInputFile::readLine(std::string& line) {
  std::string_view text;
  if (faultsArmed_ || !takeWholeLine(text)) return readLineSlowly(line);
  line.assign(text.data(), text.size());
  return true;
}

bool HostInputFile::readLineSlowly(std::string& line) {
  checkFault();
  if (!lineAhead()) return false;
  const std::string_view text = takeLine();
  line.assign(text.data(), text.size());
  return true;
}

bool HostInputFile::readLineView(std::string_view& line) {
  if (!faultsArmed_ && takeWholeLine(line)) return true;
  return readLineViewSlowly(line);
}

bool HostInputFile::readLineViewSlowly(std::string_view& line) {
  if (!lineAhead()) return false;
  checkFault();
  line = takeLine();
  return true;
}

std::string_view HostInputFile::takeLongLine(size_t stop) {
  for (;;) {
    partial_.append(buf_.get() + pos_, stop - pos_);
    pos_ = stop;
    if (stop < end_) {
      passLineEnd(stop);
      break;
    }
    // A failure here keeps partial_: the retried read goes on from where this one stopped.
    if (!refill()) {
      ended_ = true;
      break;
    }
    stop = findLineStop(buf_.get(), pos_);
  }
  // Swapped, not moved: both buffers keep their room for the next long lines.
  held_.swap(partial_);
  partial_.clear();
  return held_;
}

// ---- writing -----------------------------------------------------------------------------

BufferedSink::BufferedSink() : data_(new char[kBufferSize]), capacity_(kBufferSize) {}

BufferedSink::~BufferedSink() = default;

void BufferedSink::writeInBackground() {
  background_ = true;
  limit_ = kBackgroundBufferSize;
  if (capacity_ < limit_) {
    std::unique_ptr<char[]> larger(new char[limit_]);
    std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = limit_;
  }
}

int BufferedSink::emptyFirst(int fd) {
  if (!writer_) writer_ = std::make_unique<BackgroundWriter>();
  if (!writer_->startEmptying(fd)) {
    background_ = false;  // no thread to be had: emptied here, as an open would
    limit_ = kBufferSize;
    return ::ftruncate(fd, 0) == 0 ? 0 : errno;
  }
  inFlight_ = emptyingInFlight_ = emptyPending_ = true;
  unwrittenFrom_ = unwrittenEnd_ = 0;
  return 0;
}

void BufferedSink::awaitEmptying(int fd) {
  if (!emptyingInFlight_) return;
  collect();  // a failure leaves emptyPending_: the next settle tries again and tells it
  if (flushOwed_) flush(fd);
}

int BufferedSink::makeRoom(size_t n, int fd) {
  if (size_ != 0 && size_ + n > limit_) {
    // While the old content is still being emptied the buffer takes more, a piece at a time.
    // While the old content is still being emptied, a full buffer waits in the spare's place
    // (the writer holds no buffer then), and the program goes on filling the other.
    if (emptyingInFlight_ && unwrittenFrom_ == unwrittenEnd_ && writer_->busy()) {
      queueHeld();
    } else if (int err = background_ ? handOff(fd) : flush(fd)) {
      return err;
    }
  }
  if (size_ + n > capacity_) {
    std::unique_ptr<char[]> larger(new char[size_ + n]);
    std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = size_ + n;
  }
  return 0;
}

void BufferedSink::takeUsualSpare() {
  // A buffer grown past the usual size (for one long write) goes once it is written: the run
  // keeps only usual ones.
  if (!spare_ || spareCapacity_ > limit_) {
    spare_.reset(new char[limit_]);
    spareCapacity_ = limit_;
  }
}

void BufferedSink::queueHeld() {
  takeUsualSpare();
  std::swap(data_, spare_);
  std::swap(capacity_, spareCapacity_);
  unwrittenFrom_ = 0;
  unwrittenEnd_ = size_;
  size_ = 0;
}

int BufferedSink::collect() {
  if (!inFlight_) return 0;
  inFlight_ = false;
  size_t written = 0;
  const int err = writer_->wait(written);
  if (emptyingInFlight_) {
    emptyingInFlight_ = false;
    if (err == 0) emptyPending_ = false;
    return err;
  }
  unwrittenFrom_ += written;
  return err;
}

int BufferedSink::settle(int fd) {
  if (int err = collect()) return err;
  // An emptying that failed on the writer's thread is tried again before anything is written.
  if (emptyPending_) {
    if (::ftruncate(fd, 0) != 0) return errno;
    emptyPending_ = false;
  }
  size_t written = 0;
  const int err =
      writeAll(fd, std::string_view(spare_.get() + unwrittenFrom_, unwrittenEnd_ - unwrittenFrom_),
               written, watch_);
  unwrittenFrom_ += written;
  return err;
}

int BufferedSink::handOff(int fd) {
  if (int err = settle(fd)) return err;
  if (!writer_) writer_ = std::make_unique<BackgroundWriter>();
  takeUsualSpare();
  if (!writer_->start(fd, std::string_view(data_.get(), size_))) {
    background_ = false;  // no thread to be had: written here, as before
    return writeHeld(fd);
  }
  std::swap(data_, spare_);
  std::swap(capacity_, spareCapacity_);
  unwrittenFrom_ = 0;
  unwrittenEnd_ = size_;
  size_ = 0;
  inFlight_ = true;
  return 0;
}

int BufferedSink::writeHeld(int fd) {
  size_t written = 0;
  int err = writeAll(fd, std::string_view(data_.get(), size_), written, watch_);
  std::memmove(data_.get(), data_.get() + written, size_ - written);
  size_ -= written;
  return err;
}

int BufferedSink::flush(int fd) {
  // While the old content is still being emptied, what is held waits for it, as a full
  // buffer's bytes would: the program does not stop for the emptying.
  if (emptyingInFlight_ && writer_->busy()) {
    flushOwed_ = true;
    return 0;
  }
  flushOwed_ = false;
  if (int err = settle(fd)) return err;
  return writeHeld(fd);
}

int BufferedSink::finish(int fd) {
  collect();  // already shown, or never to be: the rest is tried once more below
  return flush(fd);
}

void BufferedSink::discard() {
  collect();
  unwrittenFrom_ = unwrittenEnd_ = 0;
  size_ = 0;
}

HostOutputFile::HostOutputFile(int fd, FaultProbe writeProbe, bool writeBehind)
    : fd_(fd), probe_(std::move(writeProbe)), faultsArmed_(probe_.armed()) {
  if (writeBehind && isRegularFile(fd_)) sink_.writeInBackground();
}

HostOutputFile::~HostOutputFile() {
  if (fd_ < 0) return;
  sink_.finish(fd_);
  ::close(fd_);
}

void HostOutputFile::checkWritable() const {
  if (fd_ < 0) throw DosError(kBadFileNumber);  // written after close
  if (faultsArmed_)
    if (int err = probe_.check()) throw DosError(err);
}

void HostOutputFile::writeSlowly(std::string_view bytes, bool addLineEnd) {
  checkWritable();
  const int err = addLineEnd ? sink_.appendLine(bytes, fd_) : sink_.append(bytes, fd_);
  if (err) throw DosError(dosErrorFromErrno(err));
}

void HostOutputFile::write(std::string_view bytes) {
  if (fd_ < 0 || faultsArmed_ || !sink_.fits(bytes.size())) return writeSlowly(bytes, false);
  sink_.put(bytes);
}

void HostOutputFile::writeLine(std::string_view text) {
  if (fd_ < 0 || faultsArmed_ || !sink_.fits(text.size() + 2)) return writeSlowly(text, true);
  sink_.putLine(text);
}

void HostOutputFile::close() {
  if (fd_ < 0) return;
  if (int err = sink_.flush(fd_)) throw DosError(dosErrorFromErrno(err));
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && errno != EINTR) throw DosError(dosErrorFromErrno(errno));
}

}  // namespace qx::platform

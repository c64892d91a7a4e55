/*
 * Supplies the program's date, time and waiting, either from the machine's local time or from a
 * fixed moment given as text. makeClock picks between them: without options.clock it builds a
 * RealClock, otherwise it parses the text and builds a FrozenClock from the result. Both sources
 * use Moment, which dosDate and dosTime turn into text.
 */
#include "platform/clocks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform/host_services.h"
#include "platform/keys/keyboard.h"

namespace qx::platform {

namespace {

bool leapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, as it indexes the table; parseClockText tests the month before it calls
// this.
int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

Moment localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // std::tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace

std::optional<Moment> parseClockText(std::string_view text) {
  // Fixed shape: digits at fixed places, '-' ' ' ':' between them.
  constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  // Runs only after the shape check, so every character it reads is a digit and no value can be
  // negative.
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  Moment m{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  // The order matters: a month of 00 or 13 must fail before daysInMonth sees it. 2024-02-29
  // passes, 2023-02-29 does not.
  if (m.month < 1 || m.month > 12 || m.day < 1 || m.day > daysInMonth(m.year, m.month) ||
      m.hour > 23 || m.minute > 59 || m.second > 59)
    return std::nullopt;
  return m;
}

std::string dosDate(const Moment& m) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m.month, m.day, m.year);
  return buf;
}

std::string dosTime(const Moment& m) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", m.hour, m.minute, m.second);
  return buf;
}

std::string RealClock::date() {
  return dosDate(localNow());
}
std::string RealClock::time() {
  return dosTime(localNow());
}

void RealClock::sleepSeconds(int seconds) {
  if (!waits_ || seconds <= 0) return;
  // In short steps, so that Control-C is honoured within a step, not after the wait.
  constexpr auto kStep = std::chrono::milliseconds(20);
  // The steady clock keeps the wait's length right when the system time is changed meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (auto now = std::chrono::steady_clock::now(); now < end;
       now = std::chrono::steady_clock::now()) {
    if (breakCheck_ && breakCheck_()) throw BreakPressed{};
    // The last step is cut to the time left, so it asks for no more than the wait. std::min needs
    // its type named because the two durations differ in type.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kStep, end - now));
  }
  // Catches a break pressed during the last step, after which the loop does not check again.
  if (breakCheck_ && breakCheck_()) throw BreakPressed{};
}

std::unique_ptr<Clock> makeClock(const HostOptions& options, bool (*breakCheck)()) {
  if (!options.clock) return std::make_unique<RealClock>(breakCheck, !options.batch);
  auto m = parseClockText(*options.clock);
  // Text that does not parse is an error, not a reason to fall back to the real time.
  if (!m) throw std::invalid_argument("--clock wants 'YYYY-MM-DD HH:MM:SS': " + *options.clock);
  return std::make_unique<FrozenClock>(*m);
}

}  // namespace qx::platform

/*
 * Turns a command line into one finished run and its exit status. hostMain validates the options,
 * the drive directories and the key script before the terminal is opened, then runMachine
 * assembles a HostMachine through buildMachine and runProgramLoop runs sessions on it. Failures
 * travel up as exceptions and are turned into an Outcome, a status with a line of text, which is
 * printed after the machine has been destroyed. makeHeadlessHost goes through the same
 * buildMachine for callers that run the program themselves.
 */
#include "host_main.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "control/run_program.h"
#include "host_options_parse.h"
#include "platform/dos/dos_error.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/script_keyboard.h"
#include "platform/headless/stream_keys.h"
#include "platform/host.h"
#include "platform/host_services.h"
#include "platform/keys/key_file.h"
#include "platform/keys/key_script.h"
#include "platform/memory_figures.h"
#include "platform/screen/screen_log.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_session.h"
#include "platform/thread_budget.h"
#include "session/errors.h"
#include "session/session.h"
#include "session/version.h"

namespace qx::app {

namespace {

// These statuses are promised to the user in helpText, so a change here needs the same change
// there.
constexpr int kStatusStopped = 1;
constexpr int kStatusInputExhausted = 4;
constexpr int kStatusWrongOption = 64;
// 128 + 2, the number of SIGINT, so it fits the rule breakOutcome follows for other signals.
constexpr int kStatusBreak = 130;

std::string describe(const platform::DosError& e) {
  std::string text = "qxref: DOS error " + std::to_string(e.number);
  const std::string_view name = platform::dosErrorDescription(e.number);
  if (!name.empty()) text += " (" + std::string(name) + ")";
  if (!e.device.empty()) {
    text += " on " + e.device + ", status ";
    // Bit 7 is written first, so a status of 0x28 reads 00101000.
    for (int bit = 7; bit >= 0; --bit) text += (e.deviceStatus >> bit) & 1 ? '1' : '0';
  }
  return text + ", which the program did not handle";
}

// Redraws the terminal now and then for a keyboard that does not look at the terminal
// itself (a key script while the screen is drawn).
class RefreshingKeyboard : public platform::Keyboard {
 public:
  // Takes over the inner keyboard but merely refers to the console, which therefore has to outlive
  // this object.
  RefreshingKeyboard(std::unique_ptr<platform::Keyboard> inner, platform::Console& console)
      : inner_(std::move(inner)), console_(console) {}
  platform::Key readKey() override {
    // A read refreshes on each call, without the time limit that applies to polling.
    console_.refresh(true);
    return inner_->readKey();
  }
  void flush() override { inner_->flush(); }
  bool pollPauseKey() override {
    auto now = std::chrono::steady_clock::now();
    // Polls can come in a tight loop, so refreshes are kept at least 10 ms apart: polls at 0, 4
    // and 11 ms refresh at 0 and 11. The inner keyboard is still asked on each poll, so no key is
    // delayed by the limit.
    if (now - lastLook_ >= std::chrono::milliseconds(10)) {
      lastLook_ = now;
      console_.refresh(false);
    }
    return inner_->pollPauseKey();
  }

 private:
  std::unique_ptr<platform::Keyboard> inner_;
  platform::Console& console_;
  std::chrono::steady_clock::time_point lastLook_{};
};

// Everything that lives while the program runs, built in this order and torn down in
// reverse (the terminal after everything that may still use it).
class HostMachine : public platform::Host {
 public:
  // The machine is empty until buildMachine fills it. The accessors below dereference their
  // pointers unchecked, so none may be called before that has succeeded.
  HostMachine(platform::ScreenLog* log, std::string tail) : log_(log), tail_(std::move(tail)) {}
  platform::Console& console() override { return *console_; }
  platform::Keyboard& keyboard() override { return *keyboard_; }
  platform::Dos& dos() override { return *dos_; }
  platform::Clock& clock() override { return *clock_; }
  std::string commandTail() override { return tail_; }
  void logScreen(std::string_view reason) override {
    // The flush comes before the picture, so that the log sees the screen after the deferred
    // output. It also runs when there is no log.
    console_->flushDeferred();
    if (log_) log_->picture(reason);
  }

  // The declaration order matters: the display holds on to *memory_, the console is given
  // *display_, and the keyboard and DOS are given *console_. Members are destroyed from last to
  // first, so moving one could leave another with a reference to a dead object.
  std::unique_ptr<platform::MemorySampler> memory_;
  std::unique_ptr<platform::terminal::TerminalSession> session_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::Console> console_;
  std::unique_ptr<platform::Keyboard> keyboard_;
  std::unique_ptr<platform::Dos> dos_;
  std::unique_ptr<platform::Clock> clock_;

 private:
  // Not owned, and null without --screen-log; the owner must keep it alive as long as the machine.
  platform::ScreenLog* log_;
  std::string tail_;
};

// Fills in the machine of the options: the terminal unless headless; keys from the script,
// else from a standard input that is not a terminal, else from the terminal. False (with the
// reason) when the terminal cannot be had.
bool buildMachine(HostMachine* m, const platform::HostOptions& options,
                  std::vector<platform::ScriptStep> script, platform::ScreenLog* log,
                  std::string& why) {
  const bool stdinIsTerminal = isatty(STDIN_FILENO);
  // A given --clock also selects the fixed free-memory figures that the help promises.
  m->memory_ = std::make_unique<platform::MemorySampler>(options.clock.has_value());
  if (!options.headless) {
    m->session_ = platform::terminal::TerminalSession::open(why);
    // Leaves console_ and everything after it null, so the machine is unusable after a false
    // return.
    if (!m->session_) return false;
    m->display_ = std::make_unique<platform::terminal::TerminalDisplay>(*m->memory_, log,
                                                                        m->session_->colours());
  } else {
    m->display_ = std::make_unique<platform::headless::HeadlessDisplay>(*m->memory_, log);
  }
  // 7 is the monochrome video mode that --mono promises in the help; otherwise the mode is 3.
  m->console_ = std::make_unique<platform::Console>(*m->display_, options.mono ? 7 : 3);
  if (log) log->attach(*m->console_);

  std::unique_ptr<platform::Keyboard> keyboard;
  // Tests whether keys were given, not whether they hold text: an empty script still wins over
  // standard input and simply has no steps.
  if (options.keys) {
    keyboard = std::make_unique<platform::headless::ScriptKeyboard>(
        *m->console_, std::move(script), nullptr, &platform::terminal::interruptRequested);
  } else if (!stdinIsTerminal || options.headless) {
    // The same keyboard class with no steps and a feed that reads standard input instead. Headless
    // runs come here even when standard input is a terminal.
    keyboard = std::make_unique<platform::headless::ScriptKeyboard>(
        *m->console_, std::vector<platform::ScriptStep>{},
        std::make_unique<platform::headless::StreamKeyFeed>(STDIN_FILENO),
        &platform::terminal::interruptRequested);
  } else {
    keyboard = std::make_unique<platform::terminal::TerminalKeyboard>(*m->console_);
  }
  // Applies when the screen is drawn but the keys come from elsewhere, as with --keys on a
  // terminal or keys piped in. TerminalKeyboard and headless runs stay unwrapped.
  if (!options.headless && (options.keys || !stdinIsTerminal))
    keyboard = std::make_unique<RefreshingKeyboard>(std::move(keyboard), *m->console_);
  m->keyboard_ = std::move(keyboard);

  m->dos_ = platform::makeHostDos(options, *m->console_);
  m->clock_ = platform::makeClock(options);
  return true;
}

// The defaults, status 0 and no message, are the result when runProgram simply returns.
struct Outcome {
  int status = 0;
  std::string message;  // for standard error, once the terminal is given back
};

// Control-Break, or SIGTERM or SIGHUP taken the same way: the shell sees 128 + the signal.
Outcome breakOutcome() {
  // SIGTERM is 15 and so gives 143, SIGHUP is 1 and gives 129; both end without a message.
  if (int sig = platform::terminal::endingSignal()) return {128 + sig, ""};
  return {kStatusBreak, "qxref: stopped by Control-Break"};
}

// Runs the program, again after each restart on a fresh session, until it ends one way or
// another. The run closes its files on every way out.
Outcome runProgramLoop(platform::Host& host, const platform::ThreadBudget& threads,
                       const platform::WhereUsedOptions& whereUsed,
                       std::vector<std::string>& closingMessages) {
  for (;;) {
    // Built inside the loop so that nothing of the old session survives a restart, which is also
    // why whereUsed is set again on each pass. The constructor stands outside the try, so what it
    // throws goes to the handlers in runMachine.
    session::Session session(host, threads);
    session.whereUsed = whereUsed;
    Outcome out;
    bool restart = false;
    try {
      control::runProgram(session);
    } catch (const session::RestartRequested&) {
      restart = true;
    } catch (const session::ProgramExit& e) {
      out.status = e.status;
      // Taken here because the session dies at the end of this pass. The other endings leave the
      // caller's list untouched.
      closingMessages = std::move(session.closingMessages);
    } catch (const platform::InputExhausted& e) {
      out = {kStatusInputExhausted, e.message};
    } catch (const platform::BreakPressed&) {
      out = breakOutcome();
    } catch (const platform::DosError& e) {
      out = {kStatusStopped, describe(e)};
    }
    if (!restart) return out;
  }
}

std::string currentDirectory() {
  char buf[PATH_MAX];
  // getcwd fails when the directory has been removed or its path does not fit the buffer; the root
  // then stands in.
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

std::string executablePath(const char* argv0) {
  char buf[PATH_MAX];
  // readlink does not end the text with a zero byte, hence the string built from the returned
  // length. When the link cannot be read, argv0 is resolved, then used as it stands, and a missing
  // argv0 gives the bare program name.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
  if (argv0 && realpath(argv0, buf)) return buf;
  return argv0 ? argv0 : "qxref";
}

bool isDirectory(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a directory is accepted.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int wrongOption(const std::string& reason) {
  std::cerr << "qxref: " << reason << "\n" << usageText();
  return kStatusWrongOption;
}

// Builds the PC, runs the program on it and takes it down again; the terminal is given
// back before the caller reports anything.
// `closingMessages`: the lines a completed run leaves for standard error (--diagnostics).
Outcome runMachine(const platform::HostOptions& options, std::vector<platform::ScriptStep> script,
                   platform::ScreenLog* log, std::vector<std::string>& closingMessages) {
  // Declared outside the try so that it outlives the handlers and the closing picture can still be
  // taken; it is destroyed on return, which gives the terminal back.
  HostMachine m(log, options.commandTail);
  Outcome outcome;
  platform::terminal::watchInterrupt();
  try {
    std::string why;
    if (!buildMachine(&m, options, std::move(script), log, why))
      return {kStatusStopped, "qxref: " + why};
    outcome = runProgramLoop(m, platform::ThreadBudget::forOption(options.threads),
                             options.whereUsed, closingMessages);
  } catch (const platform::DosError& e) {
    outcome = {kStatusStopped, describe(e)};
  } catch (const platform::InputExhausted& e) {
    outcome = {kStatusInputExhausted, e.message};
  } catch (const platform::BreakPressed&) {
    outcome = breakOutcome();
  } catch (const std::bad_alloc&) {
    // Met where the program could not show it as its error 7 (the error screen itself).
    outcome = {kStatusStopped, "qxref: out of memory"};
  } catch (const std::exception& e) {
    outcome = {kStatusStopped, std::string("qxref: internal error: ") + e.what()};
  }
  // The console is null when building the machine threw before creating it.
  if (log && m.console_) {
    m.console_->flushDeferred();
    log->picture("end");
  }
  return outcome;
}

}  // namespace

std::unique_ptr<platform::Host> makeHeadlessHost(platform::HostOptions options,
                                                 std::vector<platform::ScriptStep> script,
                                                 platform::ScreenLog* log) {
  options.headless = true;
  // Without this, buildMachine would read the process's own standard input. The value itself is
  // not parsed here: the keys typed are those in script.
  if (!options.keys) options.keys = "";
  auto m = std::make_unique<HostMachine>(log, options.commandTail);
  std::string why;
  buildMachine(m.get(), options, std::move(script), log, why);  // headless: cannot fail
  return m;
}

int hostMain(int argc, char** argv) {
  // With argc 0 both ends of the range are argv, which gives an empty list.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ParsedHostOptions parsed = parseHostOptions(args, &platform::parseFaultSpec);
  switch (parsed.action) {
    case ParsedHostOptions::Action::wrong:
      return wrongOption(parsed.error);
    case ParsedHostOptions::Action::help:
      std::cout << helpText();
      return 0;
    case ParsedHostOptions::Action::version:
      std::cout << "qxref " << session::kVersionText << "\n";
      return 0;
    case ParsedHostOptions::Action::run:
      break;
  }
  platform::HostOptions& options = parsed.options;
  options.startDirectory = currentDirectory();
  options.executablePath = executablePath(argc > 0 ? argv[0] : nullptr);
  // The parser has checked just the form L=DIR; whether the directory exists is settled here,
  // before the run starts.
  for (const auto& [letter, dir] : options.drives)
    if (!isDirectory(dir))
      return wrongOption(std::string("--drive ") + letter + ": " + dir + " is not a directory");

  if (parsed.keysFile) {
    platform::KeyFileText file = platform::readKeyFile(*parsed.keysFile);
    if (!file.error.empty()) return wrongOption("--keys-file: " + file.error);
    // From here a key file is handled like --keys text. Nothing is overwritten, since the parser
    // keeps whichever of the two options came last and clears the other.
    options.keys = std::move(file.text);
  }
  std::vector<platform::ScriptStep> script;
  if (options.keys) {
    platform::ParsedKeyScript p = platform::parseKeyScript(*options.keys);
    if (!p.error.empty()) return wrongOption(p.error);
    script = std::move(p.steps);
  }
  // Must be settled before runMachine, because buildMachine decides from it whether to open the
  // terminal.
  options.headless = options.headless || !isatty(STDOUT_FILENO);

  // Lives in this function, so it outlasts the machine that holds a plain pointer to it.
  std::unique_ptr<platform::ScreenLog> log;
  try {
    if (!options.screenLog.empty()) log = std::make_unique<platform::ScreenLog>(options.screenLog);
  } catch (const std::exception& e) {
    return wrongOption(std::string("--screen-log: ") + e.what());
  }
  std::vector<std::string> closingMessages;
  Outcome outcome = runMachine(options, std::move(script), log.get(), closingMessages);
  for (const std::string& line : closingMessages) std::cerr << line << "\n";
  if (!outcome.message.empty()) std::cerr << outcome.message << "\n";
  return outcome.status;
}

}  // namespace qx::app

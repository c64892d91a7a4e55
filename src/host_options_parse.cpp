/*
 * Turns the words after the program name into a ParsedHostOptions: settings with a DOS command
 * tail, a request for help or the version, or a one-line reason for refusal. parseHostOptions
 * walks the words once, finds each option in kOptions, collects its value and hands both to apply,
 * which checks and stores it; the first refusal ends the walk. The checks made here concern the
 * text alone, so whether a named file or directory exists is left to the caller. The usage and
 * help texts are kept here too and must follow changes to the options.
 */
#include "host_options_parse.h"

#include <array>
#include <string>
#include <string_view>

namespace qx::app {

namespace {

// A new option needs an enumerator here, a row in kOptions and a case in apply. Without the case,
// apply would accept the option and do nothing.
enum class Opt {
  keys,
  keysFile,
  headless,
  screenLog,
  clock,
  printer,
  printerEncoding,
  drive,
  mono,
  threads,
  fault,
  xref,
  tags,
  diagnostics,
  help,
  version
};

// The name includes its leading dashes, as it is compared with the word as typed.
struct OptionName {
  std::string_view name;
  Opt opt;
  // When true, the option may consume the following word; when false, "=" after the name is
  // refused.
  bool takesValue;
};

// The size is written out, so it has to grow with the rows. Names are matched exactly: case counts
// and abbreviations are unknown options.
constexpr std::array<OptionName, 16> kOptions = {{
    {"--keys", Opt::keys, true},
    {"--keys-file", Opt::keysFile, true},
    {"--headless", Opt::headless, false},
    {"--screen-log", Opt::screenLog, true},
    {"--clock", Opt::clock, true},
    {"--printer", Opt::printer, true},
    {"--printer-encoding", Opt::printerEncoding, true},
    {"--drive", Opt::drive, true},
    {"--mono", Opt::mono, false},
    {"--threads", Opt::threads, true},
    {"--fault", Opt::fault, true},
    {"--xref", Opt::xref, true},
    {"--tags", Opt::tags, true},
    {"--diagnostics", Opt::diagnostics, false},
    {"--help", Opt::help, false},
    {"--version", Opt::version, false},
}};

// Changes A to Z and leaves other bytes alone, so the result does not depend on the locale.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // An empty text has no wrong character but is no number either.
  return !s.empty();
}

// The most --threads takes: far beyond what any part of a run can use.
constexpr unsigned kMostThreads = 1024;

// Checks nothing: the caller must have passed the text through allDigits and kept it short enough
// for an int. validClockText uses it for at most four digits.
int number(std::string_view s) {
  int n = 0;
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

// The value of --threads, or 0 when it is not a number from 1 to kMostThreads (a long run of
// digits stops at the bound before it could overflow).
unsigned threadCount(std::string_view s) {
  if (!allDigits(s)) return 0;
  unsigned n = 0;
  for (char c : s) {
    n = n * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit: "99999" gives 9, 99, 999, 9999 and stops there. Leading zeros do no
    // harm, so "0008" is 8.
    if (n > kMostThreads) return 0;
  }
  return n;
}

// "lpt1", "LPT2:", "prn" -> "lpt1" ... ; empty when not a printer device.
std::string printerDevice(std::string_view dev) {
  std::string d = lowerAscii(dev);
  // Drops one colon: "LPT2:" becomes "lpt2", while "lpt1::" keeps one and is refused.
  if (!d.empty() && d.back() == ':') d.pop_back();
  if (d == "prn") return "lpt1";
  if (d == "lpt1" || d == "lpt2" || d == "lpt3") return d;
  return {};
}

// Applies one option; returns the reason when its value is wrong.
std::string apply(ParsedHostOptions& out, const OptionName& o, const std::string& value,
                  FaultParser parseFault) {
  // An empty return means the option was accepted, so each refusal has to carry some text.
  platform::HostOptions& h = out.options;
  switch (o.opt) {
    case Opt::keys:
      h.keys = value;
      // Each of the two key options clears what the other set, so the last one wins: --keys x
      // --keys-file f leaves just the file.
      h.keysFromStdin = false;
      out.keysFile.reset();
      return {};
    case Opt::keysFile:
      if (value.empty()) return "--keys-file needs a file name (\"-\" for standard input)";
      // The file is not read here; its name waits in keysFile until hostMain loads it.
      h.keys.reset();
      h.keysFromStdin = value == "-";
      out.keysFile = value;
      return {};
    case Opt::headless:
      h.headless = true;
      return {};
    case Opt::screenLog:
      if (value.empty()) return "--screen-log needs a file name";
      h.screenLog = value;
      return {};
    case Opt::clock:
      if (!validClockText(value)) return "--clock wants 'YYYY-MM-DD HH:MM:SS', not '" + value + "'";
      h.clock = value;
      return {};
    case Opt::printer: {
      // Splits at the first "=", so the target may contain more of them: "prn=a=b" sends lpt1 to
      // "a=b".
      auto eq = value.find('=');
      std::string dev = eq == std::string::npos ? "" : printerDevice(value.substr(0, eq));
      // Without "=" the device is empty, which settles the test before eq + 1 is looked at. With
      // "lpt1=" eq is 4 and the size 5, so the missing target is caught by 5 >= 5.
      if (dev.empty() || eq + 1 >= value.size())
        return "--printer wants DEV=TARGET with DEV lpt1, lpt2, lpt3 or prn, not '" + value + "'";
      // prn and lpt1 share one key, so the later of the two replaces the earlier.
      h.printers[dev] = value.substr(eq + 1);
      return {};
    }
    case Opt::printerEncoding: {
      std::string v = lowerAscii(value);
      if (v != "cp437" && v != "utf8")
        return "--printer-encoding is cp437 or utf8, not '" + value + "'";
      h.printerUtf8 = v == "utf8";
      return {};
    }
    case Opt::drive: {
      char letter = value.empty() ? 0 : value[0];
      if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
      // The length is tested first, which makes value[1] valid and also refuses "C=" with no
      // directory. "c=/src" passes and is stored as drive C with "/src".
      if (value.size() < 3 || value[1] != '=' || letter < 'A' || letter > 'Z')
        return "--drive wants L=DIR with a drive letter L, not '" + value + "'";
      h.drives[letter] = value.substr(2);
      return {};
    }
    case Opt::mono:
      h.mono = true;
      return {};
    case Opt::threads:
      // 0 marks a refused value, so --threads 0 gets the same message as text that is no number.
      h.threads = threadCount(value);
      if (h.threads == 0)
        return "--threads wants a number from 1 to " + std::to_string(kMostThreads) + ", not '" +
               value + "'";
      return {};
    case Opt::fault: {
      std::optional<platform::FaultSpec> f = parseFault(value);
      if (!f) return "--fault wants OPERATION[:TARGET]=ERROR[@N][xCOUNT], not '" + value + "'";
      // Repeated --fault options add up, in the order given, instead of replacing each other.
      h.faults.push_back(*f);
      return {};
    }
    case Opt::xref:
      if (value.empty()) return "--xref needs a file name";
      h.whereUsed.xrefPath = value;
      return {};
    case Opt::tags:
      if (value.empty()) return "--tags needs a file name";
      h.whereUsed.tagsPath = value;
      return {};
    case Opt::diagnostics:
      h.whereUsed.diagnostics = true;
      return {};
    case Opt::help:
      // Of --help and --version the first one wins. Parsing goes on after either, so a wrong
      // option further along still turns the result into wrong.
      if (out.action == ParsedHostOptions::Action::run)
        out.action = ParsedHostOptions::Action::help;
      return {};
    case Opt::version:
      if (out.action == ParsedHostOptions::Action::run)
        out.action = ParsedHostOptions::Action::version;
      return {};
  }
  return {};
}

}  // namespace

bool validClockText(const std::string& t) {
  // The length comes first, since the fixed positions after it are read without further checks.
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
    return false;
  std::string_view s(t);
  // Each pair is the start and length of a field. Confirming the digits here is what allows number
  // to skip its own checks.
  for (auto [pos, len] : {std::pair{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}})
    if (!allDigits(s.substr(pos, len))) return false;
  int year = number(s.substr(0, 4)), month = number(s.substr(5, 2)), day = number(s.substr(8, 2));
  int hour = number(s.substr(11, 2)), minute = number(s.substr(14, 2)),
      second = number(s.substr(17, 2));
  // The month has to be in range before it is used as an index into kDays. A second of 60 is
  // refused, so leap seconds cannot be given.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  // February counts 29 days here; the return line takes the 29th away in common years.
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2024 and 2000 are leap years, 1900 and 2023 are not, so 2023-02-29 passes the table but is
  // still refused.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] && !(month == 2 && day == 29 && !leap);
}

ParsedHostOptions parseHostOptions(const std::vector<std::string>& args, FaultParser parseFault) {
  ParsedHostOptions out;
  std::string tail;
  // Blanks inside a word are kept as they are, so the finished tail no longer tells where one word
  // ended.
  auto addTail = [&](const std::string& w) {
    if (!tail.empty()) tail += ' ';
    tail += w;
  };
  // Returns a copy of out as it stands: options accepted earlier stay in it, but the command tail
  // has not been stored yet.
  auto wrong = [&](std::string reason) {
    out.action = ParsedHostOptions::Action::wrong;
    out.error = std::move(reason);
    return out;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& w = args[i];
    // Words with a single dash or a slash go to the tail, and options may still follow them:
    // "/n=A.BAS --mono" sets both.
    if (optionsEnded || !w.starts_with("--")) {
      addTail(w);
      continue;
    }
    if (w == "--") {
      // The lone "--" itself is dropped. A second one is caught by the test above and joins the
      // tail.
      optionsEnded = true;
      continue;
    }
    auto eq = w.find('=');
    // Without "=" eq is npos and the name is the whole word. "--keys=a=b" splits into "--keys"
    // and, further down, "a=b".
    std::string_view name = std::string_view(w).substr(0, eq);
    const OptionName* found = nullptr;
    for (const OptionName& o : kOptions)
      if (o.name == name) found = &o;
    if (!found) return wrong("unknown option " + std::string(name));
    std::string value;
    if (found->takesValue) {
      if (eq != std::string::npos) {
        value = w.substr(eq + 1);
      } else if (i + 1 < args.size()) {
        // The next word is taken whatever it looks like, so "--keys --mono" types the text
        // "--mono". Both w and name still refer to the option's own word after the index moves on.
        value = args[++i];
      } else {
        return wrong(std::string(name) + " needs a value");
      }
    } else if (eq != std::string::npos) {
      // Refuses "--mono=1" rather than dropping the "1" silently.
      return wrong(std::string(name) + " takes no value");
    }
    std::string reason = apply(out, *found, value, parseFault);
    if (!reason.empty()) return wrong(reason);
  }
  // Reached for help and version as well as for a run.
  out.options.commandTail = tail;
  return out;
}

// Printed after the reason when an option is refused. Its first line also opens helpText, so the
// two change together.
std::string usageText() {
  return "usage: qxref [HOST OPTION]... [--] [DOS COMMAND TAIL]...\n"
         "       qxref /n=PROG.BAS    (qxref --help tells more)\n";
}

// Repeats facts that the code holds elsewhere: the thread limit of kMostThreads, the accepted
// value forms in apply, and the exit statuses 1, 4, 64 and 130 from the host's constants. None of
// them is inserted from the code, so each has to be updated here by hand.
std::string helpText() {
  return "usage: qxref [HOST OPTION]... [--] [DOS COMMAND TAIL]...\n"
         "\n"
         "Prints a cross-reference listing of a PowerBASIC program. Words that do not begin\n"
         "with \"--\", and every word after a lone \"--\", form the DOS command tail, joined by\n"
         "single blanks: \"/n=PROG.BAS\" names the main source.\n"
         "\n"
         "Host options (a value follows as the next word or after \"=\"):\n"
         "  --keys TEXT            type these keys instead of reading the terminal\n"
         "  --keys-file FILE       the same from a file; \"-\" is standard input\n"
         "  --headless             never draw on the terminal (implied when standard output\n"
         "                         is not a terminal)\n"
         "  --screen-log FILE      append a picture of the screen at every wait and at the end\n"
         "  --clock 'YYYY-MM-DD HH:MM:SS'\n"
         "                         a frozen clock: this moment always, waits return at once,\n"
         "                         and fixed free-memory figures\n"
         "  --printer DEV=TARGET   DEV lpt1, lpt2, lpt3 or prn; TARGET a file, |COMMAND (run\n"
         "                         by /bin/sh, fed the printer stream) or lp:QUEUE\n"
         "                         (default: lptN.prn in the starting directory)\n"
         "  --printer-encoding cp437|utf8\n"
         "                         printer bytes as they are (default) or as UTF-8\n"
         "  --drive L=DIR          drive letter L is host directory DIR (C: is / by default)\n"
         "  --mono                 the display reports video mode 7 (monochrome)\n"
         "  --threads N            at most N threads, 1 to 1024 (default: the processors\n"
         "                         this process may use); 1: no helper thread at all\n"
         "  --fault SPEC           make a host operation fail, for tests (below)\n"
         "  --xref FILE            write where each name is defined and used, as JSON, when\n"
         "                         the run completes\n"
         "  --tags FILE            write a tags file of the definitions (vim -t, readtags)\n"
         "  --diagnostics          at the end, print undefined targets, duplicates and unused\n"
         "                         names on standard error as FILE:LINE: messages\n"
         "  --help, --version      print and exit\n"
         "\n"
         "Key scripts: plain characters are keys as typed, a line end is Enter; names in\n"
         "braces, in any case: {Enter} {Esc} {ScrollLock} {Up} {Down} {Left} {Right} {End}\n"
         "{Insert} {Home} {PgUp} {PgDn} {Backspace} {Tab} {F1}..{F10} {Ctrl-Break} {{} (a\n"
         "brace). {Wait:TEXT} holds the next key until TEXT stands on the screen. Keys are\n"
         "typed only when the program reads the keyboard; Esc and Scroll Lock also when it\n"
         "looks for the pause keys and that key is next. When no key is left, the run ends\n"
         "with status 4. A standard input that is not a terminal is read the same way, but\n"
         "byte by byte: braces are plain characters there, and code 3 is Control-Break.\n"
         "\n"
         "Fault SPEC: OPERATION[:TARGET]=ERROR[@N][xCOUNT]\n"
         "  OPERATION  open, create, read, write, remove, printer-open, printer-write, dir,\n"
         "             chdrive or search\n"
         "  TARGET     part of the DOS path or device name, in any case (default: any)\n"
         "  ERROR      the DOS error number to raise\n"
         "  @N         the N-th matching operation fails first (default 1)\n"
         "  xCOUNT     that many in a row fail (default 1; 0: every one from then on)\n"
         "  e.g. --fault write:PROG.$$4=61@100   --fault printer-write=27x2\n"
         "\n"
         "Exit status: 0 done, 1 stopped by an error, 2 file blank, 3 stopped from the pause\n"
         "menu, 4 the keys ran out, 64 a wrong host option, 130 Control-Break.\n";
}

}  // namespace qx::app

/*
 * Checks parseHostOptions, with helpText and validClockText, purely through what they return. Each
 * test passes a list of arguments to the local parse, which adds a small fault parser, and then
 * compares the action, the options and the reason given. The tests share no state, so their order
 * does not matter.
 */
#include "host_options_parse.h"

#include <gtest/gtest.h>

namespace qx::app {
namespace {

using Action = ParsedHostOptions::Action;

// Stands in for the real fault syntax: "op=N" only.
std::optional<platform::FaultSpec> fakeFault(const std::string& text) {
  auto eq = text.find('=');
  // The npos test has to come first, since npos + 1 wraps to 0. The second half refuses a missing
  // number: in "write=" the sign is at 5 and the size is 6.
  if (eq == std::string::npos || eq + 1 >= text.size()) return std::nullopt;
  // std::stoi throws on text that does not begin with a number, so a test must put digits after
  // the sign.
  return platform::FaultSpec{text.substr(0, eq), "", std::stoi(text.substr(eq + 1))};
}

ParsedHostOptions parse(std::vector<std::string> args) { return parseHostOptions(args, fakeFault); }

TEST(HostOptionsParse, OptionsAndTheCommandTail) {
  // Values come both ways here, as the next argument and after '='. In "--printer=lpt3:=|cat" the
  // first '=' ends the option's name and the second ends the device's.
  ParsedHostOptions p =
      parse({"--headless", "/n=A.BAS", "--clock", "2026-01-02 03:04:05", "--printer", "PRN=out.prn",
             "--printer=lpt3:=|cat", "--drive", "w=/tmp", "--mono", "--fault", "write=61",
             "--screen-log=s.log", "--printer-encoding", "UTF8", "x", "--", "--keys", "y"});
  ASSERT_EQ(p.action, Action::run) << p.error;
  const platform::HostOptions& h = p.options;
  // Whatever is not an option joins the tail in its order, parted by blanks. The "--" itself is
  // dropped, and "--keys" after it is plain text.
  EXPECT_EQ(h.commandTail, "/n=A.BAS x --keys y");
  EXPECT_TRUE(h.headless);
  EXPECT_TRUE(h.mono);
  EXPECT_TRUE(h.printerUtf8);
  EXPECT_EQ(h.clock, "2026-01-02 03:04:05");
  // Devices are filed under one spelling: PRN becomes lpt1, and "lpt3:" loses its colon.
  EXPECT_EQ(h.printers.at("lpt1"), "out.prn");
  EXPECT_EQ(h.printers.at("lpt3"), "|cat");
  EXPECT_EQ(h.drives.at('W'), "/tmp");
  // Asserted, not expected, because the next line indexes the first element.
  ASSERT_EQ(h.faults.size(), 1u);
  EXPECT_EQ(h.faults[0].error, 61);
  EXPECT_EQ(h.screenLog, "s.log");
  EXPECT_FALSE(h.keys);
}

TEST(HostOptionsParse, KeySources) {
  ParsedHostOptions a = parse({"--keys", "{Enter}y"});
  EXPECT_EQ(a.options.keys, "{Enter}y");
  EXPECT_FALSE(a.keysFile);
  ParsedHostOptions b = parse({"--keys", "x", "--keys-file", "-"});
  // The two key sources replace each other and the later one wins, so the earlier "x" is gone.
  EXPECT_FALSE(b.options.keys);
  EXPECT_TRUE(b.options.keysFromStdin);
  EXPECT_EQ(b.keysFile, "-");
  ParsedHostOptions c = parse({"--keys-file", "k.txt", "--keys="});
  EXPECT_EQ(c.options.keys, "");
  EXPECT_FALSE(c.keysFile);
}

TEST(HostOptionsParse, HelpAndVersion) {
  EXPECT_EQ(parse({"/n=X", "--version"}).action, Action::version);
  // With both asked for, help is the answer; after "--" neither would count as an option.
  EXPECT_EQ(parse({"--help", "--version"}).action, Action::help);
  EXPECT_EQ(parse({"--", "--help"}).action, Action::run);
  EXPECT_NE(helpText().find("OPERATION[:TARGET]=ERROR[@N][xCOUNT]"), std::string::npos);
}

TEST(HostOptionsParse, WrongOptionsGiveOneLineReasons) {
  // The rows cover an unknown option, a missing value, a value given to a switch, impossible or
  // misshapen clock texts, and devices or drives that do not exist or lack their '='.
  const std::vector<std::vector<std::string>> wrong = {
      {"--bogus"},
      {"--keys"},
      {"--headless=1"},
      {"--clock", "2026-02-30 00:00:00"},
      {"--clock", "2026-01-02T03:04:05"},
      {"--clock", "2026-01-02 24:00:00"},
      {"--printer", "lpt4=x"},
      {"--printer", "lpt1="},
      {"--printer", "lpt1"},
      {"--printer-encoding", "latin1"},
      {"--drive", "1=/tmp"},
      {"--drive", "W:/tmp"},
      {"--drive", "W="},
      {"--fault", "nonsense"},
      {"--screen-log", ""},
  };
  for (const auto& args : wrong) {
    ParsedHostOptions p = parse(args);
    // Only the option's name is printed on failure, so rows that share an option look alike in the
    // output.
    EXPECT_EQ(p.action, Action::wrong) << args[0];
    EXPECT_FALSE(p.error.empty()) << args[0];
    EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
  }
}

// A count from 1 to 1024; anything else is wrong, with the range in the reason. Unset, the
// option leaves the count to the processors (0).
TEST(HostOptionsParse, ThreadCounts) {
  EXPECT_EQ(parse({"/n=X"}).options.threads, 0u);
  // Leading zeros are allowed and do not mean octal: "0016" is 16, not 14.
  const std::pair<std::string, unsigned> good[] = {
      {"1", 1}, {"4", 4}, {"0016", 16}, {"1024", 1024}};
  for (const auto& [text, count] : good) {
    ParsedHostOptions p = parse({"--threads", text});
    ASSERT_EQ(p.action, Action::run) << text << ": " << p.error;
    EXPECT_EQ(p.options.threads, count) << text;
  }
  // A repeated option takes its last value.
  EXPECT_EQ(parse({"--threads=2", "--threads", "3"}).options.threads, 3u);
  // The twenty-digit number exceeds even 64 bits, so it must be refused, not wrapped into the
  // range.
  for (const std::string text : {"0", "1025", "", "-1", "+2", "2x", " 2", "99999999999999999999"}) {
    ParsedHostOptions p = parse({"--threads", text});
    EXPECT_EQ(p.action, Action::wrong) << text;
    EXPECT_EQ(p.error, "--threads wants a number from 1 to 1024, not '" + text + "'");
  }
  EXPECT_NE(helpText().find("--threads N"), std::string::npos);
}

TEST(HostOptionsParse, ClockTexts) {
  // 2024 is a leap year and 2023 is not, so the same day passes here and fails in the next check.
  EXPECT_TRUE(validClockText("2024-02-29 23:59:59"));
  EXPECT_FALSE(validClockText("2023-02-29 12:00:00"));
  EXPECT_FALSE(validClockText("2026-13-01 12:00:00"));
  // Each field has a fixed width: a month of one digit is refused even though its value is
  // possible.
  EXPECT_FALSE(validClockText("2026-1-01 12:00:00"));
}

// Unattended runs and the settings of one run: their values, and the accepted range in the
// reason when a value lies outside it.
TEST(HostOptionsParse, BatchAndOneRunSettings) {
  ParsedHostOptions p = parse({"--batch", "--no-includes", "--erase-work-file", "--quiet",
                               "--width=256", "--length", "OFF", "--lpi", "8", "--select-printer",
                               "LPT3:", "--setup-file", "s.qk", "/n=A.BAS"});
  ASSERT_EQ(p.action, Action::run) << p.error;
  const platform::HostOptions& h = p.options;
  EXPECT_TRUE(h.batch);
  EXPECT_FALSE(h.includes);
  EXPECT_TRUE(h.eraseWorkFile);
  EXPECT_TRUE(h.quiet);
  EXPECT_EQ(h.width, 256);
  // "OFF" is read without regard to case and is stored as 0, a value that cannot be given as a
  // number.
  EXPECT_EQ(h.length, 0);
  EXPECT_EQ(h.linesPerInch, 8);
  EXPECT_EQ(h.printerChoice, 3);
  EXPECT_EQ(h.setupFile, "s.qk");
  EXPECT_EQ(parse({"--length", "32767", "--width", "1", "--select-printer", "2"}).options.length,
            32767);
  EXPECT_EQ(parse({"/n=A.BAS"}).options.includes, true);

  // The reasons are compared whole, so a change of wording must be made here too. Values just
  // outside a limit (0 and 257, 32768) pin both the check and the range it names. "prn" is refused
  // here although --printer accepts it.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{"--width", "0"}, "--width wants a number from 1 to 256, not '0'"},
      {{"--width", "257"}, "--width wants a number from 1 to 256, not '257'"},
      {{"--width", "99999999999999999999"},
       "--width wants a number from 1 to 256, not '99999999999999999999'"},
      {{"--length", "32768"}, "--length wants a number from 1 to 32767 or 'off', not '32768'"},
      {{"--length", "on"}, "--length wants a number from 1 to 32767 or 'off', not 'on'"},
      {{"--lpi", "7"}, "--lpi wants 6 or 8, not '7'"},
      {{"--select-printer", "lpt4"},
       "--select-printer wants lpt1, lpt2 or lpt3 (1 to 3), not 'lpt4'"},
      {{"--select-printer", "prn"},
       "--select-printer wants lpt1, lpt2 or lpt3 (1 to 3), not 'prn'"},
      {{"--setup-file", ""}, "--setup-file needs a file name"},
      {{"--batch=1"}, "--batch takes no value"},
  };
  for (const auto& [args, reason] : wrong) {
    ParsedHostOptions q = parse(args);
    EXPECT_EQ(q.action, Action::wrong) << args[0];
    EXPECT_EQ(q.error, reason);
  }
}

}  // namespace
}  // namespace qx::app

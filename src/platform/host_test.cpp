/*
 * Checks how the host turns typed keys into an answer line and how it reports its waits. The tests
 * run a TestHost on a key script, so no real keyboard or clock takes part. A script must be set
 * before the call that reads it, and the cursor placed before the prompt, because the tests then
 * compare exact screen rows with the returned answer.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include "platform/keys/input_answer.h"
#include "platform/testing_host.h"

namespace qx::platform {
namespace {

TEST(InputAnswer, AsBasicInputTakesOneString) {
  // The sixth case shows that a comma inside quotes does not cut an answer that starts unquoted:
  // the cut comes at the second comma, after "now".
  const std::pair<std::string, std::string> cases[] = {
      {"y", "y"},
      {"   yes  ", "yes"},
      {"a,b", "a"},
      {"\"a,b\" rest", "a,b"},
      {"  \"open", "open"},
      {"say \"x,y\" now, more", "say \"x,y\" now"},
      {"", ""},
      {"   ", ""},
      {",x", ""},
  };
  for (const auto& [typed, answer] : cases) EXPECT_EQ(inputAnswer(typed), answer) << typed;
}

TEST(HostInput, EchoesEditsAndEndsTheLine) {
  testing::TestHost host;
  // Backspace takes back the b, while Up and the tab leave no trace, so a, c and d remain.
  host.script("ab{Backspace}c{Up}\td{Enter}");
  host.console().locate(22, 1);
  EXPECT_EQ(host.inputLine("Name? ").answer, "acd");
  // The tenth character must be blank.
  EXPECT_EQ(host.console().rowText(0, 22).substr(0, 10), "Name? acd ");
  EXPECT_EQ(host.console().cursorRow(), 23);
  EXPECT_EQ(host.reasons, std::vector<std::string>{"line"});
  EXPECT_EQ(host.prompts, std::vector<std::string>{"Name? "});
}

TEST(HostInput, BackspaceCrossesTheWrap) {
  testing::TestHost host;
  // After 75 dots, five x fill columns 76 to 80 and the sixth opens row 4. The two backspaces
  // remove that one and the x in column 80, so y lands in column 80 and z starts row 4.
  host.script(std::string(6, 'x') + "{Backspace}{Backspace}yz\n");
  host.console().locate(3, 1);
  EXPECT_EQ(host.inputLine(std::string(75, '.')).answer, "xxxxyz");
  EXPECT_EQ(host.console().rowText(0, 3).substr(75), "xxxxy");
  EXPECT_EQ(host.console().rowText(0, 4).substr(0, 2), "z ");
}

// The pause keys belong to the traps: they neither edit nor end the line, they are noted.
TEST(HostInput, PauseKeysAreNotedNotTyped) {
  struct Case {
    std::string keys;
    std::string answer;
    bool paused;
  };
  const Case cases[] = {
      {"ab{Esc}c\n", "abc", true},
      {"{ScrollLock}y\n", "y", true},
      {"y{Esc}{Esc}\n", "y", true},
      {"y{F1}\n", "y", false},
  };
  for (const Case& c : cases) {
    testing::TestHost host;
    host.script(c.keys);
    host.console().locate(22, 1);
    const Host::TypedLine line = host.inputLine("? ");
    EXPECT_EQ(line.answer, c.answer) << c.keys;
    EXPECT_EQ(line.pauseKeyTyped, c.paused) << c.keys;
    // The row is compared over six columns, so a character echoed for a pause key would show.
    // Answers here must stay within four characters, or the padding length would wrap around.
    EXPECT_EQ(host.console().rowText(0, 22).substr(0, 6),
              "? " + c.answer + std::string(4 - c.answer.size(), ' '))
        << c.keys;
  }
}

TEST(HostInput, RunningOutDuringALineEndsTheRun) {
  testing::TestHost host;
  // The script has no Enter, so the line can't be completed.
  host.script("ab");
  EXPECT_THROW(host.inputLine("? "), InputExhausted);
}

TEST(HostWaits, KeysAndSleepsArePictured) {
  testing::TestHost host;
  host.script("q");
  EXPECT_EQ(host.waitKey(), "q");
  host.sleep(4);
  EXPECT_EQ(host.clockFake.sleeps, std::vector<int>{4});
  EXPECT_EQ(host.reasons, (std::vector<std::string>{"key", "sleep 4"}));
  EXPECT_GE(host.display.shows, 1);
}

}  // namespace
}  // namespace qx::platform

#include "platform/host.h"

#include <gtest/gtest.h>

#include "platform/input_answer.h"
#include "platform/testing_host.h"

namespace qx::platform {
namespace {

TEST(InputAnswer, AsBasicInputTakesOneString) {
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
  testing::ScriptHost host("ab{Backspace}c{Up}\td{Enter}");
  host.console().locate(22, 1);
  EXPECT_EQ(host.inputLine("Name? "), "acd");
  EXPECT_EQ(host.console().rowText(0, 22).substr(0, 10), "Name? acd ");
  EXPECT_EQ(host.console().cursorRow(), 23);
  EXPECT_EQ(host.pictures, std::vector<std::string>{"line"});
}

TEST(HostInput, EscClearsTheLineAndBackspaceCrossesTheWrap) {
  testing::ScriptHost host("junk{Esc}" + std::string(6, 'x') + "{Backspace}{Backspace}yz\n");
  host.console().locate(3, 1);
  EXPECT_EQ(host.inputLine(std::string(75, '.')), "xxxxyz");
  EXPECT_EQ(host.console().rowText(0, 3).substr(75), "xxxxy");
  EXPECT_EQ(host.console().rowText(0, 4).substr(0, 2), "z ");
}

TEST(HostInput, RunningOutDuringALineEndsTheRun) {
  testing::ScriptHost host("ab");
  EXPECT_THROW(host.inputLine("? "), InputExhausted);
}

TEST(HostWaits, KeysAndSleepsArePictured) {
  testing::ScriptHost host("q");
  EXPECT_EQ(host.waitKey(), "q");
  host.sleep(4);
  EXPECT_EQ(host.clock_.slept, 4);
  EXPECT_EQ(host.pictures, (std::vector<std::string>{"key", "sleep 4"}));
  EXPECT_GE(host.display.shows, 1);
}

}  // namespace
}  // namespace qx::platform

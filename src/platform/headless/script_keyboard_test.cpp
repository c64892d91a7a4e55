/*
 * Runs short scripts against a Console on a fake display and checks when a key, a pause or an
 * exception comes out. Reads and polls share one queue, so the order of calls in a test decides
 * which step stands in front.
 */
#include "platform/headless/script_keyboard.h"

#include <gtest/gtest.h>

#include "platform/screen/testing_display.h"

namespace qx::platform::headless {
namespace {

struct ScriptKeyboardTest : ::testing::Test {
  // Must stay before con, which is built on it: members are constructed in the order of
  // declaration.
  testing::FakeDisplay display;
  Console con{display};
  ScriptKeyboard make(std::string_view script) {
    ParsedKeyScript p = parseKeyScript(script);
    EXPECT_EQ(p.error, "");
    return ScriptKeyboard(con, p.steps);
  }
};

TEST_F(ScriptKeyboardTest, PollTypesOnlyANextPauseKey) {
  ScriptKeyboard kb = make("a{Esc}{ScrollLock}{Esc}");
  EXPECT_FALSE(kb.pollPauseKey());  // "a" is for the program
  EXPECT_FALSE(kb.pollPauseKey());  // and stays next until read
  kb.flush();                       // and flushing does not swallow it
  EXPECT_EQ(kb.readKey(), "a");
  EXPECT_TRUE(kb.pollPauseKey());
  EXPECT_TRUE(kb.pollPauseKey());
  EXPECT_EQ(kb.readKey(), "\x1b");  // a read takes Esc as a key
  EXPECT_FALSE(kb.pollPauseKey());
}

TEST_F(ScriptKeyboardTest, WaitHoldsTheNextKeyUntilTheTextIsVisible) {
  ScriptKeyboard kb = make("{Wait:TESTING LINE #  3 }{Esc}c");
  for (long line = 1; line <= 5; ++line) {
    con.deferLineProgress(line);
    bool paused = kb.pollPauseKey();
    EXPECT_EQ(paused, line == 3) << line;
  }
  EXPECT_EQ(kb.readKey(), "c");
}

TEST_F(ScriptKeyboardTest, WaitLooksAtTheVisiblePageOnly) {
  ScriptKeyboard kb = make("{Wait:MENU}x");
  con.setPages(1, 0);
  con.print("MENU");
  // The failed read leaves the wait in the queue, so the same keyboard can go on once page 1 is
  // shown.
  EXPECT_THROW(kb.readKey(), InputExhausted);
  con.setVisiblePage(1);
  EXPECT_EQ(kb.readKey(), "x");
}

TEST_F(ScriptKeyboardTest, RunningOutNamesTheCursorRow) {
  ScriptKeyboard kb = make("{Enter}");
  EXPECT_EQ(kb.readKey(), "\r");
  con.locate(22, 1);
  con.print(" erase work file ?  y/n ? ");
  try {
    kb.readKey();
    FAIL() << "no exception";
  } catch (const InputExhausted& e) {
    EXPECT_NE(e.message.find("row 22"), std::string::npos) << e.message;
    EXPECT_NE(e.message.find("erase work file"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find('\n'), std::string::npos);
  }
  EXPECT_FALSE(kb.pollPauseKey());
}

TEST_F(ScriptKeyboardTest, ControlBreakEndsAtAReadOrAPoll) {
  ScriptKeyboard read = make("{Ctrl-Break}");
  EXPECT_THROW(read.readKey(), BreakPressed);
  ScriptKeyboard poll = make("{Wait:GO}{Ctrl-Break}");
  EXPECT_FALSE(poll.pollPauseKey());
  con.print("GO");
  // With the text on the screen, this one poll drops the wait and reaches the break behind it.
  EXPECT_THROW(poll.pollPauseKey(), BreakPressed);
}

// A stream that hands over one step per fill, as a slow pipe would.
class TrickleFeed : public KeyFeed {
 public:
  explicit TrickleFeed(std::deque<ScriptStep> s) : left_(std::move(s)) {}
  Result fill(std::deque<ScriptStep>& steps, bool block) override {
    if (left_.empty()) return Result::end;
    if (!block) return Result::none;
    steps.push_back(left_.front());
    left_.pop_front();
    return Result::more;
  }

 private:
  std::deque<ScriptStep> left_;
};

TEST_F(ScriptKeyboardTest, StreamedKeysEndLikeAScript) {
  ScriptKeyboard kb(con, {},
                    std::make_unique<TrickleFeed>(std::deque<ScriptStep>{
                        {ScriptStep::Kind::key, "y"}, {ScriptStep::Kind::key, "\r"}}));
  // A poll does not block, so the feed answers none although "y" is still to come.
  EXPECT_FALSE(kb.pollPauseKey());
  EXPECT_EQ(kb.readKey(), "y");
  EXPECT_EQ(kb.readKey(), "\r");
  // The feed now answers end; the keyboard lets go of it and finds no step left.
  EXPECT_THROW(kb.readKey(), InputExhausted);
}

}  // namespace
}  // namespace qx::platform::headless

/*
 * Hands the program keys from a queue of script steps, refilled from a feed when there is one.
 * Reads and pause polls both work on the front of that queue, and a wait step there holds back
 * what follows until its text is visible. A break, or a read that no step can answer, ends in an
 * exception.
 */
#include "platform/headless/script_keyboard.h"

#include "platform/screen/cp437.h"

namespace qx::platform::headless {

namespace {
// Called for every source line: plain byte comparisons.
bool isPauseKey(const ScriptStep& s) {
  if (s.kind != ScriptStep::Kind::key) return false;
  const std::string& t = s.text;
  return (t.size() == 1 && t[0] == kEsc) ||
         (t.size() == 2 && t[0] == 0 && t[1] == static_cast<char>(kScanScrollLock));
}

std::string shownRow(const Console& console, int row) {
  std::string text = console.rowText(console.visiblePage(), row);
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the row comes back empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return cp437ToUtf8(text, false);
}
}  // namespace

ScriptKeyboard::ScriptKeyboard(const Console& console, std::vector<ScriptStep> steps,
                               std::unique_ptr<KeyFeed> feed, BreakCheck breakCheck)
    : console_(console),
      steps_(steps.begin(), steps.end()),
      feed_(std::move(feed)),
      breakCheck_(breakCheck),
      streamed_(feed_ != nullptr) {}

void ScriptKeyboard::checkBreak() const {
  if (breakCheck_ && breakCheck_()) throw BreakPressed{};
}

void ScriptKeyboard::exhausted(const std::string& why) const {
  // The row the cursor stands on is the question the program is asking.
  int row = console_.cursorRow();
  const std::string shown = shownRow(console_, row);
  const std::string asked = shown.empty()
                                ? "the program waits for a key (screen row " +
                                      std::to_string(row) + " is empty)"
                                : "the program asks (screen row " + std::to_string(row) +
                                      "): \"" + shown + "\"";
  throw InputExhausted{"qxref: " + why + "; " + asked};
}

bool ScriptKeyboard::waitsSatisfied() {
  while (!steps_.empty() && steps_.front().kind == ScriptStep::Kind::wait) {
    if (!console_.visibleContains(steps_.front().text)) return false;
    steps_.pop_front();
  }
  return true;
}

Key ScriptKeyboard::readKey() {
  // This read may take the front step, so what the last poll remembered about it no longer holds.
  plainKeyNext_ = false;
  for (;;) {
    checkBreak();
    if (steps_.empty()) {
      if (feed_) {
        // A fill that gives none leads back to checkBreak, so an interrupted wait notices the
        // break. A fill that gives end may still have added steps, so the loop goes round again
        // without the feed before giving up.
        if (feed_->fill(steps_, true) != KeyFeed::Result::end) continue;
        feed_.reset();
        continue;
      }
      exhausted(streamed_ ? "standard input ran out of keys" : "the key script ran out of keys");
    }
    if (!waitsSatisfied()) {
      exhausted("the key script waits for \"" + cp437ToUtf8(steps_.front().text, false) +
                "\", which is not on the screen");
    }
    // The wait just dropped may have been the last step in the queue; go back for more.
    if (steps_.empty()) continue;
    ScriptStep step = std::move(steps_.front());
    steps_.pop_front();
    if (step.kind == ScriptStep::Kind::ctrlBreak) throw BreakPressed{};
    return step.text;
  }
}

bool ScriptKeyboard::pollPauseKey() {
  checkBreak();
  if (plainKeyNext_) return false;
  if (steps_.empty()) {
    if (!feed_) return false;
    if (feed_->fill(steps_, false) == KeyFeed::Result::end) feed_.reset();
    if (steps_.empty()) return false;
  }
  if (!waitsSatisfied() || steps_.empty()) return false;
  const ScriptStep& next = steps_.front();
  if (next.kind == ScriptStep::Kind::ctrlBreak) {
    // Taken off before the throw, so a later call does not meet the same break again.
    steps_.pop_front();
    throw BreakPressed{};
  }
  if (!isPauseKey(next)) {
    plainKeyNext_ = next.kind == ScriptStep::Kind::key;
    return false;
  }
  steps_.pop_front();
  return true;
}

}  // namespace qx::platform::headless

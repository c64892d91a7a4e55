#include "platform/host.h"

#include "platform/keys/input_answer.h"

namespace qx::platform {

namespace {
constexpr std::size_t kMaxTyped = 255;  // BASIC's longest input line

// Takes back the last echoed character: a blank in its place, the cursor on it.
void eraseLast(Console& con) {
  const Page& p = con.page(con.activePage());
  int row = p.row, col = p.col;
  if (p.wrapPending) {
    col = kCols;
  } else if (col > 1) {
    --col;
  } else if (row > 1) {
    --row;
    col = kCols;
  }
  con.locate(row, col);
  con.print(" ");
  con.locate(row, col);
}
}  // namespace

std::string inputAnswer(std::string_view typed) {
  std::size_t i = typed.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  if (typed[i] == '"') {
    std::size_t end = typed.find('"', i + 1);
    return std::string(typed.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
  }
  bool quoted = false;
  std::size_t end = i;
  for (; end < typed.size(); ++end) {
    if (typed[end] == '"') quoted = !quoted;
    if (typed[end] == ',' && !quoted) break;
  }
  std::string answer(typed.substr(i, end - i));
  answer.erase(answer.find_last_not_of(' ') + 1);
  return answer;
}

Key Host::waitKey() {
  console().refresh(true);
  logScreen("key");
  return keyboard().readKey();
}

void Host::sleep(int seconds) {
  console().refresh(true);
  logScreen("sleep " + std::to_string(seconds));
  clock().sleepSeconds(seconds);
}

Host::TypedLine Host::inputLine(std::string_view prompt) {
  Console& con = console();
  con.print(prompt);
  con.refresh(true);
  logScreen("line");
  TypedLine line;
  std::string typed;
  for (;;) {
    con.refresh(true);
    Key key = keyboard().readKey();
    if (isPauseKey(key)) {
      line.pauseKeyTyped = true;
      continue;
    }
    if (key.size() != 1) continue;  // extended keys do not edit the line
    char c = key[0];
    if (c == kEnter) break;
    if (c == kBackspace) {
      if (!typed.empty()) {
        typed.pop_back();
        eraseLast(con);
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 32 || typed.size() >= kMaxTyped) continue;
    typed += c;
    con.print(key);
  }
  con.newline();
  line.answer = inputAnswer(typed);
  return line;
}

}  // namespace qx::platform

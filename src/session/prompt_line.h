#pragma once

#include "platform/keys/keyboard.h"

namespace qx::session {

struct Session;

// mode 0: clear the row, cursor at its column 1 (a row outside 1..23 becomes 22);
// mode 1: wait at the row until Enter; any other mode: "improper function", the run ends.
void promptLine(Session& session, int& row, int mode);
inline void promptLine(Session& session, int&& row, int mode) { promptLine(session, row, mode); }
void flushKeyboard(Session& session);

// A key, echoed with a line end.
platform::Key readEchoedKey(Session& session);
bool isEnter(const platform::Key& key);

}  // namespace qx::session

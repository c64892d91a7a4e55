#pragma once

#include <string>
#include <string_view>

#include "output/output_state.h"
#include "platform/keys/keyboard.h"

namespace qx::session {
struct Session;
}

// Small pieces the setup dialogs share.
namespace qx::setup {

inline constexpr char kFormFeed = 12;

// The page a dialog composes on: the hidden page, or page 0 on a monochrome display.
int drawingPage(bool monochromeDisplay, int hiddenPage);
// Makes the drawing page active while page 0 stays visible.
void beginDrawing(session::Session& session, bool monochromeDisplay, int hiddenPage);
// Back to the working screen: the drawing page cleared, page 0 active and visible.
void endDrawing(session::Session& session);

// "Selected Printer : " and the device's last 58 characters, centred on row 2.
void writePrinterTitle(session::Session& session, std::string_view device);
// The column that centres a text of this length: (80 - length) / 2, a half to even.
int centredColumn(int length);

// A key read as a digit: VAL of it, rounded; anything but a digit is 0.
int keyNumber(const platform::Key& key);

// The output channel is closed; a failing close drops it all the same.
void closeOutputChannel(output::OutputState& output);

}  // namespace qx::setup

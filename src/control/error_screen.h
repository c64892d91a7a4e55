#pragma once

#include <string>

#include "platform/dos/dos_error.h"

namespace qx {
struct RunContext;
}

namespace qx::control {

inline constexpr int kOutcomeQuit = 0;
inline constexpr int kOutcomeFatal = 1;
inline constexpr int kOutcomeRetry = 2;
inline constexpr int kOutcomeReenter = 3;

// Draws the error screen for the error, asks "<CR> OR <Q>", gives the outcome code.
int showErrorScreen(RunContext& ctx, const platform::DosError& error);
// The global handler: returns to retry (outcome 2), otherwise stops the program.
void globalErrorHandler(RunContext& ctx, const platform::DosError& error);

// The outcome an empty answer gives: retry for device errors, re-enter for name and disk
// errors, fatal for the rest.
int errorOutcome(int number);
// A device status as binary digits without leading zeros ("0" for none).
std::string binaryDigits(unsigned value);

}  // namespace qx::control

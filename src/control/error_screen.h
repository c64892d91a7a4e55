#pragma once

#include <string>

#include "platform/dos/dos_error.h"
#include "session/errors.h"

namespace qx::control {

// Draws the error screen for the error, asks "<CR> OR <Q>", gives the outcome
// (session::kOutcome...).
int showErrorScreen(session::Session& session, const platform::DosError& error);
// The global handler: returns to retry (outcome 2), otherwise stops the program.
void globalErrorHandler(session::Session& session, const platform::DosError& error);

// The outcome an empty answer gives: retry for device errors, re-enter for name and disk
// errors, fatal for the rest.
int errorOutcome(int number);
// A device status as binary digits without leading zeros ("0" for none).
std::string binaryDigits(unsigned value);

}  // namespace qx::control

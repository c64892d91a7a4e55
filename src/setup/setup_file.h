#pragma once

#include <string>
#include <vector>

namespace qx {
struct RunContext;
}

namespace qx::setup {

enum class FieldOp { read, write };

// A list of text values between a fixed header (the path, the title) and a fixed trailer
// (the tag, "QX-SETUP-01", date, time), one per CR LF line. Read fills `slots` (all empty
// on any failure, or when fewer values than the layout holds); write stores them and gives
// up silently on failure. Neither shows anything.
void fieldFile(RunContext& ctx, const std::string& path, FieldOp op,
               std::vector<std::string>& slots, const std::string& tag = {});

void loadSettings(RunContext& ctx, const std::string& setupFilePath);
void saveSettings(RunContext& ctx, const std::string& setupFilePath);

}  // namespace qx::setup

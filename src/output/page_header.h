#pragma once

#include <string_view>

namespace qx {
struct RunContext;
}

namespace qx::output {

void printPageHeader(RunContext& ctx, std::string_view title, std::string_view fileName,
                     int ruleCode, int width, int extraRule);
void printSectionHeader(RunContext& ctx, std::string_view title);

}  // namespace qx::output

#include "output/page_header.h"

#include "control/run_context.h"
#include "output/context_port.h"

namespace qx::output {

void printPageHeader(RunContext& ctx, std::string_view title, std::string_view fileName,
                     int ruleCode, int width, int extraRule) {
  ContextPort port(ctx);
  engineFor(ctx, port).printPageHeader(title, fileName, ruleCode, width, extraRule);
}

void printSectionHeader(RunContext& ctx, std::string_view title) {
  ContextPort port(ctx);
  engineFor(ctx, port).printSectionHeader(title);
}

}  // namespace qx::output

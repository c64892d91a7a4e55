#pragma once

namespace qx {
struct RunContext;
}

namespace qx::report {

void printReports(RunContext& ctx);

}  // namespace qx::report

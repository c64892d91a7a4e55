#include "scan/follow_include.h"

#include "control/error_handling.h"
#include "control/pause.h"
#include "control/run_context.h"
#include "output/cell_output.h"
#include "output/page_header.h"
#include "scan/include_line.h"
#include "setup/prompt.h"
#include "text/basic_text.h"

namespace qx::scan {

namespace {

constexpr int kNewFileRule = 240;

void askIncludeQuestion(RunContext& ctx) {
  std::string& answer = ctx.scan.includeAnswer;
  do {
    setup::promptLine(ctx, 16, 0);
    std::string typed = control::promptAnswer(ctx, kIncludeQuestion);
    answer = typed.empty() ? std::string() : std::string(1, text::upperChar(typed[0]));
  } while (answer != "Y" && answer != "N");
}

}  // namespace

int followInclude(RunContext& ctx, Progress& progress, std::string_view lineCopy, int level) {
  if (lineCopy.empty()) return level;  // nearly every line: the scan keeps no copy
  auto tail = includeTail(lineCopy, progress);
  if (!tail) return level;
  if (ctx.scan.includeAnswer.empty()) askIncludeQuestion(ctx);
  if (ctx.scan.includeAnswer == "N") return level;

  std::string name = includeFileName(*tail, progress);
  ++level;
  if (level > kMaxLevel) control::raise(ctx, 9);  // no slot for an eleventh source
  ctx.scan.sourceNames[level] = name;
  output::cellOutput(ctx, "", output::kEndRow);
  if (name.empty()) control::raise(ctx, 64);
  ctx.scan.sources[level] = control::attempt(ctx, [&] {
    // The work file is being written: read as a source, it would feed the pass its own records.
    if (ctx.host.dos().sameFile(name, ctx.scan.workBaseName + ".$$4"))
      throw platform::DosError(55);
    return ctx.host.dos().openInput(name);
  });
  ctx.host.console().printLine(name);
  output::printPageHeader(ctx, "New File ", ctx.scan.sourceNames[level], kNewFileRule,
                          ctx.setup.layoutWidth, 1);
  return level;
}

}  // namespace qx::scan

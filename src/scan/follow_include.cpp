/*
 * Moves the scan from an $INCLUDE line into the file it names, one level deeper. The line is
 * recognised first, then the user's answer is consulted, and only then is the source opened. The
 * answer stays in the scan state, so later $INCLUDE lines reuse it.
 */
#include "scan/follow_include.h"

#include "output/cell_output.h"
#include "output/page_header.h"
#include "scan/include_line.h"
#include "session/errors.h"
#include "session/pause.h"
#include "session/prompt_line.h"
#include "session/session.h"
#include "text/basic_text.h"

namespace qx::scan {

namespace {

constexpr int kNewFileRule = 240;

void askIncludeQuestion(session::Session& session, ScanState& scan) {
  std::string& answer = scan.includeAnswer;
  do {
    session::promptLine(session, 16, 0);
    std::string typed = session::batchAnswer(session, kIncludeQuestion, session.requests.includes);
    // Only the first character counts: "yes" becomes "Y", while an empty reply stays empty and
    // brings the question again.
    answer = typed.empty() ? std::string() : std::string(1, text::upperChar(typed[0]));
  } while (answer != "Y" && answer != "N");
}

}  // namespace

int followInclude(session::Session& session, ScanState& scan, output::OutputState& output,
                  Progress& progress, std::string_view lineCopy, int level) {
  if (lineCopy.empty()) return level;  // nearly every line: the scan keeps no copy
  auto tail = includeTail(lineCopy, progress);
  if (!tail) return level;
  if (scan.includeAnswer.empty()) askIncludeQuestion(session, scan);
  // Tested after includeTail, so a refused $INCLUDE line has still shown its working row.
  if (scan.includeAnswer == "N") return level;

  std::string name = includeFileName(*tail, progress);
  ++level;
  if (level > session::kMaxLevel)
    session::raise(session, platform::kSubscriptOutOfRange);  // no slot for an eleventh source
  // The position moves to the new level before the name is checked and opened, so an error there
  // is met with the included file as the current one.
  session.position.names[level] = name;
  session.position.enterFile(level);
  output::cellOutput(session, output, "", output::kEndRow);
  if (name.empty()) session::raise(session, platform::kBadFileName);
  scan.sources[level] = session::attempt(session, [&] {
    // The work file is being written: read as a source, it would feed the pass its own records.
    if (session.host.dos().sameFile(name, scan.workBaseName + ".$$4"))
      throw platform::DosError(platform::kFileAlreadyOpen);
    return session.host.dos().openInput(name);
  });
  session.host.console().printLine(name);
  output::printPageHeader(session, output, "New File ", session.position.names[level], kNewFileRule,
                          output.page.layoutWidth, 1);
  return level;
}

}  // namespace qx::scan

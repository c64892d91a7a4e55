#include "control/hypertext.h"

#include <filesystem>
#include <memory>
#include <string_view>

#include "html/output_folder.h"
#include "html/site.h"
#include "platform/dos/dos_error.h"
#include "session/errors.h"
#include "session/session.h"

namespace qx::control {

namespace {

// A file's lines as the pass read them, one LF after each; one that cannot be read again
// gives no lines (its page is empty, its links still land on the page).
std::string linesOf(platform::Dos& dos, const xref::SourceFile& file) {
  std::string text;
  try {
    const std::unique_ptr<platform::InputFile> in = dos.openInput(file.dosName);
    // Room for the whole file at once (its lines take at most one byte more than it): the
    // text is not copied as it grows. Only a hint; a file that changed still reads whole.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file.hostPath, ec);
    if (!ec) text.reserve(static_cast<std::size_t>(size) + 1);
    std::string_view line;
    while (in->readLineView(line)) {
      text += line;
      text += '\n';
    }
  } catch (const platform::DosError&) {
    text.clear();
  }
  return text;
}

html::RunFacts factsOf(session::Session& session, const output::OutputState& output) {
  html::RunFacts facts;
  auto& clock = session.host.clock();
  facts.date = clock.date() + " " + clock.time();
  facts.settings.emplace_back("Page width", std::to_string(output.page.layoutWidth));
  facts.settings.emplace_back("Page length", output.page.formFeedText.empty()
                                                 ? std::string("page format control off")
                                                 : std::to_string(output.page.printableLines));
  std::error_code ec;
  facts.currentFolder = std::filesystem::current_path(ec).string();
  return facts;
}

}  // namespace

void checkHypertextFolder(session::Session& session, const std::string& dir) {
  if (dir.empty()) return;
  session::attempt(session, [&] { html::checkOutputFolder(dir); });
}

void writeHypertext(session::Session& session, const xref::CrossReference& x,
                    const output::OutputState& output, const std::string& dir) {
  if (dir.empty()) return;
  const html::RunFacts facts = factsOf(session, output);
  platform::Dos& dos = session.host.dos();
  const html::SourceReader read = [&](const xref::SourceFile& f) { return linesOf(dos, f); };
  session::attempt(session, [&] {
    html::writeOutputFolder(dir, [&](const html::PageSink& sink) {
      html::buildSite(x, facts, read, sink, html::kPageBudget, session.threads.pageWriters());
    });
  });
}

}  // namespace qx::control

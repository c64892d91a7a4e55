#include "control/where_used.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>

#include "platform/dos/dos_error.h"
#include "platform/signal_free_thread.h"
#include "session/errors.h"
#include "session/session.h"
#include "xref/analysis.h"
#include "xref/outputs.h"
#include "xref/source_facts.h"

namespace qx::control {

namespace {

std::string currentFolder() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

std::string absoluteFolderOf(const std::string& hostPath) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(hostPath, ec);
  return ec ? std::string() : p.parent_path().lexically_normal().string();
}

// The facts of one file read again, scanned in pieces on `scanners` threads; a file that
// cannot be read again gives none, one that fails on the way the facts of the lines before.
xref::FileFacts factsOf(platform::InputFile* in, unsigned scanners) {
  if (in == nullptr) return {};
  return xref::scanInPieces(
      [in](std::string_view& line) {
        try {
          return in->readLineView(line);
        } catch (const platform::DosError&) {
          return false;
        }
      },
      scanners);
}

std::unique_ptr<platform::InputFile> openQuietly(platform::Dos& dos, const std::string& name) {
  try {
    return dos.openInput(name);
  } catch (const platform::DosError&) {
    return nullptr;
  }
}

template <class Op>
void writeHostFile(session::Session& session, const std::string& path, Op&& write) {
  session::attempt(session, [&] {
    const std::unique_ptr<platform::OutputFile> out = session.host.dos().openHostReplacement(path);
    write(*out);
    out->close();
  });
}

}  // namespace

std::unique_ptr<xref::PositionCollector> whereUsedCollector(const session::Session& session) {
  if (!session.whereUsed.any()) return nullptr;
  return std::make_unique<xref::PositionCollector>();
}

xref::CrossReference buildCrossReference(session::Session& session,
                                         xref::PositionCollector& positions,
                                         const std::string& workFileName) {
  platform::Dos& dos = session.host.dos();
  std::vector<xref::SourceFile> files;
  const auto& names = positions.dosNames();
  for (size_t i = 0; i < names.size(); ++i) {
    const auto& inc = positions.inclusions()[i];
    std::string path = dos.hostPathOf(names[i]);
    if (!path.empty()) path = std::filesystem::path(path).lexically_normal().string();
    files.push_back({names[i], std::move(path), inc.from, inc.line});
  }
  xref::Analysis analysis(std::move(files));

  // Every file is opened here, on the thread that opens the host's files; the sources may
  // then be read on a thread of their own while this one reads the records.
  std::vector<std::unique_ptr<platform::InputFile>> sources;
  for (const std::string& name : names) sources.push_back(openQuietly(dos, name));
  const std::unique_ptr<platform::InputFile> work = openQuietly(dos, workFileName);
  bool counted = work && work->readsCounted();  // injected failures count reads in order
  for (const auto& in : sources) counted = counted || (in && in->readsCounted());

  std::vector<xref::FileFacts> facts(names.size());
  auto readFacts = [&](unsigned scanners) {
    for (size_t i = 0; i < sources.size(); ++i) facts[i] = factsOf(sources[i].get(), scanners);
  };
  // The records again, each at the line the collector noted for it.
  auto readRecords = [&] {
    if (!work) return;
    try {
      xref::PositionCollector::Reader reader(positions);
      std::string_view record;
      while (!reader.atEnd() && work->readLineView(record)) {
        const auto place = positions.place(reader.nextLine());
        const std::string_view written = xref::PositionCollector::keepsWritten(record)
                                             ? reader.nextWritten()
                                             : std::string_view();
        analysis.record(record, written, {place.file, place.line});
      }
    } catch (const platform::DosError&) {
    }
  };
  if (session.threads.whereUsedBeside() && !counted) {
    const unsigned scanners = session.threads.factScanners();
    platform::runInParallel(2, [&](unsigned job) { job == 0 ? readRecords() : readFacts(scanners); });
  } else {
    readFacts(0);
    readRecords();
  }
  // Its lines are all placed: what it holds goes back before the outputs are written.
  positions = xref::PositionCollector();
  for (size_t i = 0; i < facts.size(); ++i)
    analysis.facts(static_cast<std::uint32_t>(i), std::move(facts[i]));
  return analysis.finish(session.threads.sortParts());
}

void writeWhereUsed(session::Session& session, const xref::CrossReference& x) {
  const platform::WhereUsedOptions& options = session.whereUsed;
  const std::string tagsFolder = options.tagsPath.empty() ? "" : absoluteFolderOf(options.tagsPath);
  const unsigned writers = session.threads.outputWriters();
  std::optional<xref::SortedTags> tags;
  const auto writeJson = [&](unsigned threads) {
    if (options.xrefPath.empty()) return;
    writeHostFile(session, options.xrefPath,
                  [&](platform::OutputFile& out) { xref::writeJson(x, out, threads); });
  };
  // The tags are sorted on a thread of their own while the JSON is written.
  if (!options.tagsPath.empty() && !options.xrefPath.empty() && writers > 1) {
    platform::runInParallel(2, [&](unsigned job) {
      job == 0 ? writeJson(writers - 1) : static_cast<void>(tags.emplace(x, tagsFolder));
    });
  } else {
    writeJson(writers);
  }
  if (!options.tagsPath.empty()) {
    if (!tags) tags.emplace(x, tagsFolder);
    writeHostFile(session, options.tagsPath, [&](platform::OutputFile& out) { tags->write(out); });
  }
  // Made only now: beside the JSON their memory would add to the run's peak.
  if (options.diagnostics) {
    std::vector<std::string> lines = xref::diagnosticLines(x, currentFolder());
    session.messages.lines.insert(session.messages.lines.begin(),
                                  std::make_move_iterator(lines.begin()),
                                  std::make_move_iterator(lines.end()));
  }
}

}  // namespace qx::control

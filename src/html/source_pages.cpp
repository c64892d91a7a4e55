#include "html/source_pages.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "html/html_text.h"
#include "html/parallel.h"

namespace qx::html {

namespace {

using namespace std::string_view_literals;

// Room for a page's head, navigation and script beside its lines.
constexpr std::size_t kFrameRoom = 32 * 1024;
// Lines measured by one thread at a time.
constexpr std::size_t kLinesPerChunk = 4096;

char severityLetter(xref::Severity severity) {
  switch (severity) {
    case xref::Severity::error: return 'e';
    case xref::Severity::warning: return 'w';
    case xref::Severity::note: return 'n';
  }
  return 'n';
}

class LineBlocks {
 public:
  // `linkSizes` (linkSizeBounds) only where lines are bounded.
  LineBlocks(const SourcePagesContext& context, std::uint32_t file,
             std::span<const std::uint32_t> linkSizes = {})
      : c_(context), file_(file), linkSizes_(linkSizes) {
    for (std::uint32_t j = 0; j < c_.xref.files.size(); ++j) {
      const auto& f = c_.xref.files[j];
      if (f.includedFrom == static_cast<int>(file)) includes_.emplace_back(f.includedAtLine, j);
    }
    std::sort(includes_.begin(), includes_.end());
  }

  // One line as its element: number, text, include links and diagnostics. The markup is
  // kept short: it is repeated for every line of the program.
  template <class Out>
  void append(Out& out, PageId page, std::uint32_t number, std::string_view text,
              StatementNotes* notes) const {
    element(out, page, number, text, [&](const LineSource& line) {
      renderLine(out, line, c_.xref, c_.plan, page, notes);
    });
  }

  // At least the size append() gives the line, its text not rendered; none when the line
  // must be rendered for its notes.
  std::optional<std::size_t> bound(std::uint32_t number, std::string_view text) const {
    const xref::Position at{file_, number};
    const auto body = renderedSizeBound({text, at, c_.lineIndex.symbolsAt(at)}, c_.xref, linkSizes_);
    if (!body) return std::nullopt;
    Measure out;
    element(out, {file_, 0}, number, text, [&](const LineSource&) { out.size += *body; });
    return out.size;
  }

 private:
  template <class Out, class Body>
  void element(Out& out, PageId page, std::uint32_t number, std::string_view text,
               const Body& body) const {
    const xref::Position at{file_, number};
    const auto diagnostics = c_.lineIndex.diagnosticsAt(at);
    // Values are left unquoted here and in the links: none holds a blank, quote, '=', '<',
    // '>' or '`', and the quotes would be a tenth of the page.
    out += "<div id=L"sv;
    appendNumber(out, number);
    if (!diagnostics.empty()) {
      xref::Severity worst = xref::Severity::note;
      for (auto d : diagnostics) worst = std::min(worst, c_.xref.diagnostics[d].severity);
      out += " class=d"sv;
      out += severityLetter(worst);
    }
    out += "><a href=#L"sv;
    appendNumber(out, number);
    out += ">"sv;
    appendNumber(out, number);
    out += "</a>"sv;
    body(LineSource{text, at, c_.lineIndex.symbolsAt(at)});
    if (!includes_.empty()) appendIncludeLinks(out, page, number);
    for (auto d : diagnostics) appendMessage(out, c_.xref.diagnostics[d]);
    out += "</div>\n"sv;
  }

  template <class Out>
  void appendIncludeLinks(Out& out, PageId page, std::uint32_t number) const {
    auto it = std::lower_bound(includes_.begin(), includes_.end(), std::make_pair(number, 0u));
    for (; it != includes_.end() && it->first == number; ++it) {
      const std::uint32_t j = it->second;
      out += "<a class=inc href="sv;
      c_.plan.appendLineHref(out, page, {j, 1});
      out += ">&rarr; "sv;
      appendText(out, c_.xref.files[j].dosName);
      out += "</a>"sv;
    }
  }

  template <class Out>
  static void appendMessage(Out& out, const xref::Diagnostic& d) {
    out += "<span class=msg>"sv;
    out += xref::severityName(d.severity);
    out += ": "sv;
    appendText(out, d.message);
    out += " ["sv;
    appendText(out, d.code);
    out += "]</span>"sv;
  }

  const SourcePagesContext& c_;
  std::uint32_t file_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> includes_;  // (line, included file)
  std::span<const std::uint32_t> linkSizes_;  // by symbol, when lines are bounded
};

// The parts as links, this one marked, so any part reaches any other.
void appendNavigation(std::string& out, const SourcePagesContext& c, PageId page,
                      std::uint32_t lastLine) {
  const auto& starts = c.plan.parts(page.file);
  out += "<nav><a href=\"index.html\">Index</a> &middot; ";
  appendText(out, c.xref.files[page.file].dosName);
  out += " &middot; lines ";
  out += std::to_string(starts[page.part]);
  out += "&ndash;";
  out += std::to_string(lastLine);
  if (starts.size() > 1) {
    out += " &middot; parts:";
    for (std::uint32_t k = 0; k < starts.size(); ++k) {
      out += ' ';
      if (k == page.part) {
        out += "<b>" + std::to_string(k + 1) + "</b>";
      } else {
        out += "<a href=\"" + c.plan.pageName({page.file, k}) + "\">" + std::to_string(k + 1) +
               "</a>";
      }
    }
  }
  out += "</nav>\n";
}

// A line typed into the address (FILE.html#L5000) that another part holds is sent there; the
// links themselves already name the right part.
std::string partScript(const SourcePagesContext& c, std::uint32_t file) {
  const auto& starts = c.plan.parts(file);
  std::string firsts, names;
  for (std::uint32_t k = 0; k < starts.size(); ++k) {
    if (k) firsts += ',', names += ',';
    firsts += std::to_string(starts[k]);
    names += '"' + c.plan.pageName({file, k}) + '"';
  }
  return "(function(){var p=[" + firsts + "],n=[" + names +
         "];function go(){var m=/^#L(\\d+)$/.exec(location.hash);"
         "if(!m||document.getElementById(location.hash.slice(1)))return;"
         "var l=+m[1],k=0;while(k+1<p.length&&p[k+1]<=l)k++;"
         "if(n[k]!==decodeURIComponent(location.pathname.split('/').pop()))"
         "location.replace(n[k]+location.hash);}go();addEventListener('hashchange',go);})();";
}

}  // namespace

void planSourceParts(const SourcePagesContext& context, const FileLines& lines,
                     std::span<const std::uint32_t> linkSizes, StatementNotes& notes) {
  const std::uint32_t files = static_cast<std::uint32_t>(lines.size());
  std::vector<LineBlocks> blocks;
  blocks.reserve(files);
  // The chunks of all files in one list: (file, first line index).
  std::vector<std::pair<std::uint32_t, std::size_t>> chunks;
  std::vector<std::vector<std::uint32_t>> sizes(files);
  for (std::uint32_t f = 0; f < files; ++f) {
    blocks.emplace_back(context, f, linkSizes);
    sizes[f].resize(lines[f].size());
    for (std::size_t from = 0; from < lines[f].size(); from += kLinesPerChunk) chunks.emplace_back(f, from);
  }
  // Each line's size, measured in chunks side by side; the notes come out in line order.
  std::vector<StatementNotes> chunkNotes(chunks.size());
  forEachParallel(chunks.size(), context.workers, [&](std::size_t c) {
    const auto [f, from] = chunks[c];
    const auto& text = lines[f];
    const std::size_t end = std::min(text.size(), from + kLinesPerChunk);
    for (std::size_t i = from; i < end; ++i) {
      const auto number = static_cast<std::uint32_t>(i + 1);
      // Only a line that may hold a note is rendered here; the others are bounded.
      std::optional<std::size_t> size = blocks[f].bound(number, text[i]);
      if (!size) {
        Measure line;
        blocks[f].append(line, {f, 0}, number, text[i], &chunkNotes[c]);
        size = line.size;
      }
      sizes[f][i] = static_cast<std::uint32_t>(std::min<std::size_t>(*size, UINT32_MAX));
    }
  });
  for (auto& n : chunkNotes) {
    notes.metastatements.insert(notes.metastatements.end(), n.metastatements.begin(),
                                n.metastatements.end());
    notes.declarations.insert(notes.declarations.end(), n.declarations.begin(),
                              n.declarations.end());
  }
  const std::size_t budget =
      context.pageBudget > 2 * kFrameRoom ? context.pageBudget - kFrameRoom : context.pageBudget / 2;
  for (std::uint32_t f = 0; f < files; ++f) {
    std::vector<std::uint32_t> starts{1};
    std::size_t size = 0;
    for (std::uint32_t i = 0; i < sizes[f].size(); ++i) {
      if (size > 0 && size + sizes[f][i] > budget) {
        starts.push_back(i + 1);
        size = 0;
      }
      size += sizes[f][i];
    }
    context.plan.setParts(f, std::move(starts));
  }
}

void writeSourcePages(const SourcePagesContext& context, const FileLines& lines,
                      const PageSink& sink) {
  const std::uint32_t files = static_cast<std::uint32_t>(lines.size());
  std::vector<LineBlocks> blocks;
  std::vector<std::string> scripts(files);
  std::vector<PageId> pages;
  blocks.reserve(files);
  for (std::uint32_t f = 0; f < files; ++f) {
    blocks.emplace_back(context, f);
    const auto& starts = context.plan.parts(f);
    if (starts.size() > 1) scripts[f] = partScript(context, f);
    for (std::uint32_t k = 0; k < starts.size(); ++k) pages.push_back({f, k});
  }
  forEachParallel(pages.size(), context.workers, [&](std::size_t j) {
    const PageId page = pages[j];
    const std::uint32_t file = page.file, k = page.part;
    const auto& starts = context.plan.parts(file);
    const auto total = static_cast<std::uint32_t>(lines[file].size());
    std::string out;
    out.reserve(context.pageBudget);
    const std::uint32_t first = starts[k];
    const std::uint32_t last = k + 1 < starts.size() ? starts[k + 1] - 1 : total;
    std::string title = context.xref.files[file].dosName;
    if (starts.size() > 1) title += " (part " + std::to_string(k + 1) + ")";
    beginPage(out, title);
    appendNavigation(out, context, page, last);
    out += "<h1>";
    appendText(out, context.xref.files[file].dosName);
    out += "</h1>\n<div class=\"src\">\n";
    for (std::uint32_t n = first; n <= last && n <= total; ++n)
      blocks[file].append(out, page, n, lines[file][n - 1], nullptr);
    out += "</div>\n"sv;
    endPage(out, scripts[file]);
    sink(context.plan.pageName(page), out);
  });
}

}  // namespace qx::html

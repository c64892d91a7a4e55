#include "html/site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "html/line_index.h"
#include "html/line_render.h"
#include "html/site_plan.h"
#include "html/testing_site.h"
#include "platform/dos/dos_error.h"

namespace qx::html {
namespace {

using testing::brokenLinks;
using testing::demoFacts;
using testing::demoModel;
using testing::demoSources;
using testing::MemorySite;
using testing::readerOf;

std::string renderedLine(const xref::CrossReference& x, std::string_view text, xref::Position at,
                         StatementNotes* notes = nullptr) {
  const LineIndex index(x);
  const SitePlan plan(x);
  std::string out;
  renderLine(out, {text, at, index.symbolsAt(at)}, x, plan, {at.file, 0}, notes);
  return out;
}

TEST(RenderLine, NamesOfTheLineLinkAndStringsAndCommentsDoNot) {
  const auto x = demoModel();
  // The definition of 10 leads to its entry, the GOSUB target to its line on this page, a
  // variable to its entry; the GOSUB inside the string stays text.
  EXPECT_EQ(renderedLine(x, "10 A$ = \"GOSUB 100\": GOSUB 100", {0, 3}),
            "<a href=index.html#n-10>10</a> <a href=index.html#v-A_24>A$</a> = "
            "<span class=q>&quot;GOSUB 100&quot;</span>: GOSUB <a href=#L6>100</a>");
  // A call leads into the include's page, written as the source writes it.
  EXPECT_EQ(renderedLine(x, "CALL ReadStock(A$) ' ReadStock", {0, 5}),
            "CALL <a href=PART2.INC.html#L1>ReadStock</a>("
            "<a href=index.html#v-A_24>A$</a>) <span class=c>&#39; ReadStock</span>");
  // A number that is no branch target, and a name not recorded on this line, stay text.
  EXPECT_EQ(renderedLine(x, "X = 100: REM GOSUB 100 A$", {0, 6}),
            "X = 100: <span class=c>REM GOSUB 100 A$</span>");
}

TEST(RenderLine, TargetListsSuffixesAndStatementNotes) {
  xref::CrossReference x;
  x.files = {{"M.BAS", "/M.BAS", -1, 0}};
  x.symbols = {{"10", "10", xref::SymbolKind::lineNumber, {{0, 9}}, {{0, 1}}},
               {"20", "20", xref::SymbolKind::lineNumber, {{0, 8}}, {{0, 1}}},
               {"DONE", "Done", xref::SymbolKind::label, {{0, 2}}, {{0, 1}}},
               {"T$()", "T$", xref::SymbolKind::variable, {}, {{0, 1}}},
               {"X", "X", xref::SymbolKind::variable, {}, {{0, 1}}}};
  const std::string out = renderedLine(x, "ON X# GOSUB 10 , 20: T$(1) = \"\": GOTO Done", {0, 1});
  EXPECT_NE(out.find("<a href=#L9>10</a> , <a href=#L8>20</a>"),
            std::string::npos) << out;
  EXPECT_NE(out.find("#v-X>X#</a>"), std::string::npos) << out;   // recorded as X
  EXPECT_NE(out.find("#v-T_24_28_29>T$</a>(1)"), std::string::npos) << out;  // as T$()
  EXPECT_NE(out.find("GOTO <a href=#L2>Done</a>"), std::string::npos) << out;

  StatementNotes notes;
  renderedLine(x, "$DYNAMIC", {0, 3}, &notes);
  renderedLine(x, "20 SHARED A, B$ ' both: shared", {0, 4}, &notes);
  renderedLine(x, "Done: STATIC N%: PRINT \"STATIC\"", {0, 5}, &notes);
  renderedLine(x, "SUB P STATIC", {0, 6}, &notes);  // not a statement of its own
  ASSERT_EQ(notes.metastatements.size(), 1u);
  EXPECT_EQ(notes.metastatements[0].keyword, "$DYNAMIC");
  ASSERT_EQ(notes.declarations.size(), 2u);
  EXPECT_EQ(notes.declarations[0].text, "SHARED A, B$");
  EXPECT_EQ(notes.declarations[1].text, "STATIC N%");
  EXPECT_EQ(notes.declarations[1].at, (xref::Position{0, 5}));
}

// Parts are cut by a bound of each line's size found without rendering it: it must never be
// below what the line becomes, and a line it stands in for must hold no note.
TEST(RenderLine, SizeBoundCoversTheRenderedLineAndNotesAreFound) {
  xref::CrossReference x;
  x.files = {{"M.BAS", "/M.BAS", -1, 0}};
  x.symbols = {{"10", "10", xref::SymbolKind::lineNumber, {{0, 9}}, {{0, 1}}},
               {"DONE", "Done", xref::SymbolKind::label, {{0, 2}}, {{0, 1}}},
               {"T$()", "T$", xref::SymbolKind::variable, {}, {{0, 1}}},
               {"X", "X", xref::SymbolKind::variable, {}, {{0, 1}}},
               {"%MAX", "%Max", xref::SymbolKind::constant, {{0, 1}}, {}},
               {"P<Q", "P<Q", xref::SymbolKind::sub, {{0, 3}}, {{0, 1}}},
               {"FNA", "FNA", xref::SymbolKind::defFn, {{0, 4}}, {{0, 1}}},
               {"MAXIMUMOFALLTHINGS", "MaximumOfAllThings", xref::SymbolKind::variable, {}, {{0, 1}}}};
  const LineIndex index(x);
  const SitePlan plan(x);
  const xref::Position at{0, 1};
  const auto linkSizes = linkSizeBounds(x, plan);
  for (std::string_view text :
       {"ON X# GOSUB 10 , 10: T$(1) = \"\": GOTO Done", "10 x=x+X+x#+x!!: t$(x)=t$(x)",
        "Done: %Max = 10: GOTO 10 ' 10 X X X", "X$X$X X%X%X \"X\"X\"X\" <&> \x82\xE9",
        "IF X THEN 10 ELSE 10", "CALL P<Q(FNA(X), FNa)", "$X10 X", "$X%Max", "x%Max", "X%MaximumOfAllThings", "", "x", "10"}) {
    std::string out;
    StatementNotes notes;
    renderLine(out, {text, at, index.symbolsAt(at)}, x, plan, {0, 0}, &notes);
    const auto bound = renderedSizeBound({text, at, index.symbolsAt(at)}, x, linkSizes);
    if (bound) {
      EXPECT_GE(*bound, out.size()) << text;
      EXPECT_TRUE(notes.metastatements.empty() && notes.declarations.empty()) << text;
    }
  }
  for (std::string_view text : {"$DYNAMIC", "10 $INCLUDE \"A\"", "L: $STATIC", "  shared A",
                                "X: Local Y", "Static Z"})
    EXPECT_FALSE(renderedSizeBound({text, at, index.symbolsAt(at)}, x, linkSizes)) << text;
  for (std::string_view text : {"A$B = 1", "PRINT X", "T$ = \"$\"", "SHAREDX = 1"})
    EXPECT_TRUE(renderedSizeBound({text, at, index.symbolsAt(at)}, x, linkSizes)) << text;
}

TEST(Site, PagesOfTheDemoLinkEverywhereTheyShould) {
  MemorySite site;
  buildSite(demoModel(), demoFacts(), readerOf(demoSources()), site.sink());
  ASSERT_EQ(site.pages.size(), 3u);
  const std::string& index = site.pages.at("index.html");
  const std::string& main = site.pages.at("MAIN.BAS.html");
  const std::string& part2 = site.pages.at("PART2.INC.html");
  EXPECT_EQ(brokenLinks(site), std::vector<std::string>{});

  // Every line an element of its own; the diagnostic's line marked with its message.
  for (int n = 1; n <= 6; ++n)
    EXPECT_NE(main.find("<div id=L" + std::to_string(n) + (n == 4 ? " class=" : ">")), std::string::npos) << n;
  EXPECT_NE(main.find("<div id=L4 class=de>"), std::string::npos);
  EXPECT_NE(main.find("error: GOTO 1200: no line 1200 in the files read [undefined-target]"),
            std::string::npos);
  EXPECT_NE(main.find("<a class=inc href=PART2.INC.html#L1>&rarr; PART2.INC</a>"),
            std::string::npos);
  EXPECT_NE(part2.find("caf\xC3\xA9"), std::string::npos);

  // The index: files with where each was included, the diagnostic, each section's entries.
  EXPECT_NE(index.find("<a href=\"MAIN.BAS.html#L2\">MAIN.BAS line 2</a>"), std::string::npos);
  EXPECT_NE(index.find("<td>PART2.INC</td>"), std::string::npos);  // below the current folder
  EXPECT_NE(index.find("<a href=\"MAIN.BAS.html#L4\">MAIN.BAS:4</a> error: GOTO 1200"),
            std::string::npos);
  EXPECT_NE(index.find("<span class=\"nm\">GOSUB <a class=\"n\" href=\"MAIN.BAS.html#L6\">100</a>"),
            std::string::npos);
  EXPECT_NE(index.find("GOTO <span class=\"nd\">1200</span>"), std::string::npos);
  EXPECT_NE(index.find("id=\"s-READSTOCK\""), std::string::npos);
  EXPECT_NE(index.find("$INCLUDE &quot;PART2.INC&quot;</span> at <span class=\"f\">MAIN.BAS:</span>"
                       " <a href=MAIN.BAS.html#L2>2</a>"),
            std::string::npos);
  EXPECT_NE(index.find("<h3>String variables</h3>\n<div class=\"e\" id=\"v-A_24\""),
            std::string::npos);
  EXPECT_NE(index.find("12-21-2026"), std::string::npos);

  // The checker itself finds a line that is not there.
  site.pages["x.html"] = "<a href=\"MAIN.BAS.html#L99\">";
  EXPECT_EQ(brokenLinks(site), std::vector<std::string>{"x.html -> MAIN.BAS.html#L99"});
}

// A long program with includes: pages parted within the budget, every line on exactly one
// part, and links naming the part that holds their line.
TEST(Site, LargeFilesArePartedAndLinksFindTheirPart) {
  auto x = demoModel();
  auto sources = demoSources();
  std::string main = sources.at("/src/MAIN.BAS");
  xref::Symbol& hundred = x.symbols[1];
  for (std::uint32_t n = 7; n <= 4000; ++n) {
    main += "GOSUB 100: A$ = A$ + \"<&>\"\r\n";
    hundred.uses.push_back({0, n});
    x.symbols[2].uses.push_back({0, n});
    x.branches.push_back({{0, n}, xref::BranchKeyword::gosubKeyword, {"100"}});
  }
  sources["/src/MAIN.BAS"] = main;
  constexpr std::size_t kBudget = 96 * 1024;
  MemorySite site;
  buildSite(x, demoFacts(), readerOf(sources), site.sink(), kBudget);
  // Measured and written on several threads, the same pages.
  MemorySite threaded;
  buildSite(x, demoFacts(), readerOf(sources), threaded.sink(), kBudget, 4);
  EXPECT_EQ(threaded.pages, site.pages);

  int parts = 0;
  std::size_t lineElements = 0;
  for (const auto& [name, html] : site.pages) {
    EXPECT_LE(html.size(), kBudget) << name;
    if (name.rfind("MAIN.BAS", 0) == 0) {
      ++parts;
      for (std::size_t at = html.find("<div id=L"); at != std::string::npos;
           at = html.find("<div id=L", at + 1))
        ++lineElements;
    }
  }
  EXPECT_GT(parts, 3);
  EXPECT_EQ(lineElements, 4000u);
  EXPECT_GT(site.pages.count("index-2.html"), 0u);
  EXPECT_EQ(brokenLinks(site), std::vector<std::string>{});
  // The last part's GOSUB leads back to the first part.
  const std::string last = "MAIN.BAS." + std::to_string(parts) + ".html";
  EXPECT_NE(site.pages.at(last).find("GOSUB <a href=MAIN.BAS.html#L6>"), std::string::npos);
}

// Thousands of variables, more than the index makes ahead of its placing and not a whole
// number of its batches: every entry once, in order, on the page its links name, whatever the
// number of threads.
TEST(Site, ManyEntriesArePlacedInOrderOnEveryThreadCount) {
  auto x = demoModel();
  auto sources = demoSources();
  std::string main = sources.at("/src/MAIN.BAS");
  constexpr std::uint32_t kNames = 2501;
  for (std::uint32_t k = 0; k < kNames; ++k) {
    const std::string name = "V" + std::to_string(100000 + k) + "%";
    const std::uint32_t line = 7 + k;
    main += name + " = 1\r\n";
    x.symbols.push_back({name, name, xref::SymbolKind::variable, {}, {{0, line}}});
  }
  sources["/src/MAIN.BAS"] = main;
  constexpr std::size_t kBudget = 96 * 1024;
  MemorySite site;
  buildSite(x, demoFacts(), readerOf(sources), site.sink(), kBudget);
  EXPECT_GT(site.pages.count("index-3.html"), 0u);
  EXPECT_EQ(brokenLinks(site), std::vector<std::string>{});
  const auto indexPage = [](std::uint32_t n) {
    return n == 1 ? std::string("index.html") : "index-" + std::to_string(n) + ".html";
  };
  std::string index;
  for (std::uint32_t n = 1; site.pages.count(indexPage(n)) > 0; ++n) index += site.pages.at(indexPage(n));
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < kNames; ++k) {
    const std::string id = "id=\"v-V" + std::to_string(100000 + k) + "_25\"";
    const std::size_t found = index.find(id);
    ASSERT_NE(found, std::string::npos) << id;
    EXPECT_GT(found, at) << id;
    EXPECT_EQ(index.find(id, found + 1), std::string::npos) << id;
    at = found;
  }
  for (unsigned workers : {2u, 3u, 8u}) {
    MemorySite threaded;
    buildSite(x, demoFacts(), readerOf(sources), threaded.sink(), kBudget, workers);
    EXPECT_EQ(threaded.pages, site.pages) << workers;
  }
}

// An index page that cannot be written (the disk full) stops the site with that error, from
// whichever thread wrote it, and no page of the index is written after it.
TEST(Site, AFailedIndexPageStopsTheSite) {
  auto x = demoModel();
  for (std::uint32_t n = 1; n <= 3000; ++n)
    x.symbols.push_back({"V" + std::to_string(n) + "$", "v$", xref::SymbolKind::variable, {},
                         {{0, 3}}});
  for (unsigned workers : {1u, 4u}) {
    std::vector<std::string> written;
    std::mutex lock;
    const PageSink sink = [&](const std::string& name, const std::string&) {
      if (name == "index-3.html") throw platform::DosError(platform::kDiskFull);
      const std::lock_guard<std::mutex> hold(lock);
      written.push_back(name);
    };
    try {
      buildSite(x, demoFacts(), readerOf(demoSources()), sink, 32 * 1024, workers);
      ADD_FAILURE() << "no error with " << workers << " workers";
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.number, platform::kDiskFull);
    }
    EXPECT_EQ(std::count(written.begin(), written.end(), "index.html"), 0) << workers;
    EXPECT_EQ(std::count(written.begin(), written.end(), "MAIN.BAS.html"), 0) << workers;
  }
}

TEST(Site, HostileNamesAndTextStayText) {
  xref::CrossReference x;
  x.program = "A&B<\"'>.BAS";
  x.files = {{"A&B<\"'>.BAS", "/h", -1, 0}};
  x.symbols = {{"CAF\x82$", "caf\x82$", xref::SymbolKind::variable, {}, {{0, 1}}},
               {"X<Y", "X<Y", xref::SymbolKind::label, {{0, 1}}, {}}};
  x.diagnostics = {{xref::Severity::note, "single-use-name", {0, 1},
                    "CAF\x82$ occurs once: <script>alert('x')</script> & \"so\""}};
  MemorySite site;
  buildSite(x, {"<date>", {{"<s>", "\"&\""}}, ""},
            readerOf({{"/h", "caf\x82$ = \"</div><b>\" ' </span>&amp; \x82\xE9\r\n"}}), site.sink());
  ASSERT_EQ(site.pages.size(), 2u);
  for (const auto& [name, html] : site.pages) {
    for (const char* raw : {"<script>alert", "</div><b>", "<date>", "<s>", "X<Y", "</span>&amp; "})
      EXPECT_EQ(html.find(raw), std::string::npos) << name << " holds " << raw;
    EXPECT_EQ(html.find('\x82'), std::string::npos) << name;  // decoded, never passed through
  }
  const std::string& page = site.pages.at("A_B____.BAS.html");
  EXPECT_NE(page.find("caf\xC3\xA9$"), std::string::npos);
  EXPECT_NE(page.find("&quot;&lt;/div&gt;&lt;b&gt;&quot;"), std::string::npos);
  EXPECT_NE(page.find("&#39; &lt;/span&gt;&amp;amp; \xC3\xA9\xCE\x98"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;so&quot;"),
            std::string::npos);
  EXPECT_NE(site.pages.at("index.html").find("id=\"l-X_3CY\" data-n=\"X&lt;Y\""), std::string::npos);
  EXPECT_EQ(brokenLinks(site), std::vector<std::string>{});
}

}  // namespace
}  // namespace qx::html

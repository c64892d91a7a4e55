/*
 * Runs the real first pass over small sources held in memory and checks the cross reference built
 * from it. crossReference() stores the source as A.BAS beside its includes, lets XrefHost::run()
 * go through printer setup, pass and analysis on scripted keys, and hands back the result. The
 * small helpers then pick out the branches, uses or diagnostic codes of a name or line. A Position
 * is written {file, line}: file 0 is the main source, includes follow in the order they are read,
 * and lines count from 1 within their own file.
 */
#include "control/where_used.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "control/error_screen.h"
#include "control/run_program.h"
#include "output/output_state.h"
#include "platform/testing_host.h"
#include "report/report_state.h"
#include "scan/first_pass.h"
#include "scan/scan_state.h"
#include "session/pause.h"
#include "session/session.h"
#include "setup/printer_setup.h"
#include "setup/setup_state.h"
#include "xref/outputs.h"

namespace qx::control {
namespace {

using xref::BranchKeyword;
using xref::Position;
using xref::SymbolKind;

// The real pass on sources in memory, the where-used analysis after it.
struct XrefHost : platform::testing::TestHost {
  // The main source goes in under its full path because run() names it that way; an include keeps
  // the bare name its $INCLUDE line gives.
  explicit XrefHost(const std::map<std::string, std::string>& files) {
    dosFake.program = "C:\\QXREF.EXE";
    dosFake.put("C:\\$tovim.qk$",
                "x\r\nx\r\nlpt1:\r\n 88\r\n 80\r\n 8\r\n 6\r\n\f\r\nx\r\nx\r\nx\r\nx\r\n");
    for (const auto& [name, text] : files) dosFake.put(name == "A.BAS" ? "C:\\A.BAS" : name, text);
    installScreens(ctx, {});
    session::armPauseKeys(ctx);
  }
  xref::CrossReference run() {
    // All keys are queued before anything runs. A further question finds none left and throws
    // InputExhausted, which crossReference() reports as a failure.
    type("\r\ry\r");  // the setup, the top-of-form notice, the include question
    ctx.errors.handlers.push_back(globalErrorHandler);
    ctx.position.level = 1;
    ctx.position.names[1] = "C:\\A.BAS";
    scan.workBaseName = "C:\\A";
    // One requested output is enough for whereUsedCollector() to return a collector. Without it
    // the pointer would be null, and it is dereferenced below.
    ctx.whereUsed.diagnostics = true;
    setup::runPrinterSetup(ctx, settings, output, "C:\\$tovim.qk$");
    const auto positions = whereUsedCollector(ctx);
    scan::runFirstPass(ctx, scan, output, report, settings.printerDevice, positions.get());
    // This name has to match scan.workBaseName, set above. A work file that cannot be opened
    // raises no error in buildCrossReference(); the result would merely lack everything taken from
    // the records.
    return buildCrossReference(ctx, *positions, "C:\\A.$$4");
  }
  session::Session ctx{*this};
  scan::ScanState scan;
  output::OutputState output;
  report::ReportState report;
  setup::SetupState settings;
};

// With `threads` at 0 the session keeps its own thread budget; another value replaces it before
// the run.
xref::CrossReference crossReference(const std::string& source,
                                    std::map<std::string, std::string> includes = {},
                                    unsigned threads = 0) {
  includes["A.BAS"] = source;
  XrefHost host(includes);
  if (threads != 0) host.ctx.threads = platform::ThreadBudget(threads);
  try {
    return host.run();
  } catch (const platform::InputExhausted&) {
    // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with the empty
    // result returned below.
    ADD_FAILURE() << "keys ran out; screens: "
                  << (host.pictures.empty() ? "" : host.pictures.back());
  }
  return {};
}

// A branch cut down to what the tests compare. The file is left out, so it suits sources without
// includes.
struct Seen {
  std::uint32_t line;
  BranchKeyword keyword;
  std::vector<std::string> targets;
  bool operator==(const Seen&) const = default;
};

// Keeps the order of x.branches, so two branches on one line must also come in the expected order:
// THEN 10 ELSE 20 gives 10 first.
std::vector<Seen> branchesOn(const xref::CrossReference& x, std::uint32_t line) {
  std::vector<Seen> out;
  for (const auto& b : x.branches)
    if (b.at.line == line)
      out.push_back({b.at.line, b.keyword, {b.targets.begin(), b.targets.end()}});
  return out;
}

// The name must be given as the table holds it, in capitals and with its type sign, as in TWICE%.
// The pointer leads into `x` and is null for an unknown name.
const xref::Symbol* symbol(const xref::CrossReference& x, std::string_view name) {
  for (const auto& s : x.symbols)
    if (s.name == name) return &s;
  return nullptr;
}

// An unknown name and a known one without uses both give an empty list; a test that must tell them
// apart asks symbol() as well.
std::vector<Position> uses(const xref::CrossReference& x, std::string_view name) {
  const xref::Symbol* s = symbol(x, name);
  return s ? std::vector<Position>(s->uses.begin(), s->uses.end()) : std::vector<Position>{};
}

// The codes on a line, but for single-use names (the fixtures keep them short).
std::vector<std::string> codesOn(const xref::CrossReference& x, std::uint32_t line) {
  std::vector<std::string> out;
  for (const auto& d : x.diagnostics)
    if (d.at.line == line && d.code != "single-use-name") out.push_back(d.code);
  return out;
}

// Line numbers 10 and 20 and the label L are defined; the statement under test is line 4.
TEST(WhereUsed, EveryBranchFormNamesItsTargets) {
  constexpr auto G = BranchKeyword::gotoKeyword, S = BranchKeyword::gosubKeyword,
                 R = BranchKeyword::returnKeyword, M = BranchKeyword::resumeKeyword;
  const struct {
    const char* statement;
    std::vector<Seen> want;
  } cases[] = {
      {"GOTO 10", {{4, G, {"10"}}}},
      {"gosub l", {{4, S, {"L"}}}},
      {"ON X GOTO 10, 20,L", {{4, G, {"10", "20", "L"}}}},
      {"ON X GOSUB 20", {{4, S, {"20"}}}},
      {"ON ERROR GOTO L", {{4, G, {"L"}}}},
      {"ON ERROR GOTO 0", {}},  // no target: the trap is turned off
      {"RETURN 10", {{4, R, {"10"}}}},
      {"RETURN", {}},
      {"RESUME 20", {{4, M, {"20"}}}},
      {"RESUME L", {{4, M, {"L"}}}},
      {"RESUME NEXT", {}},
      {"RESUME 0", {}},
      {"IF A THEN 10", {{4, G, {"10"}}}},
      {"IF A THEN 10 ELSE 20", {{4, G, {"10"}}, {4, G, {"20"}}}},
      {"IF A THEN PRINT ELSE 20", {{4, G, {"20"}}}},
      {"IF A THEN GOTO L", {{4, G, {"L"}}}},
      {"RESTORE 20", {{4, BranchKeyword::restoreKeyword, {"20"}}}},
      {"RUN 10", {{4, BranchKeyword::runKeyword, {"10"}}}},
      {"RUN \"X.EXE\"", {}},
      {"GOTO 0010: IF A THEN 020", {{4, G, {"10"}}, {4, G, {"20"}}}},  // a line by its value
      {"PRINT \"GOTO 10\": X = 1 ' THEN 20", {}},  // literals and comments are no code
  };
  for (const auto& c : cases) {
    const auto x = crossReference(std::string("10 REM\r\n20 REM\r\nL:\r\n") + c.statement + "\r\n");
    // An empty `want` is a check too: the statement must leave no branch at all.
    EXPECT_EQ(branchesOn(x, 4), c.want) << c.statement;
    for (const auto& d : x.diagnostics)
      EXPECT_NE(d.code, "undefined-target") << c.statement << ": " << d.message;
  }
}

TEST(WhereUsed, TheLettersOfTypeStatementsAreRangesNotNames) {
  const auto x = crossReference("DEFINT A-C, X: DEFSTR S\r\ndeflng m-n\r\nA = C + 1\r\n");
  EXPECT_EQ(uses(x, "A"), (std::vector<Position>{{0, 3}}));
  EXPECT_EQ(uses(x, "C"), (std::vector<Position>{{0, 3}}));
  // Stronger than having no uses: these letters must not enter the symbol table at all.
  for (const char* gone : {"X", "S", "M", "N"}) EXPECT_EQ(symbol(x, gone), nullptr) << gone;
}

TEST(WhereUsed, ADeclarationIsNoCall) {
  const auto x = crossReference(
      "DECLARE SUB Show(N%)\r\nDECLARE FUNCTION Twice%(V%)\r\nSUB Show(N%)\r\nEND SUB\r\n"
      "FUNCTION Twice%(V%)\r\nEND FUNCTION\r\nCALL Show(1)\r\n");
  EXPECT_EQ(uses(x, "SHOW"), (std::vector<Position>{{0, 7}}));
  EXPECT_TRUE(uses(x, "TWICE%").empty());
  EXPECT_EQ(codesOn(x, 5), std::vector<std::string>{"unused-procedure"});
}

TEST(WhereUsed, ASecondDefinitionIsAnErrorAtTheSecond) {
  const auto x = crossReference(
      "10 A = 1\r\n10 B = 1\r\nL:\r\nl:\r\nSUB P\r\nEND SUB\r\nSUB P\r\nEND SUB\r\n"
      "%K = 1\r\n%K = 2\r\nCALL P: GOTO L: GOTO 10: X = %K\r\n");
  for (std::uint32_t line : {2u, 4u, 7u, 10u})
    EXPECT_EQ(codesOn(x, line), std::vector<std::string>{"duplicate-definition"}) << line;
  EXPECT_EQ(symbol(x, "10")->definitions.size(), 2u);
  EXPECT_EQ(symbol(x, "%K")->definitions.size(), 2u);
  EXPECT_EQ(uses(x, "%K"), (std::vector<Position>{{0, 11}}));
}

TEST(WhereUsed, IncludedFilesHaveTheirOwnLines) {
  const auto x = crossReference("A = 1\r\n$INCLUDE \"B.INC\"\r\nA = 2\r\nGOSUB Deep\r\n",
                                {{"B.INC", "A = 3\r\n$INCLUDE \"C.INC\"\r\nA = 4\r\n"},
                                 {"C.INC", "\r\nDeep:\r\n  RETURN\r\n"}});
  ASSERT_EQ(x.files.size(), 3u);
  EXPECT_EQ(x.files[1].includedFrom, 0);
  EXPECT_EQ(x.files[1].includedAtLine, 2u);
  // C.INC is included by B.INC, so its parent is file 1 and the line is counted in B.INC, not in
  // the main source.
  EXPECT_EQ(x.files[2].includedFrom, 1);
  EXPECT_EQ(x.files[2].includedAtLine, 2u);
  // Sorted by file and then line. The pass itself meets them as {0,1}, {1,1}, {1,3}, {0,3}, since
  // the include is read in the middle of the main source.
  EXPECT_EQ(uses(x, "A"), (std::vector<Position>{{0, 1}, {0, 3}, {1, 1}, {1, 3}}));
  EXPECT_EQ(symbol(x, "DEEP")->definitions.front(), (Position{2, 2}));
  EXPECT_EQ(uses(x, "DEEP"), (std::vector<Position>{{0, 4}}));
}

TEST(WhereUsed, TheItemsOfAContinuedLineStandOnTheLinesTheyCameFrom) {
  const auto x =
      crossReference("10 A = B + _\r\n   C + _\r\n   B + D\r\nON X GOSUB _\r\n  10, 20\r\n");
  EXPECT_EQ(symbol(x, "10")->definitions.front(), (Position{0, 1}));
  EXPECT_EQ(uses(x, "A"), (std::vector<Position>{{0, 1}}));
  // Three physical lines form this one statement; B occurs on the first and the third and must not
  // be put on the first twice.
  EXPECT_EQ(uses(x, "B"), (std::vector<Position>{{0, 1}, {0, 3}}));
  EXPECT_EQ(uses(x, "C"), (std::vector<Position>{{0, 2}}));
  EXPECT_EQ(uses(x, "D"), (std::vector<Position>{{0, 3}}));
  // The branch stands where its keyword does.
  ASSERT_EQ(x.branches.size(), 1u);
  EXPECT_EQ(x.branches[0].at, (Position{0, 4}));
}

TEST(WhereUsed, ProceduresAreUsedByCallsAndInExpressionsButNotInTheirOwnBody) {
  const auto x = crossReference(
      "X = Twice%(2) + FNHalf(3) + FNNone(1)\r\nCALL Show(X)\r\nShow 2\r\nCALL Lib\r\n"
      "FUNCTION Twice%(V)\r\n  Twice% = V * 2\r\nEND FUNCTION\r\n"
      "FUNCTION Alone%\r\n  Alone% = 1\r\nEND FUNCTION\r\n"
      "DEF FNHalf(V) = V / 2\r\nSUB Show(N)\r\nEND SUB\r\n");
  EXPECT_EQ(symbol(x, "TWICE%")->kind, SymbolKind::function);
  EXPECT_EQ(uses(x, "TWICE%"), (std::vector<Position>{{0, 1}, {0, 6}}));
  EXPECT_EQ(uses(x, "SHOW"), (std::vector<Position>{{0, 2}, {0, 3}}));
  EXPECT_EQ(uses(x, "FNHALF"), (std::vector<Position>{{0, 1}}));
  EXPECT_EQ(codesOn(x, 8), std::vector<std::string>{"unused-procedure"});     // ALONE%
  EXPECT_EQ(codesOn(x, 4), std::vector<std::string>{"undefined-procedure"});  // CALL LIB
  // Twice% and FNHalf on the same line are defined further down and give no finding, so calls are
  // judged against the whole program.
  EXPECT_EQ(codesOn(x, 1), std::vector<std::string>{"undefined-procedure"});  // FNNONE
  EXPECT_EQ(codesOn(x, 5), std::vector<std::string>{});
  EXPECT_EQ(codesOn(x, 12), std::vector<std::string>{});  // N is a parameter
}

// Output gathered in memory.
struct Gathered : platform::OutputFile {
  void write(std::string_view bytes) override { text += bytes; }
  void close() override {}
  std::string text;
};

// A source is hostile input: code page 437 letters (blanks to the scan, but kept in an include's
// name), quotes and backslashes in literals; the JSON stays valid UTF-8 and the tags too.
TEST(WhereUsed, TheJsonAndTagsCarryAnyTextAsUtf8) {
  // The backslash is no escape in BASIC: the literal ends at the second quote, which makes b a
  // name, and the third quote opens a literal that swallows GOSUB Deep. DEEP therefore comes from
  // the label in the include. The letter 0x90 splits the first name into CAF and %.
  const auto x =
      crossReference("Caf\x90% = 1: PRINT \"a\\\"b\": GOSUB Deep\r\n$INCLUDE \"\x8E.INC\"\r\n",
                     {{"\x8E.INC", "Deep:\r\n  RETURN\r\n"}});
  Gathered json, tags;
  xref::writeJson(x, json);
  xref::writeTags(x, "/", tags);
  const auto doc = nlohmann::json::parse(json.text);
  ASSERT_EQ(doc["files"].size(), 2u);
  // Byte 0x8E is U+00C4 in code page 437.
  EXPECT_EQ(doc["files"][1]["name"], "\u00c4.INC");
  std::vector<std::string> names;
  for (const auto& s : doc["symbols"]) names.push_back(s["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"%", "B", "CAF", "DEEP"}));
  EXPECT_NE(tags.text.find("Deep\t"), std::string::npos) << tags.text;
}

// Far more names than are taken together at a time: each still stands on its own line, in
// the order read, and the last few (no full batch) are not lost.
TEST(WhereUsed, ManyNamesKeepTheirLinesAndOrder) {
  std::string source;
  std::vector<Position> v;
  for (std::uint32_t line = 1; line <= 101; ++line) {
    source += line == 50 ? "W = 1\r\n" : "V = V + 1\r\n";
    if (line != 50) v.insert(v.end(), 2, Position{0, line});
  }
  const auto x = crossReference(source);
  EXPECT_EQ(uses(x, "V"), v);
  EXPECT_EQ(uses(x, "W"), (std::vector<Position>{{0, 50}}));
}

// The work on the symbols split over threads: thousands of names, so that every run of the
// tables holds some, used on both sides of an include (out of order) and on continued lines.
TEST(WhereUsed, ThreadsGiveTheSameCrossReference) {
  std::string main, inc;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    main += n + "0 V" + n + " = W" + n + " + _\r\n  V" + n + " + U" + n + "%\r\n";
    // 7 and 3000 share no factor, so the targets hit each line number once but out of order: i = 1
    // names 70, i = 429 names 30.
    inc += "L" + n + ": GOSUB " + std::to_string(i * 7 % 3000) + "0: CALL P" + n + "\r\n";
    if (i == 1500) main += "$INCLUDE \"B.INC\"\r\n";
  }
  Gathered one, four;
  xref::writeJson(crossReference(main, {{"B.INC", inc}}, 1), one);
  xref::writeJson(crossReference(main, {{"B.INC", inc}}, 4), four);
  // Guards the comparison below, which two failed, empty runs would pass as well.
  EXPECT_GT(one.text.size(), 500000u);
  EXPECT_TRUE(one.text == four.text);
}

TEST(WhereUsed, DiagnosticsReadAsACompilerWritesThem) {
  const auto x = crossReference("GOTO 1200\r\nL:\r\nPRINT Tpyo\r\n");
  // The folder given holds none of the files, and the path is written out in full.
  const auto lines = xref::diagnosticLines(x, "/nowhere");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            x.files[0].hostPath +
                ":1: error: GOTO 1200: no line 1200 in the files read [undefined-target]");
  EXPECT_NE(lines[1].find(":2: note: label L: no branch names it [unused-label]"),
            std::string::npos);
  EXPECT_NE(lines[2].find(":3: note: TPYO: occurs once in the program [single-use-name]"),
            std::string::npos);
}

TEST(WhereUsed, FindingsOnOneLineComeInADefinedOrder) {
  // Names used once, all on one line: by their messages, whatever order they are found in.
  const auto x = crossReference("PRINT Kq, Bz, Xw, Am, Pt, Ce, Ny, Dv, Lo, Gh\r\n");
  std::vector<std::string> messages;
  for (const auto& d : x.diagnostics) messages.push_back(d.message);
  ASSERT_EQ(messages.size(), 10u);
  // A message starts with the name, so AM has to come first and XW last, whereas the source starts
  // with Kq.
  EXPECT_TRUE(std::is_sorted(messages.begin(), messages.end()));
}

}  // namespace
}  // namespace qx::control

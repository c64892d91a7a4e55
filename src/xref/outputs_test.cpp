#include "xref/outputs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"

namespace qx::xref {
namespace {

// Output gathered in memory; with `failAt`, that write (counting from 1) fails as a full disk.
struct Gathered : platform::OutputFile {
  explicit Gathered(int failAt = 0) : failAt(failAt) {}
  void write(std::string_view bytes) override {
    if (++writes == failAt) throw platform::DosError(61);
    text += bytes;
  }
  void close() override {}
  int failAt;
  int writes = 0;
  std::string text;
};

// Enough symbols for the document to be made in many pieces, one of them used so often that
// it is cut between its uses, a name in code page 437, and a branch and a diagnostic.
CrossReference largeProgram() {
  CrossReference x;
  x.program = "MAIN.BAS";
  x.files = {{"MAIN.BAS", "/src/MAIN.BAS"}, {"\x8E.INC", "/src/\xC3\x84.INC"}};
  for (std::uint32_t i = 0; i < 6000; ++i) {
    Symbol s{"NAME" + std::to_string(100000 + i), "", SymbolKind::variable, {}, {}};
    for (std::uint32_t u = 0; u < 1 + i % 7; ++u) s.uses.push_back({i % 2, 1000 * i + u});
    x.symbols.push_back(std::move(s));
  }
  Symbol often{"OFTEN%", "Often%", SymbolKind::variable, {}, {}};
  for (std::uint32_t u = 1; u <= 40000; ++u) often.uses.push_back({u % 3 == 0, u});
  x.symbols.insert(x.symbols.begin() + 3000, std::move(often));
  x.symbols.push_back({"CAF\x90", "Caf\x90", SymbolKind::label, {{1, 2}}, {}});
  Branch b{{0, 7}, BranchKeyword::gosubKeyword, {"10", "CAF\x90"}};
  x.branches.push_back(b);
  x.diagnostics.push_back(
      {Severity::error, "undefined-target", {0, 7}, "GOSUB 10: no line 10 in the files read"});
  return x;
}

// The document as the library would make it from the model as a whole.
nlohmann::json expectedDocument(const CrossReference& x) {
  const auto positions = [](const PositionList& list) {
    nlohmann::json a = nlohmann::json::array();
    for (const Position p : list) a.push_back({{"file", p.file}, {"line", p.line}});
    return a;
  };
  const auto utf8 = [](std::string_view s) {
    std::string u;
    for (const char c : s)
      u += c == '\x8E' ? "\xC3\x84" : c == '\x90' ? "\xC3\x89" : std::string(1, c);
    return u;
  };
  nlohmann::json doc = {{"program", x.program},
                        {"files", nlohmann::json::array()},
                        {"symbols", nlohmann::json::array()},
                        {"branches", nlohmann::json::array()},
                        {"diagnostics", nlohmann::json::array()}};
  for (const SourceFile& f : x.files)
    doc["files"].push_back({{"name", utf8(f.dosName)}, {"path", f.hostPath}});
  for (const Symbol& s : x.symbols)
    doc["symbols"].push_back({{"name", utf8(s.name)},
                              {"kind", kindName(s.kind)},
                              {"definitions", positions(s.definitions)},
                              {"uses", positions(s.uses)}});
  for (const Branch& b : x.branches) {
    nlohmann::json targets = nlohmann::json::array();
    for (const std::string_view t : b.targets) targets.push_back(utf8(t));
    doc["branches"].push_back({{"file", b.at.file},
                               {"line", b.at.line},
                               {"keyword", keywordName(b.keyword)},
                               {"targets", targets}});
  }
  for (const Diagnostic& d : x.diagnostics)
    doc["diagnostics"].push_back({{"severity", severityName(d.severity)},
                                  {"code", d.code},
                                  {"file", d.at.file},
                                  {"line", d.at.line},
                                  {"message", d.message}});
  return doc;
}

// However many threads make the pieces, the bytes are the same and they hold the whole model:
// every piece in its place, the cut symbol's uses whole, the commas between pieces.
TEST(JsonOutput, TheSameDocumentOnAnyNumberOfThreads) {
  const CrossReference x = largeProgram();
  Gathered inStep;
  writeJson(x, inStep, 1);
  ASSERT_GT(inStep.text.size(), 1000000u);  // many pieces
  EXPECT_EQ(nlohmann::json::parse(inStep.text), expectedDocument(x));
  for (const unsigned threads : {2u, 4u, 9u}) {
    Gathered out;
    writeJson(x, out, threads);
    EXPECT_TRUE(out.text == inStep.text) << threads << " threads";
  }
}

// Lists with nothing in them, and a model with nothing at all.
TEST(JsonOutput, EmptyListsAreEmptyArrays) {
  CrossReference x;
  x.program = "A.BAS";
  for (const unsigned threads : {1u, 4u}) {
    Gathered out;
    writeJson(x, out, threads);
    EXPECT_EQ(out.text,
              "{\"program\":\"A.BAS\",\n\"files\":[],\n\"symbols\":[],\n\"branches\":[],\n"
              "\"diagnostics\":[]}\n");
  }
  x.files = {{"A.BAS", "/a/A.BAS"}};
  x.symbols.push_back({"L", "L", SymbolKind::label, {{0, 1}}, {}});
  Gathered out;
  writeJson(x, out, 3);
  EXPECT_EQ(nlohmann::json::parse(out.text), expectedDocument(x));
}

// A write that fails, or a piece that cannot be made (a string that is not UTF-8), ends the
// writing on every thread and reaches the caller; nothing waits for a piece never made.
TEST(JsonOutput, AFailureOnAnyThreadIsThrownToTheCaller) {
  const CrossReference x = largeProgram();
  for (const unsigned threads : {1u, 4u}) {
    for (const int failAt : {1, 3}) {
      Gathered out(failAt);
      EXPECT_THROW(writeJson(x, out, threads), platform::DosError) << threads << " threads";
      EXPECT_EQ(out.writes, failAt);
    }
    CrossReference bad = largeProgram();
    bad.diagnostics[0].code = "\xFF";
    Gathered out;
    EXPECT_THROW(writeJson(bad, out, threads), nlohmann::json::type_error);
  }
}

// Sorted by the bytes of the name as written: capitals before small letters, names that share
// their first twelve bytes, a name that is the start of another, one name for two symbols
// (their definitions by path, then line: INC.BAS's path comes before MAIN.BAS's), and a code
// page 437 name by its UTF-8 bytes.
TEST(TagsOutput, SortedByTheBytesOfTheNameThenPathAndLine) {
  CrossReference x;
  x.files = {{"MAIN.BAS", "/p/MAIN.BAS"}, {"INC.BAS", "/p/INC.BAS"}};
  x.symbols.push_back({"ABCDEFGHIJKLM", "ABCDEFGHIJKLm", SymbolKind::sub, {{0, 4}}, {}});
  x.symbols.push_back({"ABCDEFGHIJKLB", "ABCDEFGHIJKLb", SymbolKind::sub, {{0, 5}}, {}});
  x.symbols.push_back({"ABCDEFGHIJKL", "ABCDEFGHIJKL", SymbolKind::label, {{0, 6}}, {}});
  x.symbols.push_back({"CAF\x90", "Caf\x90", SymbolKind::label, {{0, 9}}, {}});
  x.symbols.push_back({"CAFE", "Cafe", SymbolKind::label, {{0, 8}}, {}});
  x.symbols.push_back({"DUP", "Dup", SymbolKind::label, {{0, 3}, {1, 7}}, {}});
  x.symbols.push_back({"DUP", "Dup", SymbolKind::sub, {{0, 2}}, {}});
  x.symbols.push_back({"ZED", "", SymbolKind::constant, {{0, 1}}, {}});
  x.symbols.push_back({"ALPHA", "alpha", SymbolKind::function, {{0, 10}}, {}});
  x.symbols.push_back({"UNSEEN", "", SymbolKind::variable, {{0, 11}}, {}});
  Gathered out;
  writeTags(x, "/p", out);
  const std::string body = out.text.substr(out.text.find("!_TAG_PROGRAM_NAME\tqxref\t//\n") + 28);
  EXPECT_EQ(body,
            "ABCDEFGHIJKL\tMAIN.BAS\t6;\"\tl\n"
            "ABCDEFGHIJKLb\tMAIN.BAS\t5;\"\ts\n"
            "ABCDEFGHIJKLm\tMAIN.BAS\t4;\"\ts\n"
            "Cafe\tMAIN.BAS\t8;\"\tl\n"
            "Caf\xC3\x89\tMAIN.BAS\t9;\"\tl\n"
            "Dup\tINC.BAS\t7;\"\tl\n"
            "Dup\tMAIN.BAS\t2;\"\ts\n"
            "Dup\tMAIN.BAS\t3;\"\tl\n"
            "ZED\tMAIN.BAS\t1;\"\tc\n"
            "alpha\tMAIN.BAS\t10;\"\tf\n");
}

}  // namespace
}  // namespace qx::xref

// The where-used writers on a model shaped like a generated program's: the JSON on one and on
// four threads, the tags' sort and write, the diagnostics' lines. Written to a sink that only
// counts, so that the figures are the writers' own and not the disk's.
#include <benchmark/benchmark.h>

#include <string>

#include "xref/cross_reference.h"
#include "xref/outputs.h"

namespace {

using namespace qx;

class CountingFile : public platform::OutputFile {
 public:
  void write(std::string_view bytes) override { written += bytes.size(); }
  void close() override {}
  std::size_t written = 0;
};

// `symbols` names in the shape of 200,000 generated lines per 36,000: seven in ten line
// numbers (defined once, used a few times), then labels, procedures and functions, one in
// forty a variable; a dozen uses each on average and a few used tens of thousands of times;
// a branch per sixteen lines and a diagnostic per sixty.
xref::CrossReference generated(std::uint32_t symbols) {
  xref::CrossReference x;
  x.program = "MAIN.BAS";
  for (const char* name : {"MAIN.BAS", "INC1.INC", "INC2.INC", "INC3.INC", "INC4.INC", "INC5.INC"})
    x.files.push_back({name, std::string("/tmp/prog/") + name});
  const std::uint32_t lines = symbols / 36 * 200;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  constexpr xref::SymbolKind kinds[] = {xref::SymbolKind::label, xref::SymbolKind::sub,
                                        xref::SymbolKind::function};
  for (std::uint32_t i = 0; i < symbols; ++i) {
    std::string written = std::to_string(10 * i);
    xref::SymbolKind kind = xref::SymbolKind::lineNumber;
    if (i % 40 == 0) {
      written = "NameStart" + std::to_string(i) + "%";
      kind = xref::SymbolKind::variable;
    } else if (i % 10 >= 7) {
      written = (i % 2 ? "SortLevel" : "ReadStock") + std::to_string(i);
      kind = kinds[i % 10 - 7];
    }
    std::string name = written;
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    xref::Symbol s{name, written, kind, {}, {}};
    if (kind != xref::SymbolKind::variable)
      s.definitions.push_back({next() % 6, next() % lines + 1});
    const std::uint32_t uses = i % 5000 == 0                          ? 40000
                               : kind == xref::SymbolKind::lineNumber ? next() % 4
                                                                      : 1 + next() % 48;
    std::uint32_t line = next() % 1000 + 1;
    for (std::uint32_t u = 0; u < uses; ++u) s.uses.push_back({0, line += next() % 300 + 1});
    x.symbols.push_back(std::move(s));
  }
  for (std::uint32_t i = 0; i < lines / 16; ++i)
    x.branches.push_back({{0, i * 16 + 1}, xref::BranchKeyword::gosubKeyword, {"NAMESTART12"}});
  for (std::uint32_t i = 0; i < lines / 60; ++i)
    x.diagnostics.push_back({xref::Severity::note,
                             "single-use-name",
                             {0, i * 60 + 1},
                             "NAMESTART" + std::to_string(i) + ": occurs once in the program"});
  return x;
}

void BM_WriteJson(benchmark::State& state) {
  const xref::CrossReference x = generated(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    CountingFile out;
    xref::writeJson(x, out, static_cast<unsigned>(state.range(1)));
    state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(out.written));
  }
}
BENCHMARK(BM_WriteJson)->Args({36'000, 1})->Args({36'000, 4})->Unit(benchmark::kMillisecond);

void BM_SortAndWriteTags(benchmark::State& state) {
  const xref::CrossReference x = generated(static_cast<std::uint32_t>(state.range(0)));
  for (auto _ : state) {
    CountingFile out;
    xref::writeTags(x, "/tmp/prog", out);
    benchmark::DoNotOptimize(out.written);
  }
}
BENCHMARK(BM_SortAndWriteTags)->Arg(36'000)->Arg(360'000)->Unit(benchmark::kMillisecond);

void BM_DiagnosticLines(benchmark::State& state) {
  const xref::CrossReference x = generated(36'000);
  for (auto _ : state) benchmark::DoNotOptimize(xref::diagnosticLines(x, "/tmp"));
}
BENCHMARK(BM_DiagnosticLines)->Unit(benchmark::kMillisecond);

}  // namespace

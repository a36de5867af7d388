// Import tools on realistic and on long, hostile inputs: strategy validation, Pine Script slimming and
// translation, JSON extraction from AI replies, and the structural hash.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "domain/core/json.h"
#include "domain/import/ai_json_extractor.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_script_transpiler.h"
#include "domain/validation/input_limits.h"
#include "domain/validation/strategy_similarity_service.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {
namespace {

// Feeds generated and fixed texts to the import tools and measures how their cost grows with input
// size. The short script is translated once into a strategy map, which then serves the validator,
// extractor, hash and comparison benchmarks; the long and the malformed texts go straight to the
// optimizer, transpiler or extractor. Inputs are prepared before each timed loop, so only the
// tool's call is measured. Where a benchmark runs at two sizes, a steady rate per byte or item
// between them points to linear cost, and a falling one to something worse.
const char* const kScript =
    "//@version=5\n"
    "strategy(\"MACD RSI\", overlay=true, initial_capital=10000, pyramiding=1, commission_value=0.05)\n"
    "fastLen = input.int(12, \"Fast\")\n"
    "slowLen = input.int(26, \"Slow\")\n"
    "rsiLen = input.int(14, \"RSI\")\n"
    "// ===== Indicators =====\n"
    "[macdLine, signalLine, hist] = ta.macd(close, fastLen, slowLen, 9)\n"
    "rsi = ta.rsi(close, rsiLen)\n"
    "trend = ta.ema(close, 200)\n"
    "unused = ta.sma(close, 50)\n"
    "longCondition = ta.crossover(macdLine, signalLine) and rsi < 60 and close > trend\n"
    "shortCondition = ta.crossunder(macdLine, signalLine) and rsi > 40 and close < trend\n"
    "plot(macdLine, color=color.blue)\n"
    "plot(signalLine,\n     color=color.orange)\n"
    "bgcolor(longCondition ? color.new(color.green, 90) : na)\n"
    "if longCondition\n    strategy.entry(\"Long\", strategy.long)\n"
    "if shortCondition\n    strategy.entry(\"Short\", strategy.short)\n"
    "strategy.exit(\"XL\", \"Long\", stop = strategy.position_avg_price - 0.0150,\n"
    "     limit = strategy.position_avg_price + 0.0300)\n";

Json realisticStrategy() {
  // The script has to translate for this to work, because the map is taken straight out of the
  // result. An edit to kScript that the transpiler can't handle breaks every benchmark that starts
  // from this map.
  const auto t = PineScriptTranspiler::buildStrategyMap(kScript, {"EURUSD", Resolution::MINUTE_15, "bench", "user"});
  return *t.map;
}

// A listing of many ordinary lines (a long script pasted whole).
std::string longScript(int blocks) {
  // Each block adds five lines: an assignment, a plot, a comment and two blank ones. With the two
  // lines here and three at the end, 1,000 blocks make 5,005 lines.
  std::string s = "//@version=5\nstrategy(\"Long\")\n";
  for (int i = 0; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    // The averages run over 5 to 54 bars and then repeat, but the variable names stay distinct, so
    // the number of symbols grows with the script.
    s += "a" + n + " = ta.ema(close, " + std::to_string(5 + i % 50) + ")\n";
    s += "plot(a" + n + ")\n";
    s += "// ----\n\n\n";
  }
  // The entry condition uses a0 and a1, so at least two blocks are needed. The other averages are
  // merely plotted.
  s += "longCondition = ta.crossover(a0, a1)\nif longCondition\n    strategy.entry(\"L\", strategy.long)\n";
  return s;
}

// A long script as traders paste them: inputs, indicator blocks with their plots and comments,
// entries, closes and an exit over several lines; about `lines` lines, and one that translates.
std::string twoThousandLineScript(int lines) {
  std::string s =
      "//@version=5\n"
      "strategy(\"Long listing\", overlay = true, initial_capital = 25000,\n"
      "     commission_type = strategy.commission.percent, commission_value = 0.05, slippage = 1)\n";
  int i = 0;
  // The 12 lines held back leave room for the 10-line ending. For 2,000 lines, the 3-line head
  // plus 6 lines a block passes 1,988 after 331 blocks, at 1,989 lines; the ending brings it to
  // 1,999.
  while (static_cast<int>(std::count(s.begin(), s.end(), '\n')) < lines - 12) {
    const std::string n = std::to_string(i++);
    s += "// ---- block " + n + " ----\n";
    s += "len" + n + " = input.int(" + std::to_string(5 + i % 60) + ", \"Length " + n + "\", minval = 1)\n";
    s += "avg" + n + " = ta.ema(close, len" + n + ")\n";
    s += "plot(avg" + n + ", \"Average " + n + "\",\n     color = color.new(color.blue, 40))\n";
    s += "\n";
  }
  // These lines refer to len0 and len1, so the loop above must have written at least two blocks.
  s += "fast = ta.ema(close, len0)\nslow = ta.sma(close, len1)\nr = ta.rsi(close, 14)\n";
  s += "if(ta.crossover(fast, slow) and r < 70)\n    strategy.entry(\"L\", strategy.long)\n";
  s += "if ta.crossunder(fast, slow)\n    strategy.entry(\"S\", strategy.short)\n";
  s += "strategy.exit(\"XL\", \"L\",\n     stop = strategy.position_avg_price - 0.5,\n"
       "     limit = strategy.position_avg_price + 1.0)\n";
  return s;
}

// Text made to make a backtracking search rescan: long blank runs, fences and calls without closers.
std::string hostileScript(std::size_t size) {
  // Whole units are appended until the size is reached, so the text can run over by part of a
  // unit. Callers therefore count bytes from the finished string, not from the requested size.
  std::string s;
  while (s.size() < size) s += "```\n   \n\n\t x = crossover(a b  ";
  return s;
}

// The string value holds a comma and a closing bracket, so a scan that ignores quotes would take
// them for structure.
std::string longReply(int members) {
  std::string s = "Sure, here is the strategy you asked for:\n```json\n{\"name\": \"Big\", \"items\": [";
  for (int i = 0; i < members; ++i) s += "{\"k\": \"v, ]\", \"n\": " + std::to_string(i) + "},";
  return s;  // cut short: no closers, a trailing comma
}

void BM_ValidateRealistic(benchmark::State& state) {
  const Json map = realisticStrategy();
  for (auto _ : state) benchmark::DoNotOptimize(StrategyValidator::validate(map));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateRealistic);

void BM_ValidateManyConditions(benchmark::State& state) {
  Json map = realisticStrategy();
  // This refers into the map itself, so the loop below widens the first composite of the first
  // reason in place. That reason, its composite and a child with key "0" must exist in the
  // translated strategy.
  Json& children = map["strategy_reasons"][0]["value"][0]["children"];
  // A copy, not a reference, because the container it comes from grows in the loop below.
  const Json one = children["0"];
  // Keys start at 100 to stay clear of the low numbers the translated conditions use, since a key
  // already present would be overwritten and not add a condition.
  for (int i = 0; i < state.range(0); ++i) children[std::to_string(100 + i)] = one;
  for (auto _ : state) benchmark::DoNotOptimize(StrategyValidator::validate(map));
  // Counts the added conditions alone; the few that came with the script are left out.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ValidateManyConditions)->Arg(1000)->Arg(10000);

void BM_OptimizeRealistic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptOptimizer::optimize(kScript));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::string(kScript).size()));
}
BENCHMARK(BM_OptimizeRealistic);

void BM_OptimizeLong(benchmark::State& state) {
  const std::string script = longScript(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptOptimizer::optimize(script));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_OptimizeLong)->Arg(1000)->Arg(8000);

// The two sizes differ by a factor of about 7.8. A search that rescans the rest of the text from
// each opener would take some 61 times as long on the larger one, and its bytes per second would
// drop accordingly.
void BM_OptimizeHostile(benchmark::State& state) {
  const std::string script = hostileScript(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptOptimizer::optimize(script));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_OptimizeHostile)->Arg(64 * 1024)->Arg(500 * 1024);

void BM_TranspileRealistic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptTranspiler::tryTranspile(kScript));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranspileRealistic);

void BM_TranspileLong(benchmark::State& state) {
  const std::string script = longScript(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptTranspiler::tryTranspile(script));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_TranspileLong)->Arg(1000)->Arg(8000);

// The import of a 2,000-line script, the whole way from the pasted text to the strategy: at most 20 ms.
void BM_ImportTwoThousandLineScript(benchmark::State& state) {
  const std::string script = twoThousandLineScript(2000);
  // Tried once before timing, because a script refused early would give a flattering figure. The
  // market and resolution are the ones used in the timed call, so the check covers the same path.
  if (!PineScriptTranspiler::tryTranspile(script, {"TTRC", Resolution::DAY, "bench", "user"}).isSuccess()) {
    state.SkipWithError("the script does not translate");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(PineScriptTranspiler::tryTranspile(script, {"TTRC", Resolution::DAY, "bench", "user"}));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_ImportTwoThousandLineScript)->Unit(benchmark::kMillisecond);

void BM_TranspileHostile(benchmark::State& state) {
  const std::string script = hostileScript(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PineScriptTranspiler::tryTranspile(script));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
}
BENCHMARK(BM_TranspileHostile)->Arg(64 * 1024)->Arg(500 * 1024);

void BM_ExtractRealistic(benchmark::State& state) {
  // Prose on both sides, a code fence and a stray comma after the closing brace make the extractor
  // find and tidy the object, not merely parse it.
  const std::string reply = "Here is your strategy:\n```json\n" + encodeJson(realisticStrategy(), 2) + ",\n```\nGood luck!";
  for (auto _ : state) benchmark::DoNotOptimize(AiJsonExtractor::extractJsonObject(reply));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_ExtractRealistic);

// The reply ends inside an open list and an open object, so there is no final bracket to search
// for. The time covers reading all the members and dealing with the cut end.
void BM_ExtractTruncatedLong(benchmark::State& state) {
  const std::string reply = longReply(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(AiJsonExtractor::extractJsonObject(reply));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}
// Up to the widest list a reply may hold; wider ones are refused (below).
BENCHMARK(BM_ExtractTruncatedLong)->Arg(1000)->Arg(static_cast<std::int64_t>(input_limits::kContainerMembers));

void BM_RefuseOverwideReply(benchmark::State& state) {
  const std::string reply = longReply(static_cast<int>(state.range(0)));
  // Counts the iterations that end in InputLimitError and compares them with the total afterwards.
  // If even one reply were accepted, the figure would mix the cost of refusing with the cost of
  // reading.
  std::int64_t refused = 0;
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(AiJsonExtractor::extractJsonObject(reply));
    } catch (const InputLimitError&) {
      ++refused;
    }
  }
  if (refused != static_cast<std::int64_t>(state.iterations())) state.SkipWithError("the overwide reply was read");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(reply.size()));
}
BENCHMARK(BM_RefuseOverwideReply)->Arg(50000);

void BM_StructuralHash(benchmark::State& state) {
  // The map passes through the validator first, and the corrected strategy is what gets hashed.
  // Both steps happen once, outside the timing.
  const StrategyByMarket s = StrategyByMarket::fromMap(StrategyValidator::validate(realisticStrategy()).correctedStrategy);
  for (auto _ : state) benchmark::DoNotOptimize(StrategySimilarityService::computeStructuralHash(s));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StructuralHash);

void BM_Compare(benchmark::State& state) {
  const StrategyByMarket a = StrategyByMarket::fromMap(StrategyValidator::validate(realisticStrategy()).correctedStrategy);
  Json changed = realisticStrategy();
  // One field is set on the second map so that the comparison has a difference to find. It is
  // changed before validation, so both sides go through the same correction.
  changed["max_consecutive_loss"] = 5;
  const StrategyByMarket b = StrategyByMarket::fromMap(StrategyValidator::validate(changed).correctedStrategy);
  for (auto _ : state) benchmark::DoNotOptimize(StrategySimilarityService::compare(a, b));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Compare);

}  // namespace
}  // namespace zedevid

/*
 * Runs PineScriptOptimizer over short listings and compares the results with fixed expectations.
 * It starts with cutting a listing out of a message and telling a listing from prose, goes on to
 * slimming, pruning and metadata, and ends with the prompt text and the size limit. The prompt is
 * built from the result of optimize(), so that test depends on the slimming and the metadata
 * together. The tests share no state, so each can run alone.
 */
#include "domain/import/pine_script_optimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "domain/validation/input_limits.h"

namespace zedevid {
namespace {

// A closed fence decides where the listing starts and ends; without one it starts at the version
// comment or at a header call such as strategy(. The result is trimmed at both ends. When no start
// is found the whole trimmed text comes back, so a fence that is never closed keeps its opening
// marker.
TEST(PineScriptOptimizer, CutsTheListingOutOfAMessage) {
  struct Case {
    const char* label;
    const char* text;
    const char* raw;
  };
  const Case cases[] = {
      {"blank", "   \n ", ""},
      {"fenced with pine", "Please convert:\n```pine\n//@version=5\nstrategy(\"A\")\n```\nThanks", "//@version=5\nstrategy(\"A\")"},
      {"fenced with pinescript", "```PineScript  \n\nx = 1\n```", "x = 1"},
      {"version comment after prose", "Hi there\n//@version=5\nstrategy(\"A\")  ", "//@version=5\nstrategy(\"A\")"},
      {"header line after prose", "look at this\n\n   strategy(\"B\", overlay=true)\nx=1", "strategy(\"B\", overlay=true)\nx=1"},
      {"plain text", "  just words  ", "just words"},
      {"an open fence without a closer", "```pine\nx = 1", "```pine\nx = 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PineScriptOptimizer::extractRawScript(c.text), c.raw) << c.label;
  }
}

// Length and content both count. A version comment with too little after it is turned down, and so
// is an indicator call in a sentence. Two rows differ only in the final question mark, which is
// enough to make the same words a question instead of a listing.
TEST(PineScriptOptimizer, RecognisesListings) {
  struct Case {
    const char* text;
    bool isPine;
  };
  const Case cases[] = {
      {"", false},
      {"   ", false},
      {"//@version=5\na", false},  // 14 characters
      {"//@version=5\nab", true},  // 15 characters
      {"indicator(\"My thing\")", true},
      {"Should I use ta.crossover(fast, slow) when x = 1?", false},
      {"Should I use ta.crossover(fast, slow) when x = 1", true},
      {"if cond\n    strategy.entry(\"L\", strategy.long)", true},
      {"a sentence that mentions nothing of interest", false},
      {"ta.ema(close, 9) is what I use", false},  // an indicator call without an assignment
  };
  for (const Case& c : cases) EXPECT_EQ(PineScriptOptimizer::isPineScript(c.text), c.isPine) << c.text;
}

// Mixes everything the optimizer removes with lines it must keep. The first two lines end in \r\n
// to show that line endings are unified, and one plot call spans three lines to show that a
// removed call takes its continuation lines along.
TEST(PineScriptOptimizer, SlimsChartCallsBannersBlankRunsAndDeadAssignments) {
  const std::string script =
      "//@version=5\r\n"
      "strategy(\"Cross\", initial_capital=10000, pyramiding=1, commission_value=0.1, slippage=3, default_qty_value=2)\r\n"
      "// ====\n"
      "// ===\n"
      "fast = ta.ema(close, 9)\n"
      "slow = ta.ema(close, 21)\n"
      "unused = ta.sma(close, 50)\n"
      "[m, s, h] = ta.macd(close, 12, 26, 9)\n"
      "size = strategy.equity * 0.01\n"
      "\n\n\n"
      "plot(fast,\n"
      "     color=color.red,\n"
      "     linewidth=2)\n"
      "plot(slow)\n"
      "if ta.crossover(fast, slow) and m > 0\n"
      "    strategy.entry(\"L\", strategy.long)\n";
  const PineScriptOptimizationResult r = PineScriptOptimizer::optimize(script);
  // Of the two banners only the one with three signs is left, and the three blank lines shrink to
  // one. The size line stays although no other line reads it.
  EXPECT_EQ(r.optimizedScript,
            "//@version=5\n"
            "strategy(\"Cross\", initial_capital=10000, pyramiding=1, commission_value=0.1, slippage=3, "
            "default_qty_value=2)\n"
            "// ===\n"
            "fast = ta.ema(close, 9)\n"
            "slow = ta.ema(close, 21)\n"
            "[m, s, h] = ta.macd(close, 12, 26, 9)\n"
            "size = strategy.equity * 0.01\n"
            "\n"
            "if ta.crossover(fast, slow) and m > 0\n"
            "    strategy.entry(\"L\", strategy.long)");
  // The one pruned variable is "unused"; the tuple stays whole because the branch reads m, even
  // though s and h are never read.
  EXPECT_EQ(r.prunedVariables, 1);
  // The script has 18 lines, not counting an empty one after the last newline, and 10 are left.
  // The 8 removed are one banner, the unused average, two blank lines and the four lines of the
  // plot calls.
  EXPECT_EQ(r.removedLines, 18 - 10);
  EXPECT_GT(r.tokenSavedPercent, 0.0);
  // The percentage already has one decimal, so rounding it again must not change it.
  EXPECT_EQ(r.tokenSavedPercent, std::round(r.tokenSavedPercent * 10) / 10);

  const PineScriptMetadata& md = r.metadata;
  EXPECT_EQ(md.strategyName, "Cross");
  EXPECT_EQ(md.version, 5);
  EXPECT_EQ(md.initialCapital, 10000.0);
  EXPECT_EQ(md.pyramiding, 1);
  EXPECT_EQ(md.commissionValue, 0.1);
  EXPECT_EQ(md.slippage, 3);
  EXPECT_EQ(md.defaultQtyValue, 2.0);
  // SMA is listed although its only call was pruned, so the indicators describe the script as it
  // was given. EMA is called twice but listed once. The extra parentheses keep the commas in the
  // braces from splitting the macro's arguments.
  EXPECT_EQ(md.indicators, (std::vector<std::string>{"EMA", "SMA", "MACD"}));
  // The entry comes first although the crossover stands on an earlier line, so this order is not
  // the order of the text.
  EXPECT_EQ(md.signals, (std::vector<std::string>{"Long Entry", "Crossover Signal"}));
}

TEST(PineScriptOptimizer, PruningFollowsChainsAndKeepsEverythingWithoutAnchors) {
  // The chain is written backwards so that one pass would not reach its end.
  const std::vector<std::string> chain{"d = close", "c = d * 2", "b = c + 1", "a = b", "zz = 3", "if a > 0",
                                       "    strategy.entry(\"L\", strategy.long)"};
  const auto [kept, pruned] = PineScriptOptimizer::pruneDeadCode(chain);
  EXPECT_EQ(pruned, 1);
  EXPECT_EQ(kept.size(), chain.size() - 1);
  // Only zz goes: the branch reads a, which needs b, then c, then d.
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "zz = 3"), 0);

  // With no branch or order call there is nothing to trace usage back from, and every line would
  // look dead. The list must therefore come back unchanged, including "plotted", which nothing
  // reads.
  const std::vector<std::string> noAnchor{"x = 1", "y = x", "plotted = y"};
  const auto [keptAll, none] = PineScriptOptimizer::pruneDeadCode(noAnchor);
  EXPECT_EQ(keptAll, noAnchor);
  EXPECT_EQ(none, 0);

  // A tuple target is kept when either name is used; names are case-sensitive.
  const std::vector<std::string> tuple{"[a, b] = ta.macd(close, Len, 26, 9)", "Len = 12", "len = 99",
                                       "strategy.entry(\"L\", strategy.long, when = b > 0)"};
  const auto [keptTuple, prunedTuple] = PineScriptOptimizer::pruneDeadCode(tuple);
  // "Len = 12" stays although it stands below the call that reads it, so only "len = 99" is
  // counted.
  EXPECT_EQ(prunedTuple, 1);
  EXPECT_EQ(std::count(keptTuple.begin(), keptTuple.end(), "len = 99"), 0);
}

TEST(PineScriptOptimizer, PruningKeepsWhatBranchesWithoutASpaceAndContinuedCallsRead) {
  struct Case {
    const char* label;
    std::vector<std::string> lines;
    // Lines that must be gone afterwards, written with their indentation because they are compared
    // whole. An empty list means that nothing may be pruned.
    std::vector<std::string> dropped;
  };
  const Case cases[] = {
      // "if(" is a branch like "if ": the averages it reads are used.
      {"if(",
       {"fast = ta.ema(close, 9)", "slow = ta.ema(close, 21)", "idle = 4", "if(ta.crossover(fast, slow))",
        "    strategy.entry(\"L\", strategy.long)"},
       {"idle = 4"}},
      {"else if(",
       {"fast = ta.ema(close, 9)", "if close > 0", "    x = 1", "else if(fast > close)",
        "    strategy.entry(\"S\", strategy.short)"},
       {"    x = 1"}},
      // Named arguments on the continuation lines of a call are no assignments, and the names they
      // read are used.
      {"a call over three lines",
       {"stopDistance = 1.5", "idle = 2", "strategy.exit(\"X\", \"L\",", "     stop = strategy.position_avg_price - stopDistance,",
        "     limit = strategy.position_avg_price + 3)"},
       {"idle = 2"}},
      // An assignment continued on the next line keeps the names of its whole expression.
      // So does a line indented by spaces that are not a multiple of four.
      {"a wrapped line",
       {"a = ta.ema(close, 5)", "b = ta.ema(close, 9)", "longCondition = close > a", "     and close > b", "",
        "if longCondition", "    strategy.entry(\"L\", strategy.long)"},
       {}},
      {"an expression over two lines",
       {"a = ta.ema(close, 5)", "b = ta.ema(close, 9)", "longCondition = ta.crossover(a,", "     b)",
        "if longCondition", "    strategy.entry(\"L\", strategy.long)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto [kept, pruned] = PineScriptOptimizer::pruneDeadCode(c.lines);
    EXPECT_EQ(pruned, static_cast<std::int64_t>(c.dropped.size()));
    // Checked along with the absence of the dropped lines, since pruning too much would otherwise
    // go unnoticed. For the cases that drop nothing, the loop below does not run and the sizes
    // alone decide.
    EXPECT_EQ(kept.size(), c.lines.size() - c.dropped.size());
    for (const std::string& d : c.dropped) EXPECT_EQ(std::count(kept.begin(), kept.end(), d), 0);
  }
}

// The second len replaces the value 14 with 20 but keeps its place at the front. A name such as
// close becomes a string, TRUE becomes a boolean, and a lone quote is kept as it is. The comma
// inside "Fast, quick" must not split the arguments, and the type word before slow is not part of
// the name.
TEST(PineScriptOptimizer, ReadsInputsAndDefaults) {
  const PineScriptMetadata md = PineScriptOptimizer::extractMetadata(
      "len = input.int(14, \"Length\")\n"
      "src = input(close)\n"
      "flag = input.bool(TRUE)\n"
      "mult = input.float(2.5)\n"
      "name = input.string(\"abc\")\n"
      "q = input.string(\")\n"
      "len = input.int(20)\n"
      "fast = input(title = \"Fast, quick\", defval = 9)\n"
      "int slow = input.int(defval = 21, title = \"Slow\")\n");
  // The default is the defval argument wherever it stands, never the title.
  EXPECT_EQ(encodeJson(md.inputs),
            R"({"len":20,"src":"close","flag":true,"mult":2.5,"name":"abc","q":"\"","fast":9,"slow":21})");
  // No version comment is present, so 5 is the default here, while a missing header leaves the
  // name and the capital empty.
  EXPECT_EQ(md.version, 5);
  EXPECT_FALSE(md.strategyName.has_value());
  EXPECT_FALSE(md.initialCapital.has_value());
}

TEST(PineScriptOptimizer, WritesThePromptInThreeLanguages) {
  const PineScriptOptimizationResult r = PineScriptOptimizer::optimize(
      "//@version=4\nstrategy('Mine', initial_capital=10000, slippage=2)\nlen = input(14)\n"
      "x = ta.rsi(close, len)\nif x < 30\n    strategy.entry(\"L\", strategy.long)");
  // "de" has no text of its own here and gets the English prompt. The capital is printed with a
  // decimal and the slippage without one. Settings the script does not give, such as pyramiding,
  // get no line.
  EXPECT_EQ(r.buildPrompt("de"),
            "Convert the following optimized TradingView PineScript code (v4) into a complete, valid Zedevid JSON "
            "configuration:\n\n"
            "### Extracted Script Metadata:\n"
            "- Strategy Name: \"Mine\"\n"
            "- Initial Capital: 10000.0\n"
            "- Slippage: 2 pips\n"
            "- Extracted Input Parameters: len: 14\n"
            "- Detected Indicators: RSI\n"
            "- Detected Signals: Long Entry\n\n"
            "### Pure Algorithmic Logic (Visual plotting functions & dead code stripped):\n"
            "```pinescript\n" +
                r.optimizedScript + "\n```");
  // rfind with position 0 can only match at the very start, which makes this a prefix check.
  EXPECT_EQ(r.buildPrompt("fr").rfind("Convertissez le code PineScript TradingView optimisé suivant (v4)", 0), 0u);
  EXPECT_NE(r.buildPrompt("fr").find("- Slippage : 2 pips"), std::string::npos);
  EXPECT_NE(r.buildPrompt("ru").find("- Проскальзывание: 2 пунктов"), std::string::npos);
}

TEST(PineScriptOptimizer, EmptyTextAndOversizedListings) {
  const PineScriptOptimizationResult empty = PineScriptOptimizer::optimize("  ");
  EXPECT_EQ(empty.optimizedScript, "");
  EXPECT_EQ(empty.removedLines, 0);
  // Nothing can be saved on an empty text, and the result must be a plain zero instead of the NaN
  // that 0.0 / 0.0 would give.
  EXPECT_EQ(empty.tokenSavedPercent, 0.0);
  // One byte over the limit, the smallest size that must be refused. Both entry points throw
  // instead of returning an empty result or false.
  const std::string huge(input_limits::kPineScriptBytes + 1, 'x');
  EXPECT_THROW(PineScriptOptimizer::optimize(huge), InputLimitError);
  EXPECT_THROW(PineScriptOptimizer::isPineScript(huge), InputLimitError);
}

}  // namespace
}  // namespace zedevid

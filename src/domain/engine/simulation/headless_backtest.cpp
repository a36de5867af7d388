/*
 * Runs one backtest from command-line arguments: a candle CSV and a strategy JSON go in, key
 * figures go to the output stream, and a trade journal and an audit bundle to files on request.
 * Arguments are checked first, then the files are read, the run is built over the parsed candles,
 * and the figures are printed before the exports are written. Helpers report unusable input by
 * throwing one exception type, which the entry function turns into a line on the error stream and
 * an exit code of its own. The candles are lent to the run, not copied, so their owner travels
 * with the input.
 */
#include "domain/engine/simulation/headless_backtest.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/candles/csv_candle_parser.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/core/file_view.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/time_zone.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/backtest_run.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/engine/trade_controller.h"
#include "domain/logging/app_log.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_export_service.h"

namespace zedevid {
namespace {

// The two gross figures differ; the usage text says how.
constexpr std::string_view kGrossProfitNote =
    "In the --trades journal, grossProfit is a trade's move before costs (its profit plus the spread it paid); "
    "the report's gross profit sums the profit of the profitable trades, after spread and before commission and "
    "financing.";

// The `--set` key that chooses the intra-bar policy rather than a strategy property.
constexpr std::string_view kIntraBarPolicyKey = "intra_bar_collision_policy";

// Doubles as the error text when the two files are not given, so it has to stay a single line.
constexpr std::string_view kUsageLine =
    "usage: zedevid-backtest <candles.csv> <strategy.json> [--set key=value]... [--time-zone zone] "
    "[--from time] [--to time] [--market symbol] [--broker name] [--trades file.csv] [--audit file.json] [--debug] [--help]";

// What the command line asked for, checked but not yet applied. An absent optional means that the
// file, the strategy or the run decides, so later code must test it and not expect a default here.
struct Arguments {
  bool help = false;
  std::string candlesPath;
  std::string strategyPath;
  // Raw text in the order given. It is applied in that order, so the last of two settings for one
  // key wins.
  std::vector<std::pair<std::string, std::string>> overrides;
  IntraBarCollisionPolicy intraBarPolicy = IntraBarCollisionPolicy::conservative;
  TimeZone timeZone;
  bool debug = false;
  std::optional<std::string> tradesPath;
  std::optional<std::string> auditPath;
  std::optional<DateTime> from;
  std::optional<DateTime> to;
  // The market the candles are of and the broker whose costs apply; absent: the strategy's.
  std::optional<std::string> market;
  std::optional<SupportedBroker> broker;
};

// A problem the user can mend, such as a wrong argument or an unreadable file. It derives from
// std::exception, so its handler has to stand before the general one.
class BadInput : public std::exception {
 public:
  explicit BadInput(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Built from the enum, so a policy added there shows up in the help and in the error message
// without an edit here.
std::string policyNames() {
  std::string names;
  for (const IntraBarCollisionPolicy p : enumValues<IntraBarCollisionPolicy>()) {
    if (!names.empty()) names += ", ";
    names += enumName(p);
  }
  return names;
}

// An ISO-8601 time, UTC unless it names a zone; a bare day is its first moment, or for the end
// of a range its last (23:59:59.999).
DateTime readTime(const std::string& option, const std::string& text, bool endOfDay) {
  std::string iso = text;
  // Tests the shape alone, ten characters with hyphens in the fifth and eighth places; whether
  // they form a date is left to the parser.
  const bool dayOnly = text.size() == 10 && text[4] == '-' && text[7] == '-';
  if (dayOnly) iso += "T00:00:00";
  const auto t = iso.find('T');
  // A sign counts as an offset only after the T, because the date has hyphens of its own:
  // 2024-05-01T13:45:00-04:00 is zoned, while 2024-05-01T13:45:00 is not and gets a Z.
  const bool zoned = t != std::string::npos && (iso.back() == 'Z' || iso.find('+', t) != std::string::npos ||
                                                 iso.find('-', t) != std::string::npos);
  if (!zoned) iso += 'Z';
  try {
    const DateTime time = DateTime::parse(iso);
    // As an end, 2024-05-01 becomes midnight UTC, then midnight of 2 May, less one millisecond.
    // The last candle of the day is thereby inside the range. A time with a clock part is taken as
    // written.
    return dayOnly && endOfDay ? time.add(days(1)).subtract(milliseconds(1)) : time;
  } catch (const std::exception&) {
    throw BadInput(option + " needs a time such as 2024-05-01 or 2024-05-01T13:45:00Z, got \"" + text + "\"");
  }
}

IntraBarCollisionPolicy readPolicy(const std::string& value) {
  if (const auto policy = enumFromName<IntraBarCollisionPolicy>(value)) return *policy;
  throw BadInput(std::string(kIntraBarPolicyKey) + " must be one of " + policyNames() + ", got \"" + value + "\"");
}

// One pass from left to right in which options and the two file paths may mix. Checks that need
// the whole line, the number of paths and the order of the range, come after the loop.
Arguments parseArguments(std::span<const std::string> args) {
  Arguments a;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value, even one that begins with dashes, and moves
    // the index so that the loop does not read it again. arg is a reference to the option itself
    // and still names it in later messages.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BadInput(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--help" || arg == "-h") {
      a.help = true;
      // Returns before the paths are counted, so help works without any file. An error further
      // left on the line is still thrown first.
      return a;
    }
    if (arg == "--set") {
      const std::string& kv = value();
      // Splits at the first equals sign: key=a=b gives the text a=b, and key= gives an empty text.
      // A missing key is refused.
      const auto eq = kv.find('=');
      if (eq == std::string::npos || eq == 0) throw BadInput("--set needs key=value, got \"" + kv + "\"");
      std::string key = kv.substr(0, eq);
      std::string text = kv.substr(eq + 1);
      // Tested ahead of the property keys, since this setting goes to the run and not into the
      // strategy record.
      if (key == kIntraBarPolicyKey) {
        a.intraBarPolicy = readPolicy(text);
      } else if (!StrategyProperties::defaults().toMap().contains(key)) {
        // A misspelt key would otherwise be kept as an unread property and the run would go on without it.
        throw BadInput("unknown --set key \"" + key + "\" (--help lists the keys)");
      } else {
        a.overrides.emplace_back(std::move(key), std::move(text));
      }
    } else if (arg == "--time-zone") {
      const std::string& name = value();
      const auto zone = TimeZone::named(name);
      if (!zone) throw BadInput("unknown time zone \"" + name + "\" (UTC, an offset such as +02:00, or a zone name)");
      a.timeZone = *zone;
    } else if (arg == "--from") {
      const std::string& text = value();
      // A bare day means its first moment here and its last for --to, so the same day given to
      // both tests that whole day.
      a.from = readTime(arg, text, false);
    } else if (arg == "--to") {
      const std::string& text = value();
      a.to = readTime(arg, text, true);
    } else if (arg == "--market") {
      a.market = value();
    } else if (arg == "--broker") {
      const std::string& name = value();
      const auto broker = enumFromName<SupportedBroker>(name);
      if (!broker) throw BadInput("unknown broker \"" + name + "\" (--help lists the brokers)");
      a.broker = *broker;
    } else if (arg == "--debug") {
      a.debug = true;
    } else if (arg == "--trades") {
      a.tradesPath = value();
    } else if (arg == "--audit") {
      a.auditPath = value();
    } else if (arg.starts_with("--")) {
      // Two leading dashes mark an unknown option. Any other text, including one with a single
      // dash, is taken as a path.
      throw BadInput("unknown option " + arg + " (--help lists the options)");
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) throw BadInput(std::string(kUsageLine) + ". " + std::string(kGrossProfitNote));
  // Order decides which file is which: candles first, strategy second.
  a.candlesPath = positional[0];
  a.strategyPath = positional[1];
  // Equal bounds pass this check.
  if (a.from && a.to && a.from->isAfter(*a.to)) throw BadInput("--from is after --to");
  return a;
}

// Read from the enum that --broker is matched against, so the help lists the names it accepts.
std::string brokerNames() {
  std::string names;
  for (const SupportedBroker b : enumValues<SupportedBroker>()) {
    if (!names.empty()) names += ", ";
    names += enumName(b);
  }
  return names;
}

void printUsage(std::ostream& out) {
  out << kUsageLine << "\n\n"
      << "Backtests a strategy over a candle file and prints the report's key figures. The coarser\n"
      << "timeframes the strategy reads (its indicators', its candle values') are built from the file's\n"
      << "candles, whole bars only; a finer one refuses the run.\n\n"
      << "options:\n"
      << "  --set key=value   replace a setting (repeatable); the value is read as JSON when it reads,\n"
      << "                    else as text\n"
      << "  --time-zone zone  the zone of candle times written without one: UTC (the default), an offset\n"
      << "                    such as +02:00, or a zone name such as Europe/Paris\n"
      << "  --from time       test from this time on (ISO-8601, UTC unless zoned); up to 250 earlier\n"
      << "                    candles warm the indicators up and trade nothing\n"
      << "  --to time         test up to this time (a bare day: up to its last millisecond)\n"
      << "  --market symbol   the market the candles are of (the strategy's by default); it sets the pip\n"
      << "                    size and the class of costs\n"
      << "  --broker name     the broker whose costs apply (the strategy's by default, else the one the\n"
      << "                    market suggests): " << brokerNames() << "\n"
      << "  --trades file     write the trade journal (CSV)\n"
      << "  --audit file      write the audit bundle (JSON)\n"
      << "  --debug           write debug log lines too (also ZEDEVID_LOG_LEVEL=debug)\n"
      << "  --help            print this text\n\n"
      << "keys of --set:\n"
      << "  " << kIntraBarPolicyKey << "  which of stop and target a bar touching both books:\n"
      << "    " << policyNames() << " (default conservative)\n"
      << "  the strategy's properties:\n   ";
  // Starts at three for the spaces already written at the head of the line.
  std::size_t column = 3;
  // The same map parseArguments checks --set keys against, so the help and the accepted property
  // keys cannot drift apart.
  const Json defaults = StrategyProperties::defaults().toMap();
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    // Breaks before a key that would pass column 100: at column 90 a ten-letter key needs 11 more
    // with its space, makes 101, and moves to the next line.
    if (column + it.key().size() + 1 > 100) {
      out << "\n   ";
      column = 3;
    }
    out << ' ' << it.key();
    column += it.key().size() + 1;
  }
  out << "\n\n" << kGrossProfitNote << '\n';
}

std::string readFile(const std::string& path, const char* what) {
  // Opened at the end so that the position gives the size, and in binary so that this size matches
  // the bytes read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw BadInput(std::string("cannot read the ") + what + " file " + path);
  // One read of the whole file: a character-by-character copy costs more than the parse.
  const std::streamoff size = in.tellg();
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    // Cuts the text to the bytes that really arrived, in case the file became shorter after its
    // size was taken; otherwise the tail would be zero bytes.
    text.resize(static_cast<std::size_t>(in.gcount()));
  }
  // A size below zero means the position could not be read. An empty file passes and returns empty
  // text, which the caller has to judge.
  if (in.bad() || size < 0) throw BadInput(std::string("cannot read the ") + what + " file " + path);
  return text;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so testing the stream afterwards also catches a write that fails
  // at the very end, such as on a full disk.
  out.close();
  if (!out) throw BadInput("cannot write " + path);
}

// Makes 5 a number, true a boolean and [1,2] a list. Text that is not JSON, such as a bare word,
// stays a string; to pass the digits 5 as a string the value itself needs quotes.
Json overrideValue(const std::string& text) {
  try {
    return decodeJson(text);
  } catch (...) {
    return Json(text);
  }
}

// The overrides go into the JSON before the strategy is built from it, so they pass through the
// same conversion and checks as values written in the file.
StrategyByMarket readStrategy(const std::string& text, const Arguments& a) {
  Json map;
  try {
    map = decodeJson(text);
  } catch (const std::exception&) {
    throw BadInput("the strategy file " + a.strategyPath + " is not JSON");
  }
  if (!map.is_object()) throw BadInput("the strategy file " + a.strategyPath + " does not hold a strategy record");
  if (!a.overrides.empty()) {
    Json& props = map["properties"];
    // A record without properties, or with something other than an object there, starts from an
    // empty object; otherwise the keys could not be set.
    if (!props.is_object()) props = Json::object();
    for (const auto& [key, value] : a.overrides) props[key] = overrideValue(value);
  }
  try {
    return StrategyByMarket::fromMap(map);
  } catch (const std::exception& e) {
    // Keeps the reason given by the conversion, since the file is readable JSON at this point and
    // the user needs to know which rule it breaks.
    throw BadInput("the strategy file " + a.strategyPath + " is not a valid strategy: " + e.what());
  }
}

// What the figures say of the candles once the feed holds them.
struct CandleSpan {
  std::size_t count = 0;
  DateTime start;
  DateTime end;
};

// The refusal's first letter lowered, as the tool's lines read.
std::string refusalText(const BacktestRefusedException& e) {
  // Falls back to the exception's type name when it carries no message, so the error line is not
  // left empty.
  std::string text = e.message().value_or(e.typeName());
  // Plain ASCII letters alone are changed, which needs no locale and leaves a multi-byte first
  // character intact.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// Prints from the finished run, not from the arguments, so market, resolution and costs are the
// ones that applied. The warnings come ahead of the report test and therefore show even when there
// is no report.
void printFigures(std::ostream& out, const StrategyByMarket& strategy, const CandleSpan& span,
                  const std::vector<std::string>& warnings, const BacktestRun& run) {
  const TradeController& controller = run.controller();
  const auto& report = controller.lastReport();
  out << "strategy: " << strategy.name() << " (" << strategy.id() << ")\n";
  out << "market: " << controller.epic() << ", " << enumName(controller.mainResolution()) << '\n';
  out << "costs: " << runCostsLine(run.costs()) << '\n';
  out << "candles: " << span.count << ", from " << span.start.toIso8601String() << " to "
      << span.end.toIso8601String() << '\n';
  for (const std::string& w : warnings) out << "warning: " << w << '\n';
  // Silence would read as a strategy that never signals.
  for (const IncompleteTimeframe& t : run.incompleteTimeframes()) {
    // For instance, 300 one-minute candles cannot complete a daily bar that takes 1440 of them, so
    // conditions on daily values have nothing to read.
    out << "warning: the strategy reads " << enumName(t.timeframe) << " candles, and the " << t.candles << ' '
        << enumName(controller.mainResolution()) << " candles never complete one (one takes " << t.candlesPerBar
        << "): what reads them trades nothing\n";
  }
  // The caller makes the same test before exporting, so a run without a report writes no files and
  // still ends with the success code.
  if (!report) {
    out << "no report\n";
    return;
  }
  const auto line = [&](const char* name, const std::string& value) { out << name << ": " << value << '\n'; };
  const auto fixed = [](double v, int decimals) { return toStringAsFixed(v, decimals); };
  line("trades", std::to_string(report->totalTrades()));
  // Open and rejected trades are counted from the controller's lists; the figures around them come
  // from the report.
  line("open trades", std::to_string(controller.projectionTrades().size()));
  line("rejected entries", std::to_string(controller.historicalRejectedTrades().size()));
  line("initial capital", fixed(report->initialCapital(), 2));
  line("net profit", report->formattedNetPnl());
  line("gross profit", fixed(report->grossProfit(), 2));
  line("gross loss", fixed(report->grossLoss(), 2));
  line("commission", report->formattedTotalCommission());
  line("financing", report->formattedTotalSwapCost());
  line("spread", report->formattedTotalSpreadCost());
  line("win rate", fixed(report->winRatePercent(), 2) + " %");
  line("profit factor", fixed(report->profitFactor(), 2));
  line("max drawdown", report->formattedMaxEquityDrawdownPercent());
  line("max drawdown duration", report->formattedMaxDrawdownDuration());
  line("CAGR", report->formattedCagr());
  line("buy and hold", fixed(report->benchmarkReturnPercent(), 2) + " %");
  line("Sharpe", report->formattedSharpeRatio());
  line("Sortino", report->formattedSortinoRatio());
  line("grade", report->performanceGrade());
  // Sizing on equity opens nothing once the account is gone; the run says from when.
  if (report->accountExhaustedAt()) out << "account exhausted on " << report->accountExhaustedAt()->toIso8601String() << '\n';
}

}  // namespace

// Returns the process exit code: success for help and for a finished run, a separate code for bad
// input, and 1 for other standard exceptions. Results go to out and failures to err.
int runHeadlessBacktest(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  try {
    const Arguments a = parseArguments(args);
    if (a.help) {
      printUsage(out);
      return kBacktestOk;
    }
    // Set before the first file is opened, so that reading and parsing log at this level too.
    if (a.debug) AppLog::setMinLevel(LogLevel::debug);
    // Read ahead of the candles, so a wrong strategy path fails before a long candle file is
    // parsed. Its content is judged later, in readStrategy.
    const std::string strategyText = readFile(a.strategyPath, "strategy");
    // The file text goes once parsed, and the parsed candles once the feed holds them: on long
    // histories each is a large share of the run's peak memory.
    CsvCandleParseResult candles = [&] {
      // The view ends with this lambda while the text is no longer needed, so the result must not
      // refer to the text.
      const std::optional<FileView> file = FileView::open(a.candlesPath);
      if (!file) throw BadInput("cannot read the candle file " + a.candlesPath);
      const std::string_view csv = file->text();
      try {
        CsvCandleParseOptions options;
        options.timeZone = a.timeZone;
        options.spareCapacity = kBacktestSpareFeedCapacity;
        // The text read goes from memory as the reading moves on: the candles are the file's weight.
        options.doneWith = [&](std::string_view part) { file->release(part); };
        return parseCsvCandles(csv, options);
      } catch (const CsvCandleParseException& e) {
        // The parser's own exception does not name the file, so it is wrapped here with the path
        // and its reason.
        throw BadInput("the candle file " + a.candlesPath + " cannot be read: " + e.reason());
      }
    }();
    const StrategyByMarket strategy = readStrategy(strategyText, a);

    // The file's resolution, else the strategy's.
    const Resolution base = candles.resolution ? *candles.resolution
                            : strategy.resolutions().empty() ? Resolution::MINUTE
                                                             : strategy.resolutions().front();
    BacktestRunInput input(strategy);
    input.resolution = base;
    input.fromFile = true;
    input.sourceLabel = a.candlesPath;
    input.intraBarCollisionPolicy = a.intraBarPolicy;
    input.epic = a.market;
    input.broker = a.broker;
    // Has to be read before the candles are moved out below. Without --from and --to the range
    // runs from the first candle's open time to the last one's.
    input.startDate = a.from ? *a.from : candles.candles.front().openTime();
    input.endDate = a.to ? *a.to : candles.candles.back().openTime();
    // The parser gives them in open-time order, as a borrowed series is: the run reads them where
    // they lie rather than checking their order again.
    auto series = std::make_shared<const std::vector<Candle>>(std::move(candles.candles));
    // The span points into the vector owned by series. Passing on the shared pointer moves the
    // ownership and not the candles, so the span stays valid for as long as the lender is held.
    input.borrowedSeries[base] = std::span<const Candle>(*series);
    input.lender = std::move(series);
    std::shared_ptr<const BacktestRun> run;
    try {
      run = buildBacktestRun(std::move(input));
    } catch (const RuleRefused& e) {
      // Some rules are checked only when the run is built. The wording matches the one in
      // readStrategy, so the user sees one kind of message for an invalid strategy.
      throw BadInput("the strategy file " + a.strategyPath + " is not a valid strategy: " + e.what());
    } catch (const BacktestRefusedException& e) {
      throw BadInput(refusalText(e));
    } catch (const NotFoundException&) {
      throw BadInput("fewer than two candles of " + a.candlesPath + " lie in the tested range");
    }
    // A reference into the run, which has to be kept until the exports below are written.
    const TradeController& controller = run->controller();
    // The tested candles and range come from the run, since candles ahead of --from may serve as
    // warm-up without being tested.
    const CandleSpan span{run->testedCandles(), run->testedRange().start, run->testedRange().end};
    printFigures(out, strategy, span, candles.warnings, *run);
    if (controller.lastReport()) {
      // Filled from the controller and the run, so the bundle records the settings in force after
      // overrides and defaults, not what was typed.
      BacktestAuditMetadata meta;
      meta.strategyId = strategy.id();
      meta.strategyName = strategy.name();
      meta.epic = std::string(controller.epic());
      meta.resolution = std::string(enumName(controller.mainResolution()));
      // An empty text stands for a run without a broker.
      meta.broker = controller.broker() ? std::string(enumName(*controller.broker())) : std::string();
      meta.startDate = span.start;
      meta.endDate = span.end;
      // Without properties these three fields keep the defaults of the metadata.
      if (const StrategyProperties* p = controller.properties()) {
        meta.slippagePips = p->slippage();
        meta.commissionPerTrade = p->commission();
        meta.pyramiding = p->pyramiding();
      }
      meta.intraBarCollisionPolicy = std::string(enumName(controller.intraBarCollisionPolicy()));
      for (const IncompleteTimeframe& t : run->incompleteTimeframes()) {
        meta.incompleteTimeframes.push_back(
            {std::string(enumName(t.timeframe)), t.candlesPerBar, static_cast<std::int64_t>(t.candles)});
      }
      if (a.tradesPath) {
        // A failed write throws and ends with the bad-input code although the figures are already
        // printed; the line naming the file appears only after a successful write.
        writeFile(*a.tradesPath, BacktestExportService::generateTradeJournalCsv(*controller.lastReport()));
        out << "trade journal: " << *a.tradesPath << '\n';
      }
      if (a.auditPath) {
        writeFile(*a.auditPath, BacktestExportService::generateAuditBundleJson(*controller.lastReport(), meta));
        out << "audit bundle: " << *a.auditPath << '\n';
      }
    }
    return kBacktestOk;
  } catch (const BadInput& e) {
    err << "zedevid-backtest: " << e.what() << '\n';
    return kBacktestBadInput;
  } catch (const std::exception& e) {
    err << "zedevid-backtest: the backtest failed: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace zedevid

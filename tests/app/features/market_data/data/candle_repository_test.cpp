// Candle history against the loopback exchange, finance and broker services: the interval each
// source is asked for and the bar length it yields, paging both ways, the exchanges' layouts, the
// broker's quotations, the finance hosts' failover and the flagged synthetic series.

#include "app/features/market_data/data/candle_repository.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/candles/candle_resampler.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"
#include "support/fakes/fake_market_data.h"

namespace zedevid {
namespace {

using testing::FakeExchange;
using testing::FakeFinance;
using testing::FakeKline;
using testing::FakeQuoteRow;
using testing::FakeTbank;

// Noon lies on a boundary of the hourly and three-hour bars, so in those series no bar is half
// finished at now.
const DateTime kHistoryNow = DateTime::utc(2025, 6, 2, 12);

struct HistoryFixture : ::testing::Test {
  FakeExchange exchange;
  FakeFinance finance;
  FakeTbank tbank;
  // transport takes references to network and loop, and the repository is given loop and
  // transport, so the order of these members matters: they are built top down and torn down bottom
  // up.
  ManualEventLoop loop{kHistoryNow};
  NetworkThread network;
  HttpTransport transport{network, loop};
  std::unique_ptr<CandleRepository> repository;

  // Binance is reached through the one mirror and Bybit through its own host entry, but both lead
  // to the same fake exchange, whose request log therefore holds the two apart by path.
  HistoryFixture() {
    CandleHistoryHosts hosts;
    hosts.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    hosts.exchangeAndFinance.financeHosts = finance.hosts();
    hosts.bybit.rest = exchange.url();
    hosts.tbank.rest = tbank.url();
    repository = std::make_unique<CandleRepository>(loop, transport, hosts);
  }

  // Turns the callback into a return value by pumping the loop until it arrives. If it does not,
  // the expectation fails and a default history comes back, so the test goes on to its own checks.
  // fetchHistory takes from before count, unlike this helper.
  CandleHistory fetch(SupportedBroker broker, const std::string& epic, int count, Resolution resolution,
                      std::optional<DateTime> from = std::nullopt, std::optional<DateTime> to = std::nullopt,
                      std::optional<std::string> distributor = std::nullopt) {
    std::optional<CandleHistory> out;
    repository->fetchHistory(broker, distributor, epic, from, count, resolution, to,
                             [&out](CandleHistory h) { out = std::move(h); });
    EXPECT_TRUE(loop.runUntil([&] { return out.has_value(); }));
    return out.value_or(CandleHistory{});
  }

  // Row i opens i bars after first at price + i, with the high 2 above, the low 1 below and the
  // close 1 above. With price 295, row 1 is 296, 298, 295, 297 and volume 1001.
  std::vector<FakeQuoteRow> quoteRows(DateTime first, Duration bar, int count, double price) {
    std::vector<FakeQuoteRow> rows;
    for (int i = 0; i < count; ++i) {
      const double p = price + i;
      rows.push_back({first.add(bar * i), p, p + 2, p - 1, p + 1, 1000.0 + i});
    }
    return rows;
  }
};

// The close time is the next bar's open, not a millisecond earlier, which is what lets these
// compare equal to the repository's candles.
std::vector<Candle> historyCandlesOf(const std::vector<FakeKline>& klines, Duration bar) {
  std::vector<Candle> out;
  for (const auto& k : klines) out.emplace_back(k.openTime, k.openTime.add(bar), k.open, k.high, k.low, k.close, k.volume);
  return out;
}

TEST_F(HistoryFixture, EveryResolutionIsAskedByTheTableAndYieldsItsOwnLength) {
  // broker is what the repository is asked with; source is the service expected to answer, which
  // picks the fake to fill and the interval to look up.
  struct Source {
    SupportedBroker broker;
    MarketDataSource source;
    std::string epic;
  };
  const Source sources[] = {{SupportedBroker::binance, MarketDataSource::binance, "BTCUSDT"},
                            {SupportedBroker::bybit, MarketDataSource::bybit, "BTCUSDT"},
                            {SupportedBroker::igGroup, MarketDataSource::financeChart, "EURUSD=X"},
                            {SupportedBroker::tinkoff, MarketDataSource::tbank, "SBER"}};
  for (std::size_t i = 0; i < EnumTraits<Resolution>::names.size(); ++i) {
    // The index cast needs the enumerators to run from 0 without gaps, in step with names.
    const auto resolution = static_cast<Resolution>(i);
    const Duration length = resolutionDuration(resolution);
    for (const Source& s : sources) {
      const auto interval = sourceInterval(s.source, resolution);
      const std::string where = std::string(enumName(resolution)) + " on " + s.epic + " " + std::to_string(static_cast<int>(s.source));
      if (interval) {
        // Three whole bars of the resolution, ending where the bar of now opens.
        const auto per = static_cast<int>(length.count() / interval->length.count());
        // HOUR_3 on Binance, for example, is built from 1h bars: per is 3, so 9 bars are laid out
        // from 03:00 to 12:00, and none of the three-hour groups is cut.
        const DateTime first = anchorCandleTime(resolution, kHistoryNow).subtract(length * 3);
        const int bars = per * 3;
        if (s.source == MarketDataSource::binance || s.source == MarketDataSource::bybit) {
          exchange.generateSeries("BTCUSDT", resolution == Resolution::MONTH ? Duration(0) : interval->length, first,
                                  bars, 100);
        } else if (s.source == MarketDataSource::financeChart) {
          finance.setChart("EURUSD=X", interval->name, quoteRows(first, interval->length, bars, 1.1));
        } else {
          // The fake holds the bars under the figi, while the request below names the ticker SBER,
          // so the repository has to translate it.
          tbank.setCandles("BBG004730N88", interval->name, quoteRows(first, interval->length, bars, 295));
        }
      }
      const auto history = fetch(s.broker, s.epic, 2, resolution, std::nullopt, kHistoryNow);
      if (!interval) {
        EXPECT_TRUE(history.synthetic) << where;
        continue;
      }
      EXPECT_FALSE(history.synthetic) << where;
      ASSERT_FALSE(history.candles.empty()) << where;
      for (const auto& c : history.candles) EXPECT_EQ(c.closeTime().difference(c.openTime()), length) << where;
    }
  }
  // What each source was asked for, by the table's names.
  const auto askedBinance = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines);
  EXPECT_TRUE(std::any_of(askedBinance.begin(), askedBinance.end(), [](const auto& r) { return r.query("interval") == "1s"; }));
  EXPECT_TRUE(std::none_of(askedBinance.begin(), askedBinance.end(), [](const auto& r) {
    return r.query("interval") == "3h" || r.query("interval") == "10m" || r.query("interval") == "2m";
  }));
}

TEST_F(HistoryFixture, HourThreeFromHourlyBarsEqualsTheResamplerReference) {
  // 24 hourly bars starting at midnight make 24 / 3 = 8 whole groups, the count asked for. The
  // series ends twelve hours before now, and that empty stretch must not cost any of the eight.
  const DateTime first = DateTime::utc(2025, 6, 1, 0);
  const auto hourly = exchange.generateSeries("BTCUSDT", hours(1), first, 24, 60000);
  const auto history = fetch(SupportedBroker::binance, "BTCUSDT", 8, Resolution::HOUR_3, std::nullopt, kHistoryNow);
  const auto expected = CandleResampler::resample(historyCandlesOf(hourly, hours(1)), Resolution::HOUR_3);
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(history.candles, expected);
  EXPECT_EQ(exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines).back().query("interval"), "1h");
}

TEST_F(HistoryFixture, TwentyFiveHundredBinanceBarsComeInPagesOf1000_1000_500) {
  // Bars 0 to 3999, the newest opening one minute before now. Without a start the pages run
  // backwards from there: 3000 to 3999, 2000 to 2999, then 1500 to 1999.
  const auto series = exchange.generateSeries("BTCUSDT", minutes(1), kHistoryNow.subtract(minutes(4000)), 4000, 100);
  const auto history = fetch(SupportedBroker::binance, "BTCUSDT", 2500, Resolution::MINUTE);
  const auto requests = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].query("limit"), "1000");
  EXPECT_EQ(requests[1].query("limit"), "1000");
  EXPECT_EQ(requests[2].query("limit"), "500");
  EXPECT_FALSE(requests[0].query("endTime").has_value());
  // The end is one millisecond before the oldest bar already held; with its exact open time that
  // bar would come twice.
  EXPECT_EQ(requests[1].query("endTime"), std::to_string(series[3000].openTime.millisecondsSinceEpoch() - 1));
  EXPECT_EQ(requests[2].query("endTime"), std::to_string(series[2000].openTime.millisecondsSinceEpoch() - 1));
  ASSERT_EQ(history.candles.size(), 2500u);
  EXPECT_EQ(history.candles.front().openTime(), series[1500].openTime);
  EXPECT_EQ(history.candles.back().openTime(), series.back().openTime);
}

TEST_F(HistoryFixture, ARangeOf3000BarsFromItsStartIsWhole) {
  // 5000 bars are available and 3000 wanted, so the result must be the first 3000 after from, not
  // the latest ones.
  const DateTime from = kHistoryNow.subtract(minutes(5000));
  const auto series = exchange.generateSeries("BTCUSDT", minutes(1), from, 5000, 100);
  const auto history = fetch(SupportedBroker::binance, "BTCUSDT", 3000, Resolution::MINUTE, from);
  ASSERT_EQ(history.candles.size(), 3000u);
  for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(history.candles[i].openTime(), series[i].openTime) << i;
  const auto requests = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines);
  ASSERT_EQ(requests.size(), 3u);
  // Forward paging starts 1 ms after the last bar held: bar 1000's open less 59 999 ms is bar
  // 999's open plus 1 ms.
  EXPECT_EQ(requests[1].query("startTime"), std::to_string(series[1000].openTime.millisecondsSinceEpoch() - 59'999));
}

TEST_F(HistoryFixture, ACountOfZeroAsksForOneBar) {
  exchange.generateSeries("BTCUSDT", minutes(1), kHistoryNow.subtract(minutes(10)), 10, 100);
  fetch(SupportedBroker::binance, "BTCUSDT", 0, Resolution::MINUTE);
  EXPECT_EQ(exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines).at(0).query("limit"), "1");
}

TEST_F(HistoryFixture, BybitRowsComeBackOldestFirstAndShortRowsAreSkipped) {
  const auto t = [](int minute) { return std::to_string(kHistoryNow.subtract(minutes(minute)).millisecondsSinceEpoch()); };
  // The list runs newest first. The row at t(3) ends after the low and is skipped for want of a
  // close; the one at t(2) lacks just the seventh field and is kept.
  const nlohmann::json body = {{"retCode", 0},
                               {"retMsg", "OK"},
                               {"result",
                                {{"category", "spot"},
                                 {"symbol", "BTCUSDT"},
                                 {"list",
                                  {{t(1), "3", "4", "2", "3.5", "10", "35"},
                                   {t(2), "2", "3", "1", "2.5", "10"},
                                   {t(3), "1", "2", "0.5"},
                                   {t(4), "1", "2", "0.5", "1.5", "10", "15"}}}}}};
  exchange.server().script("GET", FakeExchange::kBybitKlines, {200, body.dump(), {}, testing::Fault::none});
  const auto history = fetch(SupportedBroker::bybit, "BTC-USDT", 3, Resolution::MINUTE);
  ASSERT_EQ(history.candles.size(), 3u);
  EXPECT_EQ(history.candles[0].openTime(), kHistoryNow.subtract(minutes(4)));
  EXPECT_EQ(history.candles[2].openTime(), kHistoryNow.subtract(minutes(1)));
  EXPECT_EQ(history.candles[2].closeTime(), kHistoryNow);
  EXPECT_EQ(exchange.server().requestsTo("GET", FakeExchange::kBybitKlines)[0].query("symbol"), "BTCUSDT");
}

TEST_F(HistoryFixture, TbankQuotationsReadAsUnitsAndNanos) {
  const DateTime open = kHistoryNow.subtract(hours(2));
  // The first candle has no volume at all, which reads as 100, not 0.
  tbank.setCandles("BBG004730N88", "CANDLE_INTERVAL_HOUR",
                   {{open, 295.5, 296.25, 294.0, 295.75, std::nullopt}, {open.add(hours(1)), 295.75, 297, 295, 296, 1200}});
  const auto history = fetch(SupportedBroker::tinkoff, "SBER", 2, Resolution::HOUR, std::nullopt, kHistoryNow);
  ASSERT_EQ(history.candles.size(), 2u);
  EXPECT_DOUBLE_EQ(history.candles[0].open(), 295.5);
  EXPECT_DOUBLE_EQ(history.candles[0].high(), 296.25);
  EXPECT_DOUBLE_EQ(history.candles[0].volume(), 100) << "a candle without volume";
  EXPECT_DOUBLE_EQ(history.candles[1].volume(), 1200);
  const auto request = nlohmann::json::parse(tbank.server().requestsTo("POST", FakeTbank::kGetCandles).at(0).body);
  EXPECT_EQ(request["figi"], "BBG004730N88");
  EXPECT_EQ(request["interval"], "CANDLE_INTERVAL_HOUR");
  EXPECT_EQ(request["to"], kHistoryNow.toIso8601String());
  // No start was passed, so it is derived from the end: 2 bars of one hour before 12:00, thus
  // 10:00.
  EXPECT_EQ(request["from"], kHistoryNow.subtract(hours(2)).toIso8601String());
  // units arrives as a string and nano as a number: 295 + 500 000 000 / 1 000 000 000 = 295.5.
  EXPECT_DOUBLE_EQ(tbankQuotation(nlohmann::json{{"units", "295"}, {"nano", 500000000}}), 295.5);
}

TEST_F(HistoryFixture, TheFinanceServiceFailsOverToItsSecondHostAndSkipsRowsWithoutAClose) {
  const DateTime first = kHistoryNow.subtract(days(3));
  auto rows = quoteRows(first, days(1), 3, 1.08);
  // The middle day loses its close; it is left out rather than filled, so three days yield two
  // candles, and the second of them is the third day.
  rows[1].close.reset();
  finance.setChart("EURUSD=X", "1d", rows);
  finance.server(0).script("GET", "/v8/finance/chart/EURUSD%3DX", {503, "<html>busy</html>", {{"Content-Type", "text/html"}}, testing::Fault::none});
  const auto history = fetch(SupportedBroker::binance, "EURUSD=X", 3, Resolution::DAY, std::nullopt, kHistoryNow);
  EXPECT_FALSE(history.synthetic);
  ASSERT_EQ(history.candles.size(), 2u);
  EXPECT_EQ(history.candles[1].openTime(), first.add(days(2)));
  // The = sign may travel plain or as %3D; the sum accepts either spelling yet insists on a single
  // request.
  EXPECT_EQ(finance.server(1).requestsTo("GET", "/v8/finance/chart/EURUSD=X").size() +
                finance.server(1).requestsTo("GET", "/v8/finance/chart/EURUSD%3DX").size(),
            1u);
  const auto asked = finance.server(1).requests().at(0);
  EXPECT_EQ(asked.query("interval"), "1d");
  EXPECT_EQ(asked.query("period1"), std::to_string(kHistoryNow.subtract(days(3)).millisecondsSinceEpoch() / 1000));
  EXPECT_EQ(asked.query("period2"), std::to_string(kHistoryNow.millisecondsSinceEpoch() / 1000));
  EXPECT_TRUE(exchange.server().requests().empty()) << "the finance service answered first";
}

TEST_F(HistoryFixture, WithoutAnySourceTheSeriesIsSyntheticAndFlagged) {
  const auto unknown = fetch(SupportedBroker::igGroup, "CS.D.UNKNOWN", 3, Resolution::HOUR, std::nullopt, kHistoryNow);
  EXPECT_TRUE(unknown.synthetic);
  ASSERT_EQ(unknown.candles.size(), 3u);
  // The closes fit a walk from 1.085 by -0.3 %, -0.2 % and -0.1 %: 1.085 x 0.997 = 1.081745, then
  // x 0.998 and x 0.999.
  EXPECT_NEAR(unknown.candles[0].close(), 1.081745, 1e-12);
  EXPECT_NEAR(unknown.candles[1].close(), 1.07958151, 1e-12);
  EXPECT_NEAR(unknown.candles[2].close(), 1.07850192849, 1e-12);
  // The margin is 0.05 % of the open, 0.0005425, above the higher price and below the lower one:
  // 1.085 + 0.0005425 and 1.081745 - 0.0005425.
  EXPECT_NEAR(unknown.candles[0].high(), 1.0855425, 1e-12);
  EXPECT_NEAR(unknown.candles[0].low(), 1.0812025, 1e-12);
  EXPECT_DOUBLE_EQ(unknown.candles[0].volume(), 100);
  // The series is laid out to end at to, so the bars open at 09:00, 10:00 and 11:00.
  EXPECT_EQ(unknown.candles.back().closeTime(), kHistoryNow);
  EXPECT_EQ(unknown.candles[1].openTime().difference(unknown.candles[0].openTime()), hours(1));

  // A Binance symbol the exchange does not list also ends synthetic: 65000 then the walk.
  const auto btc = fetch(SupportedBroker::binance, "BTCUSDT", 8, Resolution::MINUTE);
  EXPECT_TRUE(btc.synthetic);
  EXPECT_DOUBLE_EQ(btc.candles[0].open(), 65000);
  // Seven steps from -0.3 % to +0.3 % nearly cancel, leaving 65000 x 0.999986; the eighth starts
  // over at -0.3 %, which gives about 64804.09.
  EXPECT_NEAR(btc.candles[7].close(), 64804.09, 0.01);
}

TEST(BinanceHistorySymbol, EpicsMapToExchangePairs) {
  // Separators go and letters become upper case; a pair in USD turns into USDT, but ETHFDUSD,
  // which also ends in USD, must stay whole. From a dotted epic the pair in the middle is taken.
  // SPX and EURGBP pass through unchanged.
  const std::pair<const char*, const char*> rows[] = {{"eur/usd", "EURUSDT"},          {"ETHFDUSD", "ETHFDUSD"},
                                                      {"XAUUSD", "XAUUSDT"},           {"SPX", "SPX"},
                                                      {"CS.D.BTCUSD.CFD.IP", "BTCUSDT"}, {"btc-usdt", "BTCUSDT"},
                                                      {"EURGBP", "EURGBP"}};
  for (const auto& [epic, symbol] : rows) EXPECT_EQ(binanceHistorySymbol(epic), symbol) << epic;
}

}  // namespace
}  // namespace zedevid

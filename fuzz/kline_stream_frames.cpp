// Exchange stream frames: a Binance kline message and a Bybit push (kline data, or a subscription
// acknowledgement), as the live feeds read them, then combined into the bars of a resolution the
// exchanges do not stream. A kline may be refused with a `FormatException` only; its candles close
// after they open.

#include "app/features/market_data/data/direct_chart_subscription.h"
#include "domain/candles/candle_resampler.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "fuzz_support.h"

namespace {

using namespace zedevid;

void check(const std::vector<Candle>& candles) {
  for (const Candle& c : candles) {
    if (!c.closeTime().isAfter(c.openTime())) __builtin_trap();
  }
  if (!candles.empty()) (void)CandleResampler::resample(candles, Resolution::HOUR_3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::text(data, size));
  const Duration bars[] = {minutes(1), hours(1), days(1)};
  const Duration bar = bars[size % 3];
  try {
    if (const auto candle = decodeBinanceKlineFrame(text, bar)) check({*candle});
  } catch (const FormatException&) {
  }
  Json message;
  try {
    message = decodeJson(text);
  } catch (const FormatException&) {
    return 0;
  }
  (void)bybitSubscriptionRefusal(message);
  try {
    if (const auto candles = bybitKlineCandles(message, bar)) check(*candles);
  } catch (const FormatException&) {
  }
  return 0;
}

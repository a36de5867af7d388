// The market-data replies of a download: kline pages and finance charts, then the audit the
// downloads run on them, and the error replies' mapping. Rows that cannot be used are skipped;
// only the chart's documented refusals may throw.

#include "domain/candles/market_data_integrity_auditor.h"
#include "domain/core/errors.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/history/historical_data_downloader_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  const std::string_view input = fuzz::text(data, size);
  const Resolution resolutions[] = {Resolution::MINUTE, Resolution::HOUR_4, Resolution::MONTH};
  const Resolution resolution = resolutions[size % 3];

  HistoricalDataErrorInterceptor interceptor;
  for (const int status : {400, 418, 429}) {
    HttpResponse response;
    response.status = status;
    response.body = std::string(input);
    response.headers = {{"retry-after", std::string(input.substr(0, 24))},
                        {"x-mbx-used-weight-1m", std::string(input.substr(0, 24))}};
    interceptor.captureRateLimitWeight(response);
    (void)interceptor.mapStatus(response);
  }

  Json body;
  try {
    body = decodeJson(input);
  } catch (const FormatException&) {
    return 0;
  }
  const ParsedCandleReply klines = parseKlineReply(body, resolution);
  for (const Candle& c : klines.candles) {
    if (!c.closeTime().isAfter(c.openTime())) __builtin_trap();
  }
  (void)MarketDataIntegrityAuditor::auditAndSanitize(klines.candles, resolution, false);
  try {
    const ParsedCandleReply chart = parseFinanceChartReply(body, resolution);
    (void)MarketDataIntegrityAuditor::auditAndSanitize(chart.candles, resolution, true);
  } catch (const InvalidArgumentException&) {
  } catch (const NotFoundException&) {
  }
  return 0;
}

#pragma once

// The SSL Hybrid study over the price: the baseline coloured by its channel, the channel and its
// fill, SSL1, the SSL2 continuation dots, optional ATR bands, exit arrows where the close crosses
// the exit line, diamonds over candles whose body exceeds one ATR near the baseline, and the bar
// colour of every candle. The display mode picks which of the baseline, SSL1, SSL2 and the arrows
// carry values.
//
// The inputs only store their values. The factory applies the saved inputs through the inputs (so
// they match titles and clamp values as every kind's inputs do) and builds its calculator from what
// the inputs then hold; a copy builds a calculator of its own from its current settings, so an
// edited input reaches the plots in the next copy and the settings shown are those computed.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_ssl_hybrid.h"

namespace zedevid {

// What a display mode shows; an unknown mode shows none of the four.
struct SslHybridDisplay {
  bool baseline = false;
  bool ssl1 = false;
  bool ssl2 = false;
  bool exitArrows = false;
};
SslHybridDisplay sslHybridDisplay(const std::string& mode);

class SSLHybridIndicator final : public IndicatorKind<SSLHybridIndicator, RollingSslHybrid, SslHybridConfig> {
 public:
  using Settings = SslHybridConfig;

  static std::unique_ptr<SSLHybridIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  PlotStyle getDefaultCurveStyle(std::string_view curveName) const override;
  bool isColorOverridden(std::string_view curveName) const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowColourPerCandle(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  void adoptAsCopy(const SSLHybridIndicator&);
  SSLHybridIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSslHybrid> calculator);
  SSLHybridIndicator(const SSLHybridIndicator&) = default;

  // The display mode of the drawn settings, read once per copy.
  SslHybridDisplay show_;

  // The candle's row (the markers it shows), its values through set(position, value) and the
  // colours of its lines and arrows through colour(position, colour); candle() gives the candle,
  // which only a marker reads.
  template <typename CandleOf, typename Set, typename Colour>
  std::uint32_t rowOf(const SslHybridOutput& o, const CandleOf& candle, const Set& set, const Colour& colour);
};


}  // namespace zedevid

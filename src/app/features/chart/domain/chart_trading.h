#pragma once

// What the chart shows of manual trading, as pure functions: the prices on its SELL and BUY
// buttons, the feed badge's colour and elapsed text, the deal ticket's order drawn over the price
// panel (lines, bands and their texts) and what a drag or a close mark on its stop or limit line
// makes of the ticket. Distances follow the ticket's own rule: points times the point size.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/features/chart/domain/chart_geometry.h"
#include "app/features/chart/domain/deal_ticket.h"
#include "domain/candles/candle.h"
#include "domain/core/date_time.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_detail.h"

namespace zedevid {

// ---- Buttons ----

struct TradeButtonPrices {
  std::string sell;
  std::string buy;
  std::string spread;  // "—" without a two-sided quote
  bool operator==(const TradeButtonPrices&) const = default;
};

// The newest candle's bid and ask, else the workspace's bid and offer (0: none), else the close on
// both sides with no spread: a made-up pip would read as a real quote. None without a candle.
std::optional<TradeButtonPrices> tradeButtonPrices(std::string_view epic, const std::optional<Candle>& newest,
                                                   double workspaceBid, double workspaceOffer);

// ---- Feed badge ----

enum class FeedBadgeTone { hidden, warning, error };
FeedBadgeTone feedBadgeTone(ConnectionStatus status);
// "0s" without a time; whole seconds up to 60 ("60s"), then whole minutes ("1m", "120m").
std::string formatOfflineElapsed(const std::optional<DateTime>& since, const DateTime& now);

// ---- Order preview ----

// The two-sided quote the preview needs: the newest candle's, else none.
std::optional<std::pair<double, double>> tradePreviewQuote(const std::optional<Candle>& newest);

// The smallest distance of a rule in price units: points by the point size, a percentage of the
// entry price.
double dealingRuleDistance(const std::optional<DealingRule>& rule, double entryPrice, double pointSize);

struct TradePreviewColours {
  std::uint32_t primary = 0xFFA855F7;
  std::uint32_t error = 0xFFEF4444;
};

enum class TradeLineKind { entry, stop, limit };

struct TradePreviewLine {
  TradeLineKind kind = TradeLineKind::entry;
  double price = 0;
  double y = 0;
  std::uint32_t argb = 0;
  std::string pill;
  std::string label;
  bool removable = false;  // a close mark, and the line drags
};

struct TradePreviewBand {
  TradeLineKind kind = TradeLineKind::stop;
  double top = 0;
  double bottom = 0;
  std::uint32_t argb = 0;
};

struct TradePreviewLayout {
  std::vector<TradePreviewBand> bands;  // stop first, then limit
  std::vector<TradePreviewLine> lines;  // entry, stop, limit
};

bool tradeTicketHasStop(const DealTicketState& state);
bool tradeTicketHasLimit(const DealTicketState& state);

// The pieces over `area` with `range` as the price panel's visible prices; a line outside the area
// is left out, a band is clipped to it.
TradePreviewLayout layoutTradePreview(const DealTicketOrderCalculation& calculation, const DealTicketState& state,
                                      const chart::ValueRange& range, const chart::Rect& area,
                                      const TradePreviewColours& colours = {});

// The ticket with its stop (or limit) at `price`, held at `minDistance` (price units) from the
// entry; none when the line was dragged across the entry and no minimum holds it.
std::optional<DealTicketState> dragTradePreviewLine(const DealTicketOrderCalculation& calculation,
                                                    const DealTicketState& state, bool isStop, double price,
                                                    double minDistance);
// The ticket without its stop (or limit).
DealTicketState removeTradePreviewLine(const DealTicketState& state, bool isStop);

// ---- Positions ----

// "BUY 0.5 @ 1.0843": the side, the size and the opening level with `decimals` digits.
std::string positionMarkerText(bool buy, double size, double level, int decimals);

}  // namespace zedevid

#pragma once

// One operand of a compare-values condition: something that yields a number, or nothing, at a
// candle index of the engine's feed. Stored inside the condition's parameters as JSON objects.
// Sources read only the asked candle and older ones (after their offset); the loader rejects
// offsets that would read newer candles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/candles/resolution.h"
#include "domain/core/json_fwd.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

class Candle;
class CandlesFeed;
class ConditionEngine;
class ConditionMemo;
class Indicator;
class PlotHistory;
class Trade;

class ValueSource {
 public:
  virtual ~ValueSource() = default;

  virtual std::optional<double> getValue(std::int64_t index, const Trade* tradeContext, ConditionEngine& engine) const = 0;
  virtual Json toJson() const = 0;
  virtual std::unique_ptr<ValueSource> clone() const = 0;
  // The smallest candle offset the source applies (negative: it would read newer candles).
  virtual std::int64_t minOffset() const { return 0; }
  // Whether the value may depend on the trade it is asked for.
  virtual bool readsTrade() const { return false; }

  // By "type" ("static", "candle", "indicator", "trade", "valuewhen"), exact; an `ArgumentError`
  // "Unknown ValueSource type: " for anything else.
  static std::unique_ptr<ValueSource> fromJson(const Json& map);

  bool operator==(const ValueSource& other) const { return equals(other); }
  virtual std::size_t hash() const = 0;

 protected:
  virtual bool equals(const ValueSource& other) const = 0;
};

class StaticValueSource final : public ValueSource {
 public:
  explicit StaticValueSource(double value) : value_(value) {}
  double value() const { return value_; }

  std::optional<double> getValue(std::int64_t, const Trade*, ConditionEngine&) const override { return value_; }
  Json toJson() const override;
  std::unique_ptr<ValueSource> clone() const override { return std::make_unique<StaticValueSource>(*this); }
  std::size_t hash() const override;

 protected:
  bool equals(const ValueSource& other) const override;

 private:
  double value_;
};

class CandleValueSource final : public ValueSource {
 public:
  CandleValueSource(std::string property = "close", std::int64_t offset = 0, std::optional<Resolution> timeframe = {},
                    std::optional<std::string> symbol = {});
  const std::string& property() const { return property_; }
  std::int64_t offset() const { return offset_; }
  const std::optional<Resolution>& timeframe() const { return timeframe_; }
  const std::optional<std::string>& symbol() const { return symbol_; }

  std::optional<double> getValue(std::int64_t index, const Trade* tradeContext, ConditionEngine& engine) const override;
  Json toJson() const override;
  std::unique_ptr<ValueSource> clone() const override { return std::make_unique<CandleValueSource>(*this); }
  std::int64_t minOffset() const override { return offset_; }
  std::size_t hash() const override;

  // open, high, low, close or volume (any letter case); nothing for any other property.
  static std::optional<double> extractProperty(std::string_view property, const Candle& candle);

 protected:
  bool equals(const ValueSource& other) const override;

 private:
  std::optional<double> readAligned(const CandlesFeed& other, std::string_view feedKey, std::int64_t index,
                                    ConditionEngine& engine) const;

  std::string property_;
  std::int64_t offset_;
  std::optional<Resolution> timeframe_;
  std::optional<std::string> symbol_;
  std::string assetFeedKey_;
  std::string timeframeFeedKey_;
};

class IndicatorValueSource final : public ValueSource {
 public:
  IndicatorValueSource(IndicatorName indicatorName, std::int64_t indicatorId, std::string curveName,
                       std::int64_t offset = 0, std::optional<std::string> symbol = {});
  IndicatorName indicatorName() const { return indicatorName_; }
  std::int64_t indicatorId() const { return indicatorId_; }
  const std::string& curveName() const { return curveName_; }
  std::int64_t offset() const { return offset_; }
  const std::optional<std::string>& symbol() const { return symbol_; }

  std::optional<double> getValue(std::int64_t index, const Trade* tradeContext, ConditionEngine& engine) const override;
  Json toJson() const override;
  std::unique_ptr<ValueSource> clone() const override { return std::make_unique<IndicatorValueSource>(*this); }
  std::int64_t minOffset() const override { return offset_; }
  std::size_t hash() const override;

 protected:
  bool equals(const ValueSource& other) const override;

 private:
  IndicatorName indicatorName_;
  std::int64_t indicatorId_;
  std::string curveName_;
  std::int64_t offset_;
  std::optional<std::string> symbol_;
  // The plot title's curve in the indicator's history, found once per history object and curve
  // count: a replay reads the same curve on every candle.
  void findCurve(const Indicator& indicator, const std::shared_ptr<PlotHistory>& history) const;

  // The indicator found under one of an engine's indicator tokens.
  mutable std::weak_ptr<const void> cachedToken_;
  mutable const Indicator* cachedIndicator_ = nullptr;
  // The history the curve was found in (a weak reference, so that its identity is not reused).
  mutable std::weak_ptr<const PlotHistory> cachedHistory_;
  mutable std::size_t cachedCurveCount_ = 0;
  mutable std::uint32_t cachedCurve_ = 0;
  // Whether the title names exactly one curve; otherwise the list of each candle decides and every
  // read goes through the indicator.
  mutable bool cachedCurveUnique_ = false;
  // The last two values read from that curve, with the history's change count at the time.
  struct RecentRead {
    std::int64_t read = -1;
    std::int64_t asOf = -1;
    std::uint64_t changes = UINT64_MAX;  // none read
    double value = 0.0;
  };
  mutable std::array<RecentRead, 2> recentReads_{};
};

class TradeValueSource final : public ValueSource {
 public:
  explicit TradeValueSource(std::string property = "entryPrice") : property_(std::move(property)) {}
  const std::string& property() const { return property_; }

  std::optional<double> getValue(std::int64_t index, const Trade* tradeContext, ConditionEngine& engine) const override;
  Json toJson() const override;
  std::unique_ptr<ValueSource> clone() const override { return std::make_unique<TradeValueSource>(*this); }
  bool readsTrade() const override { return true; }
  std::size_t hash() const override;
  static bool targetIndexOutOfBounds(std::int64_t index, const CandlesFeed& feed);

 protected:
  bool equals(const ValueSource& other) const override;

 private:
  std::string property_;
};

class ValueWhenSource final : public ValueSource {
 public:
  ValueWhenSource(std::unique_ptr<ValueSource> source, std::string conditionName, std::int64_t occurrence = 0,
                  std::int64_t maxLookback = 100);
  ValueWhenSource(const ValueWhenSource& other);
  const ValueSource& source() const { return *source_; }
  const std::string& conditionName() const { return conditionName_; }
  std::int64_t occurrence() const { return occurrence_; }
  std::int64_t maxLookback() const { return maxLookback_; }

  struct Changes {
    std::unique_ptr<ValueSource> source;
    std::optional<std::string> conditionName;
    std::optional<std::int64_t> occurrence;
    std::optional<std::int64_t> maxLookback;
  };
  ValueWhenSource copyWith(Changes changes) const;

  std::optional<double> getValue(std::int64_t index, const Trade* tradeContext, ConditionEngine& engine) const override;
  Json toJson() const override;
  std::unique_ptr<ValueSource> clone() const override { return std::make_unique<ValueWhenSource>(*this); }
  std::int64_t minOffset() const override { return source_->minOffset(); }
  // The condition it names is asked for the same trade.
  bool readsTrade() const override { return true; }
  std::size_t hash() const override;

 protected:
  bool equals(const ValueSource& other) const override;

 private:
  std::unique_ptr<ValueSource> source_;
  std::string conditionName_;
  std::int64_t occurrence_;
  std::int64_t maxLookback_;
};

// Aligns a candle of the base feed with another feed (of another timeframe or symbol): the newest
// candle of `other` that opened at or before it; for a closed base candle (`useCache`), only one
// that had closed by then. Closed candles are remembered in the evaluator's memo under `feedKey`.
std::optional<std::int64_t> findAlignedIndex(bool useCache, const Candle& baseCandle, const CandlesFeed& other,
                                             std::string_view feedKey, ConditionMemo& memo);

}  // namespace zedevid

#pragma once

// The value-when source being edited in the compare-values dialog, with the conditions it may
// refer to: the strategy's named buy, sell and close reasons, the four candle-colour conditions and
// the stored name itself. An empty name becomes the first of them. Reads the engine, never changes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "domain/conditions/value_source.h"

namespace zedevid {

class TradeController;

// Family key: the source by value, the engine by identity.
struct ValueWhenSourceParams {
  std::shared_ptr<const ValueWhenSource> source;
  const TradeController* tradeController = nullptr;
  bool operator==(const ValueWhenSourceParams& other) const {
    return tradeController == other.tradeController && *source == *other.source;
  }
};

struct ValueWhenSourceState {
  std::shared_ptr<const ValueWhenSource> source;
  std::shared_ptr<const std::vector<std::string>> availableConditions;
  ValueWhenSourceState copyWith(ValueWhenSource next) const {
    return {std::make_shared<const ValueWhenSource>(std::move(next)), availableConditions};
  }
  bool operator==(const ValueWhenSourceState& other) const {
    return availableConditions == other.availableConditions && *source == *other.source;
  }
};

// Names in offering order, each once: reasons' display names, the candle conditions, `current`.
std::vector<std::string> valueWhenAvailableConditions(const TradeController& engine, const std::string& current);

class ValueWhenSourceController : public Notifier<ValueWhenSourceState> {
 public:
  explicit ValueWhenSourceController(ValueWhenSourceParams params) : params_(std::move(params)) {}
  ValueWhenSourceState build(Ref& ref) override;

  void updateExternal(const ValueWhenSource& source, const TradeController& engine);
  // Each does nothing when the value equals the current one.
  void setConditionName(const std::string& name);
  void setOccurrence(std::int64_t occurrence);
  void setMaxLookback(std::int64_t maxLookback);
  void setInnerSource(const ValueSource& source);

 private:
  static ValueWhenSourceState normalised(const ValueWhenSource& source, const TradeController& engine);
  ValueWhenSourceParams params_;
};

extern const Family<NotifierProvider<ValueWhenSourceController>, ValueWhenSourceParams> valueWhenSourceControllerProvider;

}  // namespace zedevid

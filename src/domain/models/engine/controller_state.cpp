#include "domain/models/engine/controller_state.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using F = ControllerState::Fields;
const auto kState = record::recordFieldsInParentheses<F>(
    "ControllerState", record::field("isTrading", &F::isTrading).orOwnDefault(),
    record::field("isBusy", &F::isBusy).orOwnDefault(),
    record::field("tradingStyle", &F::tradingStyle).nameOrOwnDefault(),
    record::field("biasDirection", &F::biasDirection).nameOrOwnDefault(),
    record::field("dailyTradesRemaining", &F::dailyTradesRemaining).orOwnDefault(),
    record::field("consecutiveWins", &F::consecutiveWins), record::field("consecutiveLosses", &F::consecutiveLosses),
    record::field("marketIsTradeable", &F::marketIsTradeable).orOwnDefault(),
    record::field("allReasonsIsNotInverted", &F::allReasonsIsNotInverted).orOwnDefault(),
    record::field("allReasonsIsInverted", &F::allReasonsIsInverted).orOwnDefault());
}  // namespace

Json ControllerState::toMap() const { return kState.write(f_); }
ControllerState ControllerState::fromMap(const Json& map) { return ControllerState(kState.read(map)); }
std::string ControllerState::toString() const { return kState.text(f_); }

}  // namespace zedevid

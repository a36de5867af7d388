#include "domain/models/engine/controller_state.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"
#include "domain/models/record_text.h"

namespace zedevid {

namespace {
using ControllerStateFields = ControllerState::Fields;
const auto kState = record::recordFieldsInParentheses<ControllerStateFields>(
    "ControllerState", record::field("isTrading", &ControllerStateFields::isTrading).orOwnDefault(),
    record::field("isBusy", &ControllerStateFields::isBusy).orOwnDefault(),
    record::field("tradingStyle", &ControllerStateFields::tradingStyle).nameOrOwnDefault(),
    record::field("biasDirection", &ControllerStateFields::biasDirection).nameOrOwnDefault(),
    record::field("dailyTradesRemaining", &ControllerStateFields::dailyTradesRemaining).orOwnDefault(),
    record::field("consecutiveWins", &ControllerStateFields::consecutiveWins), record::field("consecutiveLosses", &ControllerStateFields::consecutiveLosses),
    record::field("marketIsTradeable", &ControllerStateFields::marketIsTradeable).orOwnDefault(),
    record::field("allReasonsIsNotInverted", &ControllerStateFields::allReasonsIsNotInverted).orOwnDefault(),
    record::field("allReasonsIsInverted", &ControllerStateFields::allReasonsIsInverted).orOwnDefault());
}  // namespace

Json ControllerState::toMap() const { return kState.write(f_); }
ControllerState ControllerState::fromMap(const Json& map) { return ControllerState(kState.read(map)); }
std::string ControllerState::toString() const { return kState.text(f_); }

}  // namespace zedevid

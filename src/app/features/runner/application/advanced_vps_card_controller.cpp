/*
 * Keeps one card's choices and tells its listeners when they really change, reading and writing
 * the credential under the broker and mode selected at that moment. The setters go through one
 * edit step that compares the state before and after. The registry holds its controllers weakly,
 * so the cards own them and a closed card's entry is dropped at a later acquire.
 */
#include "app/features/runner/application/advanced_vps_card_controller.h"

namespace zedevid {

AdvancedVpsCardController::AdvancedVpsCardController(RunnerCredentialsStorage& storage, const AdvancedVpsCardParams& params)
    : storage_(storage) {
  state_.selectedBroker = params.broker.empty() ? "binance" : params.broker;
  state_.brokerEnv = params.brokerEnv.empty() ? "demo" : params.brokerEnv;
}

void AdvancedVpsCardController::change(const std::function<void(AdvancedVpsCardState&)>& edit) {
  // Edits a copy, so setting an equal value notifies nobody; the new state is in place before
  // listeners hear of it.
  AdvancedVpsCardState next = state_;
  edit(next);
  if (next == state_) return;
  state_ = next;
  changes_.emit(state_);
}

BrokerCredential AdvancedVpsCardController::stored() const {
  return storage_.getBrokerCredentials(state_.selectedBroker, state_.brokerEnv).value_or(BrokerCredential{});
}

BrokerCredential AdvancedVpsCardController::loadSavedCredentials() {
  const bool remember = storage_.shouldRemember();
  change([&](AdvancedVpsCardState& s) { s.rememberCredentials = remember; });
  return stored();
}

void AdvancedVpsCardController::saveCredentials(const BrokerCredential& fields) {
  if (!state_.rememberCredentials) return;
  storage_.saveBrokerCredentials(fields, state_.selectedBroker, state_.brokerEnv);
}

void AdvancedVpsCardController::setRememberCredentials(const BrokerCredential& fields, bool remember) {
  change([&](AdvancedVpsCardState& s) { s.rememberCredentials = remember; });
  storage_.setShouldRemember(remember);
  if (remember) storage_.saveBrokerCredentials(fields, state_.selectedBroker, state_.brokerEnv);
}

BrokerCredential AdvancedVpsCardController::onBrokerChanged(const std::string& broker) {
  // The selection must change first: the lookup below uses the selected broker, with the mode
  // unchanged.
  change([&](AdvancedVpsCardState& s) { s.selectedBroker = broker; });
  return stored();
}

void AdvancedVpsCardController::setBrokerEnv(const std::string& brokerEnv) {
  change([&](AdvancedVpsCardState& s) { s.brokerEnv = brokerEnv; });
}

void AdvancedVpsCardController::setCloudProvider(CloudProvider provider) {
  change([&](AdvancedVpsCardState& s) { s.selectedCloudProvider = provider; });
}

void AdvancedVpsCardController::setSnippetTab(int tab) {
  // Clamped to the three tabs: -1 becomes 0 and 7 becomes 2.
  change([&](AdvancedVpsCardState& s) { s.selectedSnippetTab = tab < 0 ? 0 : (tab > 2 ? 2 : tab); });
}

std::shared_ptr<AdvancedVpsCardController> AdvancedVpsCardControllers::acquire(const AdvancedVpsCardParams& params) {
  for (auto it = live_.begin(); it != live_.end();) {
    it = it->second.expired() ? live_.erase(it) : std::next(it);
  }
  // A new key gets an empty weak pointer here, whose lock fails, and is filled below. Keys are the
  // raw parameters: an empty broker and "binance" start alike but don't share a controller.
  if (auto existing = live_[params].lock()) return existing;
  auto made = std::make_shared<AdvancedVpsCardController>(storage_, params);
  live_[params] = made;
  return made;
}

std::size_t AdvancedVpsCardControllers::liveCount() const {
  std::size_t n = 0;
  for (const auto& [params, controller] : live_) n += controller.expired() ? 0 : 1;
  return n;
}

}  // namespace zedevid

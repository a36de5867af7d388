/*
 * Interprets broker and environment texts, builds the strings that are signed for Binance and
 * Bybit, and words the closing message from the recorded steps. It sends no request and computes
 * no signature; both are left to the caller.
 */
#include "app/features/runner/domain/emergency_failover.h"

#include <nlohmann/json.hpp>

#include "domain/core/text.h"

namespace zedevid {

namespace {

std::string failoverTrimmedLower(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "";
  const auto last = text.find_last_not_of(" \t\r\n");
  return toLowerAscii(std::string(text.substr(first, last - first + 1)));
}

std::string failoverUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

FailoverBroker failoverBrokerOf(std::string_view brokerText) {
  const std::string t = failoverTrimmedLower(brokerText);
  if (t == "ig" || t == "iggroup" || t == "ig_group" || t == "ig markets") return FailoverBroker::ig;
  // The test runs on the trimmed text, so a text of blanks alone counts as Binance too.
  if (t.empty() || t == "binance") return FailoverBroker::binance;
  if (t == "bybit") return FailoverBroker::bybit;
  return FailoverBroker::notSupported;
}

bool isTestEnvironment(std::string_view environment) {
  const std::string t = failoverTrimmedLower(environment);
  return t == "demo" || t == "testnet";
}

// Binance symbols are upper case, so "btcusdt" at 1700000000000 gives
// "symbol=BTCUSDT&timestamp=1700000000000". The signature covers these exact characters, so the
// query must be sent unchanged.
std::string binanceCancelQuery(std::string_view market, std::int64_t timestampMs) {
  return "symbol=" + failoverUpper(std::string(market)) + "&timestamp=" + std::to_string(timestampMs);
}

// The parts are joined without separators in the order Bybit expects; body must be byte for byte
// what is sent.
std::string bybitSignedText(std::string_view timestampMs, std::string_view apiKey, std::string_view recvWindow,
                            std::string_view body) {
  return std::string(timestampMs) + std::string(apiKey) + std::string(recvWindow) + std::string(body);
}

std::string failoverMessage(const std::string& brokerText, const std::string& triggerReason,
                            const std::vector<FailoverStep>& steps, bool allAccepted) {
  const std::string broker = failoverUpper(brokerText.empty() ? "binance" : brokerText);
  std::string text = "VPS was unresponsive (" + triggerReason + "). ";
  if (allAccepted) {
    text += "Safety failover cancelled the strategy's open orders directly on " + broker + ".";
  } else {
    text += "Safety failover could not finish on " + broker + ": ";
    // Empty before the first refused step, "; " afterwards: refusals {"BTCUSDT", "no key"} and
    // {"", "timeout"} read "BTCUSDT: no key; timeout".
    std::string sep;
    for (const FailoverStep& s : steps) {
      if (s.accepted) continue;
      text += sep + (s.market.empty() ? "" : s.market + ": ") + s.detail;
      sep = "; ";
    }
    text += ". Act on the broker's own site now.";
  }
  return text + " Positions were not closed.";
}

}  // namespace zedevid

/*
 * These functions turn runner state, times and emergency results into the wording the screens
 * show, with no state kept between calls. Fixed phrases come from the shared text table and are
 * joined around the values, while dates and ages pick a format by language. In those language
 * switches English leaves the switch and is served by the return after it, so a language without
 * its own case would read as English. Callers pass the current time in, which lets one screen
 * judge several figures at the same instant.
 */
#include "app/features/runner/presentation/runner_formatting.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
namespace {

// The lambda takes unsigned char because std::toupper is undefined for negative values, which
// plain char can give for non-ASCII bytes.
std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

// The limits are exclusive: 24 is ultra-low, 25 very good, 79 still very good and 80 standard.
// Zero and negative values mean no measurement and must be caught first, or they would rate as
// ultra-low.
std::string formatLatencyRating(std::int64_t latencyMs, Language language) {
  if (latencyMs <= 0) return rdt::kNotMeasured.str(language);
  const std::string value = std::to_string(latencyMs) + rdt::kMs.str(language);
  if (latencyMs < 25) return value + rdt::kUltraLow.str(language);
  if (latencyMs < 80) return value + rdt::kVeryGood.str(language);
  return value + rdt::kStandard.str(language);
}

std::string formatHeartbeatAge(const std::optional<DateTime>& lastHeartbeatAt, DateTime now, Language language) {
  if (!lastHeartbeatAt) return rdt::kNeverReceived.str(language);
  // The difference is divided by a million to get seconds. A heartbeat stamped ahead of `now`, as
  // with clocks that disagree, would give a negative age, so it is held at 0.
  const std::int64_t seconds = std::max<std::int64_t>(0, now.difference(*lastHeartbeatAt).count() / 1'000'000);
  if (seconds < 60) {
    switch (language) {
      case Language::fr: return fmt::format("Il y a {} s (Signal sain)", seconds);
      case Language::ru: return fmt::format("{} с назад (Сигнал в норме)", seconds);
      case Language::en: break;
    }
    return fmt::format("{}s ago (Healthy signal)", seconds);
  }
  const bool minutes = seconds < 3600;
  // Integer division drops the remainder: 3599 s reads as 59 minutes, 3600 s as 1 hour and 7199 s
  // still as 1 hour.
  const std::int64_t n = minutes ? seconds / 60 : seconds / 3600;
  switch (language) {
    case Language::fr: return fmt::format("Il y a {} {}", n, minutes ? "min" : "h");
    case Language::ru: return fmt::format("{} {} назад", n, minutes ? "мин" : "ч");
    case Language::en: break;
  }
  return fmt::format("{}{} ago", n, minutes ? "m" : "h");
}

std::string runnerStrategyShortName(const std::string& strategyId, Language language) {
  return rdt::kStrategyShort.str(language) + strategyId.substr(0, std::min<std::size_t>(8, strategyId.size()));
}

std::optional<std::string> requiredGatewayOf(const std::optional<std::string>& broker) {
  if (!broker) return std::nullopt;
  // A name that isn't recognised leaves `parsed` empty, which equals neither broker below, so it
  // ends as "no gateway needed" rather than as an error.
  const auto parsed = tryParseSupportedBroker(*broker);
  if (parsed == SupportedBroker::interactiveBrokers) return std::string("IB Gateway / TWS");
  if (parsed == SupportedBroker::futuMoomoo) return std::string("FutuOpenD");
  return std::nullopt;
}

std::string gatewayNotice(const std::string& gateway, Language language) {
  return rdt::kGatewayBefore.str(language) + gateway + rdt::kGatewayAfter.str(language);
}

// A non-empty address is enough even when the runner is silent; the heartbeat decides only when
// there is no address.
bool sessionCountsAsDeployed(const RunnerSession& session, DateTime now) {
  return (session.serverIp && !session.serverIp->empty()) || session.isActuallyOnline(now);
}

// Any kind other than the keychain and the private file is described as memory.
std::string rememberBoxText(CredentialStoreKind store, Language language) {
  const Tr& where = store == CredentialStoreKind::desktopKeychain ? rdt::kStoreKeychain
                    : store == CredentialStoreKind::privateFile    ? rdt::kStoreFile
                                                                   : rdt::kStoreMemory;
  return rdt::kRememberIn.str(language) + where.str(language);
}

// The checks run from the simplest result to the most detailed. Success through the VPS has a
// fixed text; without a failover, or without steps to list, only the error (or else the message)
// is shown; otherwise the steps are listed inside the success or the manual-action wording.
std::string emergencyResultText(const FailoverExecutionResult& result, const std::string& broker, Language language) {
  const std::string name = upper(broker.empty() ? "binance" : broker);
  if (result.outcome == FailoverOutcome::vpsSuccess) return rdt::kVpsSuccessText.str(language);
  if (!result.usedFailover || result.steps.empty()) {
    return rdt::kFailedA.str(language) + result.error.value_or(result.message);
  }
  std::string list;
  for (const FailoverStep& step : result.steps) {
    if (!list.empty()) list += "; ";
    // A step without a market shows its detail alone. Steps ("spot", "2 cancelled") and ("",
    // "done") give "spot: 2 cancelled; done".
    list += (step.market.empty() ? "" : step.market + ": ") + step.detail;
  }
  std::string text;
  if (result.outcome == FailoverOutcome::failoverSuccess) {
    text = rdt::kFailoverDoneA.str(language) + name + rdt::kFailoverDoneB.str(language) + list + rdt::kPositionsOpen.str(language);
  } else {
    text = rdt::kManualA.str(language) + name + rdt::kManualB.str(language) + list + rdt::kManualC.str(language);
  }
  // `details` may be of any JSON type, so its shape is checked before it is indexed: operator[] on
  // a const object needs the key to exist.
  if (result.details.is_object() && result.details.contains("open_positions") && result.details["open_positions"].is_array() &&
      !result.details["open_positions"].empty()) {
    std::string positions;
    for (const Json& p : result.details["open_positions"]) {
      if (!positions.empty()) positions += ", ";
      const Json size = p.value("size", Json());
      // One position reads like "EPIC BUY 1.5 (D1)". A size that is missing or not a number is
      // left out together with its space.
      positions += p.value("epic", std::string()) + " " + p.value("direction", std::string()) +
                   (size.is_number() ? " " + fmt::format("{}", size.get<double>()) : std::string()) + " (" +
                   p.value("deal_id", std::string()) + ")";
    }
    text += "\n" + rdt::kOpenPositions.str(language) + positions;
  }
  return text;
}

std::string emergencyChannelLine(const FailoverExecutionResult& result, Language language) {
  return (result.usedFailover ? rdt::kViaSafetyNetA : rdt::kViaRunnerA).str(language) + std::to_string(result.elapsedMs) +
         rdt::kMsClose.str(language);
}

// Any value other than the two named here, an empty one included, is shown as the VPS runner.
std::string incidentChannelText(const std::string& executedVia, Language language) {
  if (executedVia == "direct_broker_api") return rdt::kChannelDirect.str(language);
  if (executedVia == "local_runner") return rdt::kChannelLocal.str(language);
  return rdt::kChannelVps.str(language);
}

// The day comes first in every language, as no language is passed in.
std::string formatCreationDate(DateTime createdAt) {
  const DateTime local = createdAt.toLocal();
  return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}", local.day(), local.month(), local.year(), local.hour(), local.minute());
}

// For 5 March 2025 at 14:07:09 local time, French gives "05/03/2025 14:07:09", Russian
// "05.03.2025, 14:07:09" and English "3/5/2025, 14:07:09": month first, no padding on the date,
// still a 24-hour clock.
std::string formatIncidentTime(DateTime createdAt, Language language) {
  const DateTime l = createdAt.toLocal();
  switch (language) {
    case Language::fr:
      return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", l.day(), l.month(), l.year(), l.hour(), l.minute(), l.second());
    case Language::ru:
      return fmt::format("{:02}.{:02}.{:04}, {:02}:{:02}:{:02}", l.day(), l.month(), l.year(), l.hour(), l.minute(), l.second());
    case Language::en: break;
  }
  return fmt::format("{}/{}/{}, {:02}:{:02}:{:02}", l.month(), l.day(), l.year(), l.hour(), l.minute(), l.second());
}

}  // namespace zedevid

/*
 * Exports a backtest report in two forms: a sealed JSON audit bundle and a CSV trade journal. The
 * bundle is assembled section by section, then non-finite numbers are replaced by null and listed
 * as notes, then the result is hashed, and the seal is added last. That order matters, because the
 * digest must cover exactly the members a reader sees beside the seal. The journal is built
 * directly from the trades and shares only the time format with the bundle, so a trade field added
 * to one has to be added to the other separately.
 */
#include "domain/report/backtest_export_service.h"

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// This text sits inside the seal, which is added after hashing, so the digest does not cover it.
constexpr std::string_view kSealPurpose =
    "Integrity check: SHA-256 of the compact JSON of every member above. It shows that the document is "
    "unchanged since it was written; anyone can recompute it, so it does not prove who wrote it.";

std::string isoUtc(const DateTime& t) { return t.toUtc().toIso8601String(); }

Json backtestExportServiceOptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Replaces every number without a finite value by null and says so in `notes`, naming the figure.
void nullNonFinite(Json& value, const std::string& path, Json& notes) {
  // Only floating-point values can be NaN or infinite; integers, texts, booleans and nulls match
  // no branch and stay as they are.
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::isfinite(d)) return;
    std::string note = path;
    note += std::isnan(d) ? " is undefined" : (d > 0 ? " is +Infinity" : " is -Infinity");
    note += "; written as null";
    notes.push_back(std::move(note));
    value = nullptr;
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      std::string childPath = path;
      // The root path is empty, so top-level members get no leading dot. An infinite profit factor
      // is noted as `executiveMetrics.profitFactor is +Infinity; written as null`, and an array
      // member as `trades[2].netProfit`.
      if (!childPath.empty()) childPath += '.';
      childPath += key;
      nullNonFinite(member, childPath, notes);
    }
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      std::string childPath = path;
      childPath += '[';
      childPath += std::to_string(i);
      childPath += ']';
      nullNonFinite(value[i], childPath, notes);
    }
  }
}

Json sessionMatrix(const BacktestReport& report) {
  Json matrix = Json::object();
  for (const auto& s : report.sessionTcaBreakdown()) {
    Json row = Json::object();
    row["displayName"] = displayName(s.session());
    row["tradeCount"] = s.tradeCount();
    row["netPnl"] = s.netPnl();
    // Recomputed from the three cash parts written below, so the row adds up: spread 12,
    // commission 5 and swap 3 give 20.
    row["totalFriction"] = s.spreadCostCash() + s.commission() + s.swapCost();
    row["spreadCostCash"] = s.spreadCostCash();
    row["commission"] = s.commission();
    row["swapCost"] = s.swapCost();
    row["avgCostPerTrade"] = s.avgCostPerTrade();
    // Keyed by the value name of the session, so a second row for the same session would replace
    // the first.
    matrix[std::string(enumName(s.session()))] = std::move(row);
  }
  return matrix;
}

Json tradeRow(const Trade& t) {
  Json row = Json::object();
  row["id"] = t.id;
  row["dealReference"] = t.dealReference;
  row["epic"] = t.epic;
  row["direction"] = enumName(t.direction);
  row["openTime"] = isoUtc(t.openTime);
  row["closeTime"] = t.closeTime ? Json(isoUtc(*t.closeTime)) : Json(nullptr);
  row["entryPrice"] = t.entryPrice;
  // A trade without a close price shows its entry price here, while an absent close time or profit
  // in pips stays null. The null `closeTime` is what tells such a row from a trade closed at its
  // entry price.
  row["closePrice"] = t.closePrice.value_or(t.entryPrice);
  row["quantity"] = t.quantity;
  row["netProfit"] = t.netProfit();
  row["grossProfit"] = t.grossProfit();
  row["profitPips"] = t.profitPips ? Json(*t.profitPips) : Json(nullptr);
  row["commissionPaid"] = t.commissionPaid;
  // Spread cost is held in two parts, and both are needed for the full figure; the journal adds
  // them the same way.
  row["spreadCostCash"] = t.spreadCostCash + t.partialSpreadCostCash;
  row["swapCostCash"] = t.swapCostCash;
  row["slippagePips"] = t.slippagePips;
  row["openReason"] = t.openReason;
  row["closeReason"] = backtestExportServiceOptionalText(t.closeReason);
  return row;
}

// A text field as a spreadsheet reads it safely: a leading formula character is disarmed with an
// apostrophe, then the field is quoted when it holds a separator, a quote or a line break.
void appendText(std::string& out, std::string_view text) {
  // Only the first character counts, so a minus inside a text such as `EUR-USD` is left alone.
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
  const bool quote = text.find_first_of(",\"\n\r") != std::string_view::npos;
  if (quote) out.push_back('"');
  // The apostrophe goes after the opening quote, so it is part of the field's content. The text
  // `=A1,"x"` becomes `"'=A1,""x"""`.
  if (formula) out.push_back('\'');
  for (char c : text) {
    // Quotes inside a field are doubled. A text holding one has already been found to need
    // quoting, so doubling never happens in an unquoted field.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  if (quote) out.push_back('"');
}

// Numbers bypass `appendText`, so a loss such as -12.50 keeps its bare minus sign and stays a
// number in a spreadsheet.
void appendNumber(std::string& out, double value, int decimals) { out += toStringAsFixed(value, decimals); }

}  // namespace

// Hashes the compact encoding of a bundle that has no "cryptographicSeal" member. To check a
// finished bundle, remove that member and encode the rest compactly again; hashing the indented
// text gives another digest.
std::string BacktestExportService::sealDigest(const Json& unsealed) { return sha256Hex(encodeJson(unsealed)); }

Json BacktestExportService::generateAuditBundleMap(const BacktestReport& report, const BacktestAuditMetadata& metadata,
                                                   std::optional<DateTime> exportedAt) {
  Json bundle = Json::object();
  bundle["schemaVersion"] = "1.0.0";
  // The export time is part of the hashed content, so two exports of the same report differ in
  // digest unless the caller passes the same `exportedAt`.
  bundle["exportedAt"] = isoUtc(exportedAt ? *exportedAt : DateTime::now());

  Json provenance = Json::object();
  provenance["platform"] = "Zedevid Institutional Engine";
  provenance["datasetSha256"] = "UNVERIFIED";
  const Json meta = metadata.toJson();
  // Copied after the fixed members, so a metadata key named "platform" or "datasetSha256" would
  // overwrite them.
  for (const auto& [key, value] : meta.items()) provenance[key] = value;
  bundle["provenance"] = std::move(provenance);

  Json capital = Json::object();
  capital["initialCapital"] = report.initialCapital();
  capital["netPnl"] = report.netPnl();
  capital["grossPnl"] = report.totalGrossPnl();
  capital["totalFriction"] = report.totalTransactionCost();
  capital["spreadFriction"] = report.totalSpreadCost();
  capital["commissionFriction"] = report.totalCommission();
  capital["swapFriction"] = report.totalSwapCost();
  capital["costDragPercent"] = report.transactionCostDragPercent();
  bundle["capitalAndFriction"] = std::move(capital);

  Json executive = Json::object();
  executive["totalTrades"] = report.totalTrades();
  executive["winningTrades"] = report.profitableTradesCount();
  executive["losingTrades"] = report.losingTradesCount();
  executive["winRatePercent"] = report.winRatePercent();
  executive["profitFactor"] = report.profitFactor();
  executive["maxDrawdownPercent"] = report.maxEquityDrawdownPercent();
  executive["recoveryFactor"] = report.recoveryFactor();
  executive["performanceGrade"] = report.performanceGrade();
  bundle["executiveMetrics"] = std::move(executive);

  Json risk = Json::object();
  risk["testDurationYears"] = report.testDurationYears();
  risk["cagrPercent"] = report.cagrPercent();
  risk["sharpeRatio"] = report.sharpeRatio();
  risk["sortinoRatio"] = report.sortinoRatio();
  risk["calmarRatio"] = report.calmarRatio();
  risk["valueAtRisk95Percent"] = report.valueAtRisk95Percent();
  risk["conditionalValueAtRisk95Percent"] = report.conditionalValueAtRisk95Percent();
  risk["gainToPainRatio"] = report.gainToPainRatio();
  bundle["institutionalRiskRatios"] = std::move(risk);

  bundle["sessionExecutionMatrix"] = sessionMatrix(report);

  // The simulation count decides whether the section exists. Inside it, a missing drawdown or
  // probability is written as null rather than left out.
  if (metadata.monteCarloSimulations) {
    Json monteCarlo = Json::object();
    monteCarlo["simulations"] = *metadata.monteCarloSimulations;
    monteCarlo["drawdown95Percent"] =
        metadata.monteCarloDrawdown95 ? Json(*metadata.monteCarloDrawdown95) : Json(nullptr);
    monteCarlo["profitProbabilityPercent"] =
        metadata.monteCarloProfitProbability ? Json(*metadata.monteCarloProfitProbability) : Json(nullptr);
    bundle["monteCarloAnalysis"] = std::move(monteCarlo);
  }

  Json trades = Json::array();
  for (const auto& t : report.trades()) trades.push_back(tradeRow(t));
  bundle["trades"] = std::move(trades);

  Json notes = Json::array();
  // Has to follow the last section and precede the digest. A figure added to the bundle after this
  // call would be neither checked nor noted.
  nullNonFinite(bundle, "", notes);
  if (!notes.empty()) bundle["notes"] = std::move(notes);

  // Taken while the bundle still lacks its seal, since a digest cannot cover itself. The notes are
  // already in place and therefore sealed too.
  const std::string digest = sealDigest(bundle);
  Json seal = Json::object();
  seal["algorithm"] = "SHA-256";
  seal["digest"] = digest;
  seal["purpose"] = kSealPurpose;
  bundle["cryptographicSeal"] = std::move(seal);
  return bundle;
}

std::string BacktestExportService::generateAuditBundleJson(const BacktestReport& report,
                                                           const BacktestAuditMetadata& metadata,
                                                           std::optional<DateTime> exportedAt) {
  // The two-space indent affects only the returned text; the digest inside was computed from the
  // compact form.
  return encodeJson(generateAuditBundleMap(report, metadata, exportedAt), 2);
}

// Writes one line per trade under a fixed header. The columns are appended by position, so a
// change to the header needs the same change at the same place in the loop. A report without
// trades gives the header line alone.
std::string BacktestExportService::generateTradeJournalCsv(const BacktestReport& report) {
  std::string out(
      "dealReference,epic,direction,openTime,entryPrice,closeTime,closePrice,quantity,netProfit,profitPips,"
      "grossProfit,commissionPaid,spreadCostCash,spreadCostPips,swapCostCash,slippagePips,totalFriction,"
      "openReason,closeReason,durationMinutes\n");
  for (const auto& t : report.trades()) {
    const double spreadCash = t.spreadCostCash + t.partialSpreadCostCash;
    appendText(out, t.dealReference);
    out.push_back(',');
    appendText(out, t.epic);
    out.push_back(',');
    appendText(out, enumName(t.direction));
    out.push_back(',');
    appendText(out, isoUtc(t.openTime));
    out.push_back(',');
    appendNumber(out, t.entryPrice, 5);
    out.push_back(',');
    // A missing close time leaves an empty field; the comma after it is still written, which keeps
    // the later columns aligned.
    if (t.closeTime) appendText(out, isoUtc(*t.closeTime));
    out.push_back(',');
    appendNumber(out, t.closePrice.value_or(t.entryPrice), 5);
    out.push_back(',');
    appendNumber(out, t.quantity, 4);
    out.push_back(',');
    appendNumber(out, t.netProfit(), 2);
    out.push_back(',');
    // An absent value becomes 0.0 here, unlike the audit bundle, which writes null.
    appendNumber(out, t.profitPips.value_or(0.0), 1);
    out.push_back(',');
    appendNumber(out, t.grossProfit(), 2);
    out.push_back(',');
    appendNumber(out, t.commissionPaid, 2);
    out.push_back(',');
    appendNumber(out, spreadCash, 2);
    out.push_back(',');
    appendNumber(out, t.spreadCostPips + t.partialSpreadCostPips, 1);
    out.push_back(',');
    appendNumber(out, t.swapCostCash, 2);
    out.push_back(',');
    appendNumber(out, t.slippagePips, 1);
    out.push_back(',');
    // Sums the unrounded cash costs and rounds once, so the total can differ from the visible
    // columns: three costs of 0.004 each show as 0.00 but total 0.01. Slippage is left out because
    // it is in pips, not cash.
    appendNumber(out, t.commissionPaid + spreadCash + t.swapCostCash, 2);
    out.push_back(',');
    appendText(out, t.openReason);
    out.push_back(',');
    if (t.closeReason) appendText(out, *t.closeReason);
    out.push_back(',');
    // Whole minutes, with the remainder cut off: 90 seconds count as 1. A trade without a close
    // time gets 0.
    const auto minutes =
        t.closeTime ? std::chrono::duration_cast<std::chrono::minutes>(t.closeTime->difference(t.openTime)).count() : 0;
    out += std::to_string(minutes);
    out.push_back('\n');
  }
  return out;
}

}  // namespace zedevid

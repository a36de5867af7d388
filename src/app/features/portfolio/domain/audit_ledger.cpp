/*
 * Renders a set of trades and key figures as CSV, JSON or a fixed-width transcript, and returns
 * the text with a checksum and a file name. generateAuditLedger() picks the renderer by format,
 * hashes the finished text and then names the file. The scope predicates decide which sections a
 * renderer writes. The time is passed in and nothing is kept between calls, so the output depends
 * on the arguments alone.
 */
#include "app/features/portfolio/domain/audit_ledger.h"

#include <cstdio>

#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace {

// Consulted by the CSV renderer only; JSON and the transcript write the key figures whatever the
// scope. The full pack satisfies all three predicates.
bool hasSummary(AuditScope s) { return s == AuditScope::fullCompliancePack || s == AuditScope::navAndRiskSummary; }
bool hasPositions(AuditScope s) { return s == AuditScope::fullCompliancePack || s == AuditScope::openPositionsBlotter; }
bool hasTrades(AuditScope s) { return s == AuditScope::fullCompliancePack || s == AuditScope::tradeExecutionHistory; }

std::string ledgerFixed(double v, int decimals) { return toStringAsFixed(v, decimals); }
std::string ledgerFixed(const std::optional<double>& v, int decimals) {
  // The bytes are a UTF-8 em dash, so a missing figure cannot be mistaken for 0.00.
  return v ? toStringAsFixed(*v, decimals) : std::string("\xE2\x80\x94");
}

// The pattern must take integers in the order year to second. It may stop early, as the
// transcript's minute pattern does, because printf ignores surplus arguments. Times are converted
// to UTC first.
std::string ledgerTime(DateTime t, const char* pattern) {
  const DateTime u = t.toUtc();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, u.year(), u.month(), u.day(), u.hour(), u.minute(), u.second());
  return buffer;
}

// Returns exactly width characters, cutting longer text and filling shorter text with spaces.
// "EURUSD" at width 15 gets 9 spaces.
std::string padTo(std::string text, std::size_t width) {
  // Pads by characters, not bytes, so a Cyrillic symbol lines up with a Latin one.
  std::size_t chars = 0;
  std::size_t cut = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut below
    // therefore falls on the first byte of a character and leaves the one before it whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == width) {
      cut = i;
      break;
    }
    ++chars;
  }
  text.resize(cut);
  if (chars < width) text.append(width - chars, ' ');
  return text;
}

Json figuresJson(const DeskKeyFigures& f) {
  // A figure that could not be given becomes null, not 0. Values go in unrounded, while the CSV
  // summary and the transcript round them.
  const auto opt = [](const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); };
  Json k = Json::object();
  k["netLiquidationValue"] = opt(f.netLiquidationValue);
  k["grossExposure"] = f.grossExposure;
  k["grossLeverage"] = f.grossLeverage;
  k["floatingPnL"] = f.floatingPnL;
  k["floatingPnLPercent"] = f.floatingPnLPercent;
  k["lowestFloatingPnL"] = f.lowestFloatingPnL;
  k["realizedPnL"] = f.realizedPnL;
  k["winRatePercent"] = f.winRatePercent;
  k["profitFactor"] = f.profitFactor;
  k["oneDayValueAtRisk"] = opt(f.oneDayValueAtRisk);
  k["conditionalVaR"] = opt(f.conditionalVaR);
  k["sharpeRatio"] = f.sharpeRatio;
  k["sortinoRatio"] = f.sortinoRatio;
  k["currentDrawdown"] = f.drawdownPercent;
  k["marginUtilizationPercent"] = opt(f.marginUtilizationPercent);
  return k;
}

// The sections have different column counts, so a reader has to split them at the lines starting
// with #. Trade rows start with a quote and cannot be confused with those.
std::string generateCsv(AuditScope scope, const AuditLedgerInput& in, DateTime at) {
  std::string out;
  const DeskKeyFigures& f = in.figures;
  if (hasSummary(scope)) {
    out += "# ZEDEVID AUDIT LEDGER\n";
    out += "# Timestamp," + at.toIso8601String() + "\n";
    out += "# Currency," + csvTextField(in.currency) + "\n";
    out += "# Account Filter," + csvTextField(in.accountFilter) + "\n";
    out += "# Timeframe," + csvTextField(in.timeframe) + "\n";
    out += "# Consolidated NAV," + ledgerFixed(f.netLiquidationValue, 2) + "\n";
    out += "# Gross Exposure," + ledgerFixed(f.grossExposure, 2) + "\n";
    out += "# Leverage," + ledgerFixed(f.grossLeverage, 2) + "x\n";
    out += "# Unrealized PnL," + ledgerFixed(f.floatingPnL, 2) + "\n";
    out += "# Realized PnL," + ledgerFixed(f.realizedPnL, 2) + "\n";
    out += "# VaR 1-Day 99%," + ledgerFixed(f.oneDayValueAtRisk, 2) + "\n";
    out += "# Sharpe Ratio," + ledgerFixed(f.sharpeRatio, 2) + "\n";
    out += "# Max Drawdown %," + ledgerFixed(f.drawdownPercent, 2) + "%\n";
    out += "\n";
  }
  if (hasPositions(scope)) {
    out += "# OPEN POSITIONS BLOTTER\n";
    out += "DealId,Symbol,Broker,Direction,Size,EntryPrice,MarkPrice,NotionalValue,UnrealizedPnL,PnLPercent,WeightPercent\n";
    out += "\n";
  }
  if (hasTrades(scope)) {
    out += "# TRADE EXECUTION HISTORY\n";
    out += "DealId,Symbol,Broker,Currency,Direction,Size,EntryPrice,ClosePrice,RealizedPnL,PnLPercent,ExecutedAt,ClosedAt,CloseReason\n";
    for (const DeskTrade& t : in.trades) {
      // Text goes through csvTextField(), numbers go in bare: a loss of -12.5 keeps its plain
      // minus, where csvTextField() would put an apostrophe before it. A missing close time leaves
      // the field empty; a missing close reason leaves a pair of quotes.
      out += csvTextField(t.dealId) + "," + csvTextField(t.symbol) + "," + csvTextField(t.brokerText) + "," +
             csvTextField(t.currency) + "," + (t.direction == DealDirection::BUY ? "BUY" : "SELL") + "," + formatDouble(t.size) +
             "," + formatDouble(t.entryPrice) + "," + formatDouble(t.closePrice) + "," + formatDouble(t.realizedPnL) + "," +
             formatDouble(t.realizedPnLPercent) + "," + t.executedAt.toIso8601String() + "," +
             (t.closedAt ? t.closedAt->toIso8601String() : std::string()) + "," + csvTextField(t.closeReason.value_or("")) + "\n";
    }
  }
  return out;
}

std::string generateJson(AuditScope scope, const AuditLedgerInput& in, DateTime at) {
  Json root = Json::object();
  root["system"] = "Zedevid portfolio desk";
  root["auditStandard"] = "Ledger of the user's deals and key figures";
  root["generatedAt"] = at.toIso8601String();
  root["currency"] = in.currency;
  root["accountFilter"] = in.accountFilter;
  root["timeframe"] = in.timeframe;
  root["kpiMetrics"] = figuresJson(in.figures);
  if (hasPositions(scope)) root["openPositions"] = Json::array();
  if (hasTrades(scope)) {
    Json list = Json::array();
    for (const DeskTrade& t : in.trades) {
      Json row = Json::object();
      row["dealId"] = t.dealId;
      row["symbol"] = t.symbol;
      // The broker is null when none is set; brokerText is written either way, so the row still
      // shows the source's text.
      row["broker"] = t.broker ? Json(std::string(enumName(*t.broker))) : Json(nullptr);
      row["brokerText"] = t.brokerText;
      row["currency"] = t.currency;
      row["direction"] = t.direction == DealDirection::BUY ? "BUY" : "SELL";
      row["size"] = t.size;
      row["entryPrice"] = t.entryPrice;
      row["closePrice"] = t.closePrice;
      row["realizedPnL"] = t.realizedPnL;
      row["realizedPnLPercent"] = t.realizedPnLPercent;
      row["executedAt"] = t.executedAt.toIso8601String();
      row["closedAt"] = t.closedAt ? Json(t.closedAt->toIso8601String()) : Json(nullptr);
      row["closeReason"] = t.closeReason ? Json(*t.closeReason) : Json(nullptr);
      list.push_back(std::move(row));
    }
    root["tradeExecutionBlotter"] = std::move(list);
  }
  // Serialised before integrityProof is added, as a hash cannot cover itself. To check it, remove
  // that member, dump compactly with the same key order and number format, and hash the result.
  // The replace handler substitutes invalid UTF-8 instead of throwing.
  const std::string compact = root.dump(-1, ' ', false, Json::error_handler_t::replace);
  root["integrityProof"] = Json{{"sha256", sha256Hex(compact)},
                                {"signatureVerified", false},
                                {"hashAlgorithm", "SHA-256"},
                                {"description", "Consistency checksum of the compact JSON without this member; not a signature."}};
  return root.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string generateTranscript(AuditScope scope, const AuditLedgerInput& in, DateTime at) {
  const DeskKeyFigures& f = in.figures;
  const std::string c = in.currency + " ";
  const std::string rule(64, '=');
  std::string out;
  out += rule + "\n" + std::string(18, ' ') + "ZEDEVID // AUDIT LEDGER" + std::string(23, ' ') + "\n" + rule + "\n";
  out += "Timestamp:           " + ledgerTime(at, "%04d-%02d-%02d %02d:%02d:%02d") + " UTC\n";
  out += "Currency:            " + in.currency + "\n";
  out += "Account Filter:      " + in.accountFilter + "\n";
  out += "Consolidated NAV:    " + c + ledgerFixed(f.netLiquidationValue, 2) + "\n";
  out += "Gross Exposure:      " + c + ledgerFixed(f.grossExposure, 2) + " (" + ledgerFixed(f.grossLeverage, 2) + "x Leverage)\n";
  out += "Unrealized P&L:      " + c + ledgerFixed(f.floatingPnL, 2) + " (" + ledgerFixed(f.floatingPnLPercent, 2) + "%)\n";
  // Pads by the length of the timeframe so that the amount starts in column 21 like the other
  // values: "1M" gives 14 + 2 + 2 characters and 3 spaces. From five characters on, one space
  // remains and the amount moves right.
  out += "Realized P&L (" + in.timeframe + "):" + std::string(in.timeframe.size() < 5 ? 5 - in.timeframe.size() : 1, ' ') + c +
         ledgerFixed(f.realizedPnL, 2) + "\n";
  out += "Win Rate:            " + ledgerFixed(f.winRatePercent, 1) + "% | Profit Factor: " + ledgerFixed(f.profitFactor, 2) + "\n";
  out += "1-Day VaR (99%):     " + ledgerFixed(f.oneDayValueAtRisk, 2) + "\n";
  out += "Sharpe / Sortino:    " + ledgerFixed(f.sharpeRatio, 2) + " / " + ledgerFixed(f.sortinoRatio, 2) + "\n";
  out += "Current Drawdown:    " + ledgerFixed(f.drawdownPercent, 2) + "%\n";
  // The percent sign is added only to a real value, so a missing one shows the dash alone.
  out += "Margin Utilization:  " + (f.marginUtilizationPercent ? ledgerFixed(*f.marginUtilizationPercent, 1) + "%" : ledgerFixed(std::nullopt, 1)) + "\n";
  out += std::string(64, '-') + "\n";
  if (hasPositions(scope)) {
    out += "\n[OPEN POSITIONS BLOTTER] (Count: 0)\n";
    out += "Symbol          Side    Size       Entry        Mark         P&L          Weight\n";
    out += std::string(74, '-') + "\n";
  }
  if (hasTrades(scope)) {
    out += "\n[TRADE EXECUTION HISTORY] (Count: " + std::to_string(in.trades.size()) + ")\n";
    out += "Symbol          Side    Size       Entry        Exit         Realized P&L  Execution Time\n";
    out += std::string(90, '-') + "\n";
    for (const DeskTrade& t : in.trades) {
      // The widths 15, 7, 10, 12, 12 and 13, each followed by a space, start the columns at 16,
      // 24, 35, 48, 61 and 75, under the headings above. Change both together.
      out += padTo(t.symbol, 15) + " " + padTo(t.direction == DealDirection::BUY ? "BUY" : "SELL", 7) + " " +
             padTo(ledgerFixed(t.size, 2), 10) + " " + padTo(ledgerFixed(t.entryPrice, 2), 12) + " " +
             padTo(ledgerFixed(t.closePrice, 2), 12) + " " + padTo((t.realizedPnL >= 0 ? "+" : "") + ledgerFixed(t.realizedPnL, 2), 13) +
             " " + ledgerTime(t.time(), "%04d-%02d-%02d %02d:%02d") + "\n";
    }
  }
  out += "\n" + rule + "\nEND OF AUDIT LEDGER\n" + rule + "\n";
  return out;
}

}  // namespace

// These names become part of the exported file name, so renaming one changes what users see on
// disk. A value outside the enumeration falls back to the full pack's name.
std::string_view auditScopeName(AuditScope scope) {
  switch (scope) {
    case AuditScope::fullCompliancePack: return "fullCompliancePack";
    case AuditScope::openPositionsBlotter: return "openPositionsBlotter";
    case AuditScope::tradeExecutionHistory: return "tradeExecutionHistory";
    case AuditScope::navAndRiskSummary: return "navAndRiskSummary";
  }
  return "fullCompliancePack";
}

std::string csvTextField(std::string_view text) {
  std::string out = "\"";
  if (!text.empty()) {
    const char first = text.front();
    // Spreadsheets can read a field with such a first character as a formula, and the apostrophe
    // makes it text: =1+2 becomes "'=1+2". Only the first character is tested, so a-b stays as it
    // is.
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') out += '\'';
  }
  for (const char c : text) {
    // A quote inside a quoted CSV field is written twice, otherwise it would end the field.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

AuditBundle generateAuditLedger(AuditFormat format, AuditScope scope, const AuditLedgerInput& input, DateTime at) {
  AuditBundle b;
  const char* extension = "csv";
  switch (format) {
    case AuditFormat::csv: b.content = generateCsv(scope, input, at); break;
    case AuditFormat::json:
      b.content = generateJson(scope, input, at);
      extension = "json";
      break;
    case AuditFormat::formattedTranscript:
      b.content = generateTranscript(scope, input, at);
      extension = "txt";
      break;
  }
  // Covers the exact bytes of the content. For JSON this includes integrityProof and the
  // indentation, so it differs from the checksum embedded there.
  b.sha256 = sha256Hex(b.content);
  // The time is in UTC to the second, so 14:07:09 ends in _140709. Two exports of the same scope
  // and format within one second get the same name.
  b.fileName = "zedevid_audit_" + std::string(auditScopeName(scope)) + "_" + ledgerTime(at, "%04d%02d%02d_%02d%02d%02d") + "." + extension;
  return b;
}

}  // namespace zedevid

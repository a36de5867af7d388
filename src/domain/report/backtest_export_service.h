#pragma once

// The two documents a user keeps of a backtest outside the system: the audit bundle (JSON with the
// run's provenance, costs, headline and risk figures, per-session costs, optional Monte Carlo
// figures, every trade and a SHA-256 digest) and the trade journal (CSV, one row per trade). Only
// text is built here; the caller saves it as UTF-8.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/report/backtest_audit_metadata.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

struct BacktestExportService {
  // The bundle, keys in their documented order, sealed last. A figure without a finite value (an
  // infinite profit factor of a run without losses, say) is written as null and explained in a
  // "notes" list, so that the bundle can always be written. `exportedAt` defaults to now.
  static Json generateAuditBundleMap(const BacktestReport& report, const BacktestAuditMetadata& metadata,
                                     std::optional<DateTime> exportedAt = std::nullopt);
  // The bundle as JSON indented by two blanks.
  static std::string generateAuditBundleJson(const BacktestReport& report, const BacktestAuditMetadata& metadata,
                                             std::optional<DateTime> exportedAt = std::nullopt);

  // Header and one line per trade, each ended by a line feed. Text fields that a spreadsheet would
  // read as a formula (leading "=", "+", "-" or "@") are prefixed with an apostrophe.
  static std::string generateTradeJournalCsv(const BacktestReport& report);

  // The digest of the seal: lower-case hexadecimal SHA-256 of the compact JSON of `unsealed`. It lets
  // a reader check that the document has not changed since it was written; anyone can recompute it,
  // so it says nothing about who wrote the document.
  static std::string sealDigest(const Json& unsealed);
};

}  // namespace zedevid

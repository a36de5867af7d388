#pragma once

// The desk's audit ledger of one currency group: its key figures, the open-positions blotter and
// the deals, as CSV, JSON or a fixed-width text, with a SHA-256 consistency checksum (an unkeyed
// digest: it shows the text was not changed by accident, it proves no origin) and a file name with
// the scope and the time. The time is given, so a fixed clock gives the same bytes.
//
// CSV quotes every text field, doubles its quotes, and puts "'" before a leading =, +, -, @, tab or
// carriage return, so that no spreadsheet takes a symbol or reason for a formula.

#include <string>
#include <string_view>
#include <vector>

#include "app/features/portfolio/domain/portfolio_desk.h"
#include "domain/core/date_time.h"

namespace zedevid {

enum class AuditScope { fullCompliancePack, openPositionsBlotter, tradeExecutionHistory, navAndRiskSummary };
enum class AuditFormat { csv, json, formattedTranscript };

struct AuditLedgerInput {
  std::string currency;
  std::string accountFilter = "ALL";
  std::string timeframe = "1M";
  DeskKeyFigures figures;
  std::vector<DeskTrade> trades;
};

struct AuditBundle {
  std::string content;
  // Of the UTF-8 bytes of `content`, lower-case hexadecimal.
  std::string sha256;
  std::string fileName;
};

AuditBundle generateAuditLedger(AuditFormat format, AuditScope scope, const AuditLedgerInput& input, DateTime at);

// One CSV text field: quoted, quotes doubled, a leading formula character neutralised.
std::string csvTextField(std::string_view text);

std::string_view auditScopeName(AuditScope scope);

}  // namespace zedevid

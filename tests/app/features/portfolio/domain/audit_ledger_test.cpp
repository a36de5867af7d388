// The audit ledger on a fixed clock against golden files (tests/fixtures/exports/portfolio_ledger.*,
// whose digests were recomputed with Python's hashlib), formula-looking text neutralised in CSV,
// Cyrillic text kept byte for byte, the JSON checksum over its compact form, and every format read
// back to the deal rows it was written from.

#include "app/features/portfolio/domain/audit_ledger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

// The clock is passed in, never read from the system, so timestamps, file names and digests can be
// repeated. Changing this value changes the golden files and both literal digests below.
const DateTime kAt = DateTime::utc(2026, 12, 30, 1, 2, 3);

// The same input serves all the export tests. The first deal fills the optional fields, while the
// second has no broker, close time or close reason, so both the filled and the empty form of each
// is written. Changing a value here means new golden files and digests.
AuditLedgerInput ledger() {
  AuditLedgerInput in;
  in.currency = "EUR";
  in.timeframe = "1M";
  in.figures.netLiquidationValue = 10250;
  // The first figures agree with the two rows: 13 - 12.5 = 0.5 realised, one winner of two is 50
  // %, and 13 / 12.5 = 1.04. They are set by hand, since the ledger is given its figures along
  // with the trades.
  in.figures.realizedPnL = 0.5;
  in.figures.winRatePercent = 50;
  in.figures.profitFactor = 1.04;
  in.figures.drawdownPercent = -3.25;
  in.figures.lowestFloatingPnL = -40;
  DeskTrade a;
  a.dealId = "d-1";
  // Begins like a spreadsheet formula, so the CSV must neutralise it while JSON and the transcript
  // show it unchanged.
  a.symbol = "=1+1";
  a.broker = SupportedBroker::igGroup;
  a.isDemo = true;
  a.brokerText = "IG Group Demo";
  a.currency = "EUR";
  a.entryPrice = 1.1;
  a.closePrice = 1.25;
  a.realizedPnL = 13;
  // Needs all its digits to come back as the same double, so a writer that rounds would fail the
  // exact comparisons in the CSV and JSON tests.
  a.realizedPnLPercent = 13.636363636363635;
  a.executedAt = DateTime::utc(2026, 12, 29, 9, 30);
  a.closedAt = DateTime::utc(2026, 12, 29, 10, 45, 12);
  // Holds double quotes and a comma, the two characters that would break a CSV row if the field
  // were not quoted and its quotes doubled.
  a.closeReason = "Stop \"hard\", @once";
  DeskTrade b;
  // A leading minus is a formula trigger too, so the neutralising also has to cover the id column.
  b.dealId = "-d2";
  // The four Cyrillic letters take two bytes each. Cutting this name by bytes instead of
  // characters would give a different length, which the transcript test measures.
  b.symbol = "\xD0\xA1\xD0\x91\xD0\x95\xD0\xA0-LONG-SYMBOL-NAME";  // СБЕР…
  b.brokerText = "\xE2\x80\x94";
  b.direction = DealDirection::SELL;
  b.size = 0.5;
  b.entryPrice = 250;
  b.closePrice = 275;
  b.realizedPnL = -12.5;
  b.realizedPnLPercent = -10;
  b.executedAt = DateTime::utc(2026, 12, 28, 23, 5);
  in.trades = {a, b};
  return in;
}

std::string golden(const std::string& name, const std::string& content) {
  const std::string path = testing::fixturePath("exports/" + name);
  // With the variable set, the file is rewritten and then read back, so the comparison succeeds by
  // construction; a run without it does the real comparing. The temporary stream closes at the end
  // of this statement, before the read below, and binary mode keeps line endings as they are.
  if (std::getenv("ZEDEVID_WRITE_GOLDEN") != nullptr) std::ofstream(path, std::ios::binary) << content;
  return testing::readTextFile(path);
}

// Reads the text one character at a time and remembers whether it is inside quotes, where commas
// and line breaks are plain content. A row is stored only when its line break arrives, so a last
// line without one would not be returned, and a blank line gives a row with one empty field.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Must be tested before the closing quote. Inside quotes, two in a row mean one literal
      // quote and the second is skipped: a ""b"" becomes a "b". Testing for the end first would
      // close the field at the first of the pair.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n') {
      // Commas end every field but the last of a row, so the line break has to store that one
      // before the row itself.
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
    } else {
      field += c;
    }
  }
  return rows;
}

// A spreadsheet reader's view: the neutralising quote goes.
std::string unneutralised(const std::string& field) {
  // Removes the quote only when a trigger character follows it: '-d2 becomes -d2, while 'abc keeps
  // its own apostrophe. The length test comes first so that the second character exists when it is
  // read.
  if (field.size() >= 2 && field[0] == '\'' && std::string("=+-@\t\r").find(field[1]) != std::string::npos) return field.substr(1);
  return field;
}

TEST(AuditLedger, GoldenFilesOnAFixedClock) {
  struct Case {
    AuditFormat format;
    const char* file;
    const char* name;
  };
  for (const Case c : {Case{AuditFormat::csv, "portfolio_ledger.csv", "zedevid_audit_fullCompliancePack_20261230_010203.csv"},
                       Case{AuditFormat::json, "portfolio_ledger.json", "zedevid_audit_fullCompliancePack_20261230_010203.json"},
                       Case{AuditFormat::formattedTranscript, "portfolio_ledger.txt",
                            "zedevid_audit_fullCompliancePack_20261230_010203.txt"}}) {
    // One second in the clock is one second in the name: 2026-12-30 01:02:03 appears as
    // 20261230_010203.
    const AuditBundle b = generateAuditLedger(c.format, AuditScope::fullCompliancePack, ledger(), kAt);
    EXPECT_EQ(b.content, golden(c.file, b.content)) << c.file;
    EXPECT_EQ(b.fileName, c.name);
    // This digest covers the whole content as returned. For JSON that includes the embedded proof,
    // so it differs in scope from the digest inside the document.
    EXPECT_EQ(b.sha256, sha256Hex(b.content));
  }
  // Recomputed outside the program: hashlib.sha256(open(f, "rb").read()).hexdigest().
  EXPECT_EQ(generateAuditLedger(AuditFormat::csv, AuditScope::fullCompliancePack, ledger(), kAt).sha256,
            "61d6037344e0200bb0ad5ecc71cd2dd81bdc855497ea34b9371982c4397f4591");
  // A later clock changes the timestamp, the name and the digest.
  const AuditBundle later = generateAuditLedger(AuditFormat::csv, AuditScope::fullCompliancePack, ledger(), kAt.add(seconds(1)));
  EXPECT_NE(later.sha256, generateAuditLedger(AuditFormat::csv, AuditScope::fullCompliancePack, ledger(), kAt).sha256);
}

TEST(AuditLedger, CsvNeutralisesFormulasAndReadsBackToTheRows) {
  struct Case {
    const char* text;
    const char* field;
  };
  // The triggers are =, +, -, @, tab and carriage return, and only in first place: 1=1 is left
  // alone. Each expected field is wrapped in quotes, even the empty one.
  for (const Case c : {Case{"=1+1", "\"'=1+1\""}, Case{"+31", "\"'+31\""}, Case{"-2", "\"'-2\""}, Case{"@A1", "\"'@A1\""},
                       Case{"\tx", "\"'\tx\""}, Case{"\rx", "\"'\rx\""}, Case{"a \"b\"", "\"a \"\"b\"\"\""}, Case{"", "\"\""},
                       Case{"1=1", "\"1=1\""}}) {
    EXPECT_EQ(csvTextField(c.text), c.field) << c.text;
  }
  const AuditLedgerInput in = ledger();
  const auto rows = csvRows(generateAuditLedger(AuditFormat::csv, AuditScope::tradeExecutionHistory, in, kAt).content);
  // Two rows come before the deals, the section title and the column names, which is why deal i is
  // read from row 2 + i.
  ASSERT_EQ(rows.size(), 2 + in.trades.size());
  EXPECT_EQ(rows[0][0], "# TRADE EXECUTION HISTORY");
  for (std::size_t i = 0; i < in.trades.size(); ++i) {
    const auto& r = rows[2 + i];
    const DeskTrade& t = in.trades[i];
    ASSERT_EQ(r.size(), 13u);
    // Text has to be stripped of the neutralising quote before comparing: the second deal's id is
    // stored as '-d2.
    EXPECT_EQ(unneutralised(r[0]), t.dealId);
    EXPECT_EQ(unneutralised(r[1]), t.symbol);
    EXPECT_EQ(r[2], t.brokerText);
    EXPECT_EQ(r[3], t.currency);
    EXPECT_EQ(r[4], t.direction == DealDirection::BUY ? "BUY" : "SELL");
    EXPECT_EQ(tryParseDouble(r[5]), t.size);
    EXPECT_EQ(tryParseDouble(r[6]), t.entryPrice);
    EXPECT_EQ(tryParseDouble(r[7]), t.closePrice);
    EXPECT_EQ(tryParseDouble(r[8]), t.realizedPnL);
    // Numbers in the rows keep full precision, unlike the summary, which writes two decimals;
    // 13.636363636363635 must come back as the same double.
    EXPECT_EQ(tryParseDouble(r[9]), t.realizedPnLPercent);
    EXPECT_EQ(DateTime::parse(r[10]), t.executedAt);
    // An empty cell stands for a deal without a close time and is mapped to an empty optional
    // before anything is parsed.
    EXPECT_EQ(r[11].empty() ? std::nullopt : std::optional<DateTime>(DateTime::parse(r[11])), t.closedAt);
    // CSV cannot tell a missing reason from an empty one, both being an empty cell. JSON keeps the
    // difference by writing null.
    EXPECT_EQ(r[12], t.closeReason.value_or(""));
  }
  // Scopes: the summary alone, the positions alone.
  const std::string summary = generateAuditLedger(AuditFormat::csv, AuditScope::navAndRiskSummary, in, kAt).content;
  EXPECT_NE(summary.find("# Consolidated NAV,10250.00\n"), std::string::npos);
  EXPECT_NE(summary.find("# VaR 1-Day 99%,\xE2\x80\x94\n"), std::string::npos) << "no source: a dash, never 0";
  EXPECT_EQ(summary.find("TRADE"), std::string::npos);
  // Without positions the section still writes its title and column names, followed by a blank
  // line.
  EXPECT_EQ(generateAuditLedger(AuditFormat::csv, AuditScope::openPositionsBlotter, in, kAt).content,
            "# OPEN POSITIONS BLOTTER\nDealId,Symbol,Broker,Direction,Size,EntryPrice,MarkPrice,NotionalValue,UnrealizedPnL,"
            "PnLPercent,WeightPercent\n\n");
}

TEST(AuditLedger, JsonChecksumCoversTheCompactFormAndReadsBack) {
  const AuditLedgerInput in = ledger();
  const AuditBundle b = generateAuditLedger(AuditFormat::json, AuditScope::fullCompliancePack, in, kAt);
  Json parsed = Json::parse(b.content);
  // The digest is copied out before its block is erased. It was computed over the document without
  // that block, since a digest cannot cover itself.
  const std::string proof = parsed["integrityProof"]["sha256"];
  parsed.erase("integrityProof");
  // The file may be laid out for reading, but the checksum is taken over the form without extra
  // spaces. Key order counts as well, so parsing and dumping must give the keys in the order the
  // writer hashed.
  EXPECT_EQ(proof, sha256Hex(parsed.dump()));
  // The same value recomputed with Python's json.dumps(separators=(",", ":"), ensure_ascii=False).
  EXPECT_EQ(proof, "2c8c3fcdee100d058e613459356a65df7cc6f18d24b5aa7c882977831d9dfd52");
  EXPECT_FALSE(Json::parse(b.content)["integrityProof"]["signatureVerified"].get<bool>());
  // A figure without a source is null here, the counterpart of the dash in the CSV summary.
  EXPECT_TRUE(parsed["kpiMetrics"]["oneDayValueAtRisk"].is_null());
  // A section that is in scope but has no rows is an empty array. In the summary scope further
  // down the key is absent altogether, so a reader can tell "none" from "not exported".
  EXPECT_EQ(parsed["openPositions"], Json::array());
  const Json& list = parsed["tradeExecutionBlotter"];
  ASSERT_EQ(list.size(), in.trades.size());
  for (std::size_t i = 0; i < in.trades.size(); ++i) {
    const DeskTrade& t = in.trades[i];
    const Json& r = list[i];
    EXPECT_EQ(r["dealId"], t.dealId);
    EXPECT_EQ(r["symbol"], t.symbol) << "UTF-8 kept as is";
    EXPECT_EQ(r["brokerText"], t.brokerText);
    EXPECT_EQ(r["realizedPnL"].get<double>(), t.realizedPnL);
    EXPECT_EQ(r["realizedPnLPercent"].get<double>(), t.realizedPnLPercent);
    EXPECT_EQ(DateTime::parse(r["executedAt"].get<std::string>()), t.executedAt);
    EXPECT_EQ(r["closedAt"].is_null(), !t.closedAt.has_value());
    EXPECT_EQ(r["closeReason"].is_null(), !t.closeReason.has_value());
  }
  const Json summary = Json::parse(generateAuditLedger(AuditFormat::json, AuditScope::navAndRiskSummary, in, kAt).content);
  EXPECT_FALSE(summary.contains("tradeExecutionBlotter"));
  EXPECT_FALSE(summary.contains("openPositions"));
}

TEST(AuditLedger, TranscriptColumnsReadBack) {
  const AuditLedgerInput in = ledger();
  const std::string text = generateAuditLedger(AuditFormat::formattedTranscript, AuditScope::tradeExecutionHistory, in, kAt).content;
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> rows;
  bool inTrades = false;
  while (std::getline(lines, line)) {
    // Matches only at the start of the line. The two reads after it skip the lines between the
    // heading and the first deal.
    if (line.rfind("[TRADE EXECUTION HISTORY] (Count: 2)", 0) == 0) {
      inTrades = true;
      std::getline(lines, line);
      std::getline(lines, line);
      continue;
    }
    // A blank line closes the section, so text after it is not taken for deals.
    if (inTrades && line.empty()) break;
    if (inTrades) rows.push_back(line);
  }
  ASSERT_EQ(rows.size(), 2u);
  // Cuts the padding on the right. For a cell of spaces only, the search returns npos, and npos +
  // 1 wraps to 0, which gives an empty string.
  const auto cell = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
  // Symbols are cut to 15 characters (not bytes): the Cyrillic one keeps its four letters whole.
  EXPECT_EQ(cell(rows[0].substr(0, 15)), "=1+1");
  // Fifteen characters are 19 bytes here: four letters of two bytes and eleven of one.
  EXPECT_EQ(rows[1].substr(0, 19), "\xD0\xA1\xD0\x91\xD0\x95\xD0\xA0-LONG-SYMBO");
  const std::size_t off = 4;  // the four two-byte letters
  // Each column starts one space after the previous one ends: 16 + 7 + 1 = 24, 24 + 10 + 1 = 35,
  // and so on to 75. These are positions in characters, so byte offsets in this row are shifted by
  // the four extra bytes.
  EXPECT_EQ(cell(rows[1].substr(16 + off, 7)), "SELL");
  EXPECT_EQ(cell(rows[1].substr(24 + off, 10)), "0.50");
  EXPECT_EQ(cell(rows[1].substr(35 + off, 12)), "250.00");
  EXPECT_EQ(cell(rows[1].substr(48 + off, 12)), "275.00");
  EXPECT_EQ(cell(rows[1].substr(61 + off, 13)), "-12.50");
  EXPECT_EQ(rows[1].substr(75 + off), "2026-12-28 23:05") << "no close time: the execution time";
  // Gains carry a plus sign. This row is plain ASCII and needs no shift.
  EXPECT_EQ(cell(rows[0].substr(61, 13)), "+13.00");
  // A closed deal shows its close time, cut to the minute: 10:45:12 becomes 10:45.
  EXPECT_EQ(rows[0].substr(75), "2026-12-29 10:45");
}

}  // namespace
}  // namespace zedevid

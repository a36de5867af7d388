#pragma once

// The strategy files: the backup of all strategies and the single-strategy file, each with a
// SHA-256 checksum over the canonical text of its strategies, their names, and the reading of a
// picked file into an import preview. The canonical text is the compact form of the system's JSON
// writer (members in order, the system's number texts, only quotation mark, backslash and control
// characters escaped), so a file read back and written again gives the text that was hashed.
// The same writer with indentation writes the file. Pure; the reading never throws.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

enum class StrategyIntegrityStatus { verified, tampered, legacyUnsigned };
enum class StrategyImportConflictMode { createAsNew, overwrite };

// "StrategyIntegrityStatus.verified", "StrategyImportConflictMode.overwrite".
std::string toString(StrategyIntegrityStatus status);
std::string toString(StrategyImportConflictMode mode);

struct PickedStrategyFile {
  std::string name;
  std::string bytes;
};

struct StrategyImportPreview {
  std::vector<StrategyByMarket> strategies;
  std::vector<std::string> errors;
  bool isValid = false;
  std::string fileName;
  StrategyIntegrityStatus integrityStatus = StrategyIntegrityStatus::legacyUnsigned;
  std::optional<std::string> clientVersion;
  // For a tampered file: the checksum the file states and the one its content gives.
  std::optional<std::string> statedChecksum;
  std::optional<std::string> actualChecksum;
};

struct StrategyImportResult {
  int importedCount = 0;
  int failedCount = 0;
  std::vector<std::string> messages;
};

namespace strategy_files {

inline constexpr std::string_view kClientVersion = "1.0.0";
inline constexpr std::string_view kSiteAddress = "https://zedevid.app";
inline constexpr std::size_t kNameLength = 80;
inline constexpr std::size_t kReasonLength = 120;

// Lower-case hexadecimal SHA-256 of the text's bytes.
std::string calculateSha256(std::string_view text);
// The compact text the checksum covers.
std::string canonicalText(const Json& value);

// The canonical text of the strategies' `toFullMap` forms (a list of them, or the one map), byte for
// byte, written straight from the models.
std::string strategiesCanonicalText(const std::vector<StrategyByMarket>& strategies);
std::string strategyCanonicalText(const StrategyByMarket& strategy);

// The two file objects, members in their stored order; `fullMaps` are `toFullMap` forms.
Json buildBackupPayload(std::vector<Json> fullMaps, DateTime now);
Json buildSinglePayload(const Json& fullMap, DateTime now);
// The file's bytes: the object with two-space indentation.
std::string fileText(const Json& payload);
// The bytes `fileText` gives for the file of the strategies' full maps, without building them.
std::string backupFileText(const std::vector<StrategyByMarket>& strategies, DateTime now);
std::string singleFileText(const StrategyByMarket& strategy, DateTime now);

// "zedevid_backup_yyyyMMdd_HHmmss.json" and "strategy_<safe name>_yyyyMMdd_HHmm.json", in the
// local time of `now`.
std::string backupFileName(DateTime now);
std::string singleFileName(std::string_view strategyName, DateTime now);
// Every UTF-16 code unit outside A-Z, a-z, 0-9, "_" and "-" becomes "_", then lower case; "unnamed"
// for an empty result.
std::string safeName(std::string_view name);

// Drops markup tags ("<" followed by a letter, "/" or "!", up to the next ">"; a lone "<" or a
// comparison such as "RSI < 30 and > 70" stays), the control characters other than tab, line feed
// and carriage return, and surrounding white space; then keeps at most `maxLength` UTF-16 code
// units and trims again.
std::string sanitizeText(std::string_view text, std::size_t maxLength);

// Never throws: every problem is an entry of `errors`.
StrategyImportPreview parseAndValidateJson(std::string_view bytes, const std::string& fileName);

// The strategy an import writes as a new one: fresh ids for it, its reasons and composites,
// cleaned texts, " (Imported)" when the name is taken (`takenNames` as `nameKey` gives them), the clamped
// contract size and loss count, stopped, unpublished figures at zero.
StrategyByMarket importAsNew(const StrategyByMarket& source, const std::string& userId,
                             const std::set<std::string>& takenNames, const std::function<std::string()>& newId);
// The strategy an import writes over the user's own one of the same id: ids and reason texts as
// in the file, the cleaned name, the clamped values, stopped, figures at zero.
StrategyByMarket importOverwrite(const StrategyByMarket& source, const std::string& userId);
// The name an import saves under, before any suffix: cleaned, or "Imported Strategy".
std::string importedName(const StrategyByMarket& source);
// The taken-name key: Unicode case folding, so "Альфа" takes "АЛЬФА" and "Élan" takes "éLAN".
std::string nameKey(std::string_view name);

}  // namespace strategy_files
}  // namespace zedevid

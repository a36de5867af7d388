#pragma once

// The Pine Script import dialog's analysis of the pasted script: the cleaning for the AI (what it
// saved, which indicators it found) and whether the local converter translates the script without
// the AI. Worked out again on every change of the text. Pure.

#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_script_transpiler.h"

namespace zedevid {

class PineScriptImportController {
 public:
  // Trims the code; a blank code clears both results.
  void updateCode(const std::string& code);
  void toggleOptimizeCode(bool value) { optimizeCode_ = value; }

  bool optimizeCode() const { return optimizeCode_; }
  const std::optional<PineScriptOptimizationResult>& cachedOptimization() const { return optimization_; }
  const std::optional<PineScriptTranspileResult>& cachedTranspile() const { return transpile_; }
  const std::string& code() const { return code_; }
  // The local converter translates the script.
  bool isFastPath() const { return transpile_ && transpile_->isSuccess() && transpile_->strategy().has_value(); }

  // The prompt for the chat: the cleaned script's prompt while cleaning is on, else the plain
  // conversion prompt with the code as pasted (trimmed).
  std::string prompt(Language language) const;
  static std::string plainPrompt(const std::string& code, Language language);

 private:
  bool optimizeCode_ = true;
  std::string code_;
  std::optional<PineScriptOptimizationResult> optimization_;
  std::optional<PineScriptTranspileResult> transpile_;
};

}  // namespace zedevid

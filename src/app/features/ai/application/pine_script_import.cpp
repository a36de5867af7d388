/*
 * Prepares a pasted Pine Script for the import dialog. updateCode() trims the text and runs both
 * the cleaning and the local conversion on it; prompt() later picks between the cleaned script's
 * prompt and the plain one without analysing again.
 */
#include "app/features/ai/application/pine_script_import.h"

#include "domain/core/text.h"

namespace zedevid {

namespace {

// English, French and Russian in that order. Each text ends with an opened code fence, which
// plainPrompt() closes after the script.
constexpr Tr kPlainPrompt{
    "Convert the following TradingView PineScript code into a complete, valid Zedevid JSON configuration:\n\n"
    "1. Identify all indicators and parameter values (lengths, periods, sources) and map them to Zedevid "
    "indicatorSettings.\n"
    "2. Identify all long/buy entry conditions and map them to strategy_reasons with category 'buy'.\n"
    "3. Identify all short/sell entry conditions and map them to strategy_reasons with category 'sell'.\n"
    "4. Identify exit conditions, stop loss, and take profit rules and map them to deal_tickets or close "
    "strategy_reasons.\n\nPineScript Code:\n```pinescript\n",
    "Convertissez le code PineScript TradingView suivant en une configuration JSON Zedevid complète et valide :\n\n"
    "1. Identifiez tous les indicateurs et les valeurs des paramètres (longueurs, périodes, sources) et associez-les "
    "aux indicatorSettings de Zedevid.\n"
    "2. Identifiez toutes les conditions d'entrée long/achat et associez-les aux strategy_reasons de catégorie "
    "'buy'.\n"
    "3. Identifiez toutes les conditions d'entrée short/vente et associez-les aux strategy_reasons de catégorie "
    "'sell'.\n"
    "4. Identifiez les conditions de sortie, stop loss et take profit et associez-les aux deal_tickets ou aux "
    "conditions de clôture (close strategy_reasons).\n\nCode PineScript :\n```pinescript\n",
    "Преобразуйте следующий код TradingView PineScript в полную и корректную конфигурацию JSON Zedevid:\n\n"
    "1. Определите все индикаторы и значения параметров (периоды, сглаживание, источники) и сопоставьте их с "
    "indicatorSettings в Zedevid.\n"
    "2. Определите все условия входа в покупку (long/buy) и добавьте их в strategy_reasons с категорией 'buy'.\n"
    "3. Определите все условия входа в продажу (short/sell) и добавьте их в strategy_reasons с категорией 'sell'.\n"
    "4. Определите условия выхода, стоп-лосс и тейк-профит и настройте их в deal_tickets или условиях закрытия "
    "(close strategy_reasons).\n\nКод PineScript:\n```pinescript\n"};

}  // namespace

void PineScriptImportController::updateCode(const std::string& code) {
  code_ = std::string(trim(code));
  if (code_.empty()) {
    // Both results go together, so isFastPath() cannot answer for a script that is no longer
    // there.
    optimization_.reset();
    transpile_.reset();
    return;
  }
  // Both analyses run whatever the cleaning switch says; toggling it therefore needs no new call
  // here.
  optimization_ = PineScriptOptimizer::optimize(code_);
  transpile_ = PineScriptTranspiler::tryTranspile(code_);
}

std::string PineScriptImportController::plainPrompt(const std::string& code, Language language) {
  // The trimmed code has no line break at its end, so this one puts the closing fence on a line of
  // its own.
  return kPlainPrompt.str(language) + code + "\n```";
}

std::string PineScriptImportController::prompt(Language language) const {
  // With a blank code there is no optimization result, and even with cleaning on the plain prompt
  // is built, around an empty script.
  if (optimizeCode_ && optimization_) return optimization_->buildPrompt(languageCode(language));
  return plainPrompt(code_, language);
}

}  // namespace zedevid

/*
 * Supplies the catalogues of ready-made composites and reasons, and turns a chosen one into
 * conditions tied to the strategy's own indicators. Each catalogue entry holds translated texts
 * and a builder that runs only when called. The builder gives a binder the strategy's indicators,
 * and the binder finds or creates what the conditions need and records what it created. The result
 * holds the composites and the added indicators together, because the composites refer to those
 * indicators by id. Composite names are stored in English and translated for display by a separate
 * lookup.
 */
#include "app/features/strategy_editor/domain/strategy_templates.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "domain/conditions/value_source.h"
#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"
#include "domain/indicators/indicator_factory.h"

namespace zedevid {

namespace {

// English serves as the fallback for any language other than French and Russian.
std::string templateText(Language l, const char* en, const char* fr, const char* ru) {
  return l == Language::fr ? fr : l == Language::ru ? ru : en;
}

// Tells bind which indicator and which curve to take. slow asks for the second indicator of the
// kind and upper for a curve named so; value and fast both get the first indicator and its first
// curve.
enum class CurveRole { value, fast, slow, upper };

// Binds indicator sources of one build to the strategy's indicators, adding those it lacks.
class TemplateBinder {
 public:
  // Works on a copy, so the caller's list is untouched and the new indicators reach it only
  // through takeAdded.
  explicit TemplateBinder(const std::vector<IndicatorSettings>& strategy) : all_(strategy) {}

  struct Bound {
    std::string json;
    std::string label;  // "EMA(200)"
  };

  // Prefers an indicator the strategy already has and adds one only when there are too few of the
  // kind. periodWhenAdded applies only to an added one: asking for an EMA with 200 in a strategy
  // that has an EMA 50 uses the EMA 50, and the label says "EMA(50)".
  Bound bind(IndicatorName kind, CurveRole role, std::int64_t periodWhenAdded) {
    // Position in the strategy's list decides, not length: index 0 is the first indicator of the
    // kind, index 1 the second.
    const std::size_t wanted = role == CurveRole::slow ? 1 : 0;
    std::vector<const IndicatorSettings*> ofKind;
    for (const auto& s : all_) {
      if (s.indicatorName == kind) ofKind.push_back(&s);
    }
    while (ofKind.size() <= wanted) {
      std::int64_t id = 1;
      // One above the highest id in use, or 1 for an empty strategy; ids 3 and 7 give 8. all_
      // includes the indicators added earlier in this build, so two additions can't share an id.
      for (const auto& s : all_) id = std::max(id, s.id + 1);
      auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind);
      for (auto& input : inputs) {
        // Only the first integer input takes the period; the rest keep the kind's defaults. A kind
        // without an integer input is added with its defaults unchanged.
        if (input.type() == InputType::integer) {
          input = input.copyWith(InputValue(periodWhenAdded));
          break;
        }
      }
      added_.push_back(IndicatorSettings::createDefault(id, kind, std::move(inputs)));
      // The new indicator goes into both lists: added_ is what the caller receives, while all_
      // lets later binds in the same build find and reuse it.
      all_.push_back(added_.back());
      // push_back may move the elements of all_ and leave the collected pointers dangling, so they
      // are gathered again from the start.
      ofKind.clear();
      for (const auto& s : all_) {
        if (s.indicatorName == kind) ofKind.push_back(&s);
      }
      periodWhenAdded = periodWhenAdded * 2 + 1;  // a second one (the slow line) runs longer
    }
    // The reference into all_ holds for the rest of the call because nothing is added after the
    // loop.
    const IndicatorSettings& chosen = *ofKind[wanted];
    std::vector<std::string> curves;
    // A live indicator is created just to ask for its curve names. If that gives none, the curve
    // name falls back to "value", as in readyCurveOf.
    if (auto live = createIndicator(chosen)) curves = live->availableCurveNames();
    std::string curve = curves.empty() ? "value" : curves.front();
    if (role == CurveRole::upper) {
      for (const auto& c : curves) {
        // The first curve with "upper" in its name wins, whatever its case; without one, the
        // indicator's first curve stays chosen.
        if (containsIgnoreCaseAscii(c, "upper")) {
          curve = c;
          break;
        }
      }
    }
    std::string label(abbreviation(kind));
    // Reads the chosen indicator's own first integer input, so the label shows the length in
    // force, not the one asked for. No integer input leaves the bare abbreviation.
    for (const auto& input : chosen.inputIndicators) {
      if (input.type() == InputType::integer) {
        label += "(" + std::to_string(input.intValue()) + ")";
        break;
      }
    }
    // The curve name is added because the kind and length alone wouldn't tell which band the row
    // reads.
    if (role == CurveRole::upper) label += " " + curve;
    return {encodeJson(IndicatorValueSource(kind, chosen.id, curve, 0).toJson()), label};
  }

  // Moves the list out, so it is meant to be called once, after the last bind. A bind made later
  // would add an indicator the caller never receives.
  std::vector<IndicatorSettings> takeAdded() { return std::move(added_); }

 private:
  std::vector<IndicatorSettings> all_;
  std::vector<IndicatorSettings> added_;
};

std::string templateCandleClose() { return encodeJson(CandleValueSource("close", 0).toJson()); }
std::string fixedNumber(double value) { return encodeJson(StaticValueSource(value).toJson()); }

// Builds the same kind of row as the ready conditions, but from sources already encoded as JSON.
// Unlike compareRow, it sets only the name and these four parameters instead of starting from the
// catalogue's row.
AtomicConditionsString templateCompare(std::string source1, const char* op, std::string source2, std::string label) {
  AtomicConditionsString::Fields f;
  f.name = "CompareValuesCondition";
  f.params = ConditionParams{{"source1", std::move(source1)},
                             {"operator", op},
                             {"source2", std::move(source2)},
                             {"autoLabel", std::move(label)}};
  return AtomicConditionsString(std::move(f));
}

// For conditions known by name alone or with plain parameters, which need no indicator and so no
// binder.
AtomicConditionsString templatePlain(const char* name, ConditionParams params = {}) {
  AtomicConditionsString::Fields f;
  f.name = name;
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

CompositeConditionString templateComposite(const char* name, std::vector<AtomicConditionsString> children) {
  CompositeConditionString::Fields f;
  // A fresh id on every build keeps two applications of the same template from producing
  // composites with equal ids.
  f.id = uuidV4();
  f.name = name;
  std::string expression;
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Each child's key is its index as text, and the expression below refers to children by that
    // key, so the two must be changed together.
    f.children.push_back({std::to_string(i), std::move(children[i])});
    // Joins the keys so that all children must hold: one child gives "0", two give "0 AND 1", and
    // no children give an empty expression.
    expression += (i ? " AND " : "") + std::to_string(i);
  }
  f.expressionString = expression;
  return CompositeConditionString(std::move(f));
}

constexpr const char* kCross = "\u2197";
constexpr const char* kCrossDown = "\u2198";

// The shared pieces of the catalogues.
AtomicConditionsString templateMacroTrend(TemplateBinder& b, std::int64_t period) {
  // The period counts only if the strategy has no EMA yet. In an empty strategy, 200 gives the
  // label "Close > EMA(200)".
  const auto ema = b.bind(IndicatorName::exponentialMovingAverage, CurveRole::value, period);
  return templateCompare(templateCandleClose(), "greaterThan", ema.json, "Close > " + ema.label);
}
// op goes into the row and symbol only into its label, so callers must pass a matching pair, such
// as "lessThan" with "<".
AtomicConditionsString templateRsi(TemplateBinder& b, const char* op, const char* symbol, double level) {
  const auto rsi = b.bind(IndicatorName::relativeStrengthIndex, CurveRole::value, 14);
  // The label drops any fraction of the level: 30.0 reads "30", and a level of 30.5 would also
  // read "30" while the row compares with 30.5. The levels used below are all whole.
  return templateCompare(rsi.json, op, fixedNumber(level), rsi.label + " " + symbol + " " + std::to_string(static_cast<int>(level)));
}
CompositeConditionString templateNoActiveTrade(const char* name) { return templateComposite(name, {templatePlain("CurrentDealDirectionIsNone")}); }

// Wraps a template so that each run gets its own binder, and one run's additions never leak into
// the next. The wrapper owns make, so the builder stays usable after the catalogue call that
// created it has returned.
TemplateBuilder templateBuilder(std::function<std::vector<CompositeConditionString>(TemplateBinder&)> make) {
  return [make = std::move(make)](const std::vector<IndicatorSettings>& indicators) {
    TemplateBinder binder(indicators);
    TemplateBuild out;
    // The composites must be made first, since it is their binds that fill the list taken on the
    // next line.
    out.composites = make(binder);
    out.addedIndicators = binder.takeAdded();
    return out;
  };
}

}  // namespace

// The table must hold the exact English names passed to templateComposite in the catalogues below.
// A name added or reworded there without a matching change here gives none, so the caller gets no
// translation for it.
std::optional<std::string> templateCompositeNameIn(std::string_view stored, Language language) {
  // The names the templates below give their composites.
  static constexpr Tr kNames[] = {
      {"Moving Average Crossover", "Croisement de moyennes mobiles", "Пересечение скользящих средних"},
      {"RSI Oversold Level", "Niveau de survente RSI", "Уровень перепроданности RSI"},
      {"200 EMA Macro Trend", "Tendance de fond EMA 200", "Макротренд EMA 200"},
      {"Trend & Momentum Filter", "Filtre tendance et momentum", "Фильтр тренда и импульса"},
      {"Price Above Macro Trend", "Prix au-dessus de la tendance de fond", "Цена выше макротренда"},
      {"Bullish Momentum Cross", "Croisement haussier du momentum", "Бычье пересечение импульса"},
      {"RSI Oversold Recovery", "Sortie de survente RSI", "Выход RSI из перепроданности"},
      {"Bollinger Upper Breakout", "Cassure de la bande de Bollinger haute", "Пробой верхней полосы Боллинджера"},
      {"Candle Fully Closed", "Bougie entièrement clôturée", "Свеча полностью закрыта"},
      {"Active Liquidity Session", "Session de liquidité active", "Активная сессия ликвидности"},
      {"Short Term Trend Alignment", "Alignement sur la tendance courte", "Совпадение с краткосрочным трендом"},
      {"Momentum Exhaustion Exit", "Sortie sur épuisement du momentum", "Выход при истощении импульса"},
      {"Trailing Breakdown", "Cassure sous la moyenne suiveuse", "Пробой скользящей вниз"},
      {"No Active Position", "Aucune position ouverte", "Нет открытой позиции"},
      {"No Active Trade Guard", "Garde : aucun trade actif", "Защита: нет активной сделки"},
  };
  for (const Tr& name : kNames) {
    // An exact, case-sensitive match against the English text, so a composite the trader has
    // renamed gives none. In English the result equals the stored name.
    if (stored == name.en) return std::string(name.in(language));
  }
  return std::nullopt;
}

// Titles and descriptions follow the language given here, while the composite names inside the
// builders stay English whatever it is, which is what templateCompositeNameIn relies on. Each
// entry yields a single composite. Nothing is bound here; that waits until an entry's builder is
// called with a strategy's indicators.
std::vector<CompositeConditionTemplateItem> StrategyTemplatesLibrary::getCompositeTemplates(Language l) {
  std::vector<CompositeConditionTemplateItem> items;
  items.push_back({templateText(l, "Fast/Slow MA Crossover", "Croisement MA rapide/lente", "Пересечение быстрой/медленной MA"),
                   templateText(l, "Triggers when faster moving line crosses above slower moving line.",
                        "Se déclenche quand la moyenne rapide croise au-dessus de la moyenne lente.",
                        "Срабатывает, когда быстрая скользящая пересекает медленную снизу вверх."),
                   "crossover", templateBuilder([](TemplateBinder& b) {
                     // Roles pick by list position: in a strategy listing EMA 10 and then EMA 30,
                     // fast is EMA 10, slow is EMA 30, nothing is added, and the label reads
                     // "EMA(10) ↗ EMA(30)".
                     const auto fast = b.bind(IndicatorName::exponentialMovingAverage, CurveRole::fast, 9);
                     const auto slow = b.bind(IndicatorName::exponentialMovingAverage, CurveRole::slow, 9);
                     return std::vector{templateComposite(
                         "Moving Average Crossover",
                         {templateCompare(fast.json, "crossover", slow.json, fast.label + " " + kCross + " " + slow.label)})};
                   })});
  items.push_back({templateText(l, "RSI Oversold/Overbought", "RSI Survente/Surachat", "RSI перепроданность/перекупленность"),
                   templateText(l, "Triggers when RSI dips below 30 or climbs above 70.",
                        "Se déclenche quand le RSI passe sous 30 ou au-dessus de 70.",
                        "Срабатывает, когда RSI опускается ниже 30 или поднимается выше 70."),
                   "oscillator", templateBuilder([](TemplateBinder& b) {
                     return std::vector{templateComposite("RSI Oversold Level", {templateRsi(b, "lessThan", "<", 30.0)})};
                   })});
  items.push_back({templateText(l, "200 EMA Trend Guard", "Filtre de tendance EMA 200", "Фильтр тренда 200 EMA"),
                   templateText(l, "Ensures trades only trigger in the direction of the macro trend.",
                        "Ne déclenche des trades que dans le sens de la tendance de fond.",
                        "Сделки открываются только по направлению глобального тренда."),
                   "trend", templateBuilder([](TemplateBinder& b) {
                     return std::vector{templateComposite("200 EMA Macro Trend", {templateMacroTrend(b, 200)})};
                   })});
  // The builder ignores its binder, so applying this entry never adds an indicator.
  items.push_back({templateText(l, "Flat Position Safety Guard", "Sécurité de position neutre (Flat)", "Защита от повторного входа"),
                   templateText(l, "Guarantees no trade is already open before executing new entry.",
                        "Garantit qu'aucun trade n'est ouvert avant une nouvelle entrée.",
                        "Гарантирует, что перед новым входом нет открытой сделки."),
                   "shield", templateBuilder([](TemplateBinder&) { return std::vector{templateNoActiveTrade("No Active Position")}; })});
  items.push_back({templateText(l, "Trend & Momentum Dual Guard", "Double sécurité Tendance & Momentum", "Двойной фильтр тренда и импульса"),
                   templateText(l, "Combines macro trend filter with micro momentum confirmation.",
                        "Combine le filtre de tendance de fond et la confirmation du momentum.",
                        "Сочетает фильтр глобального тренда с подтверждением импульса."),
                   "layers", templateBuilder([](TemplateBinder& b) {
                     // Binds happen in this order, which sets the ids of whatever is added: in an
                     // empty strategy the EMA gets id 1 and the RSI id 2.
                     auto trend = templateMacroTrend(b, 200);
                     auto momentum = templateRsi(b, "greaterThan", ">", 50.0);
                     // Both rows go into one composite, numbered 0 and 1 and joined as "0 AND 1",
                     // so the trend and the momentum must hold together.
                     return std::vector{templateComposite("Trend & Momentum Filter", {std::move(trend), std::move(momentum)})};
                   })});
  return items;
}

// Unlike the composite templates, these builders give two or three composites each, so every part
// of the reason has its own name and can be edited on its own. All binds of one entry share one
// binder, so an indicator added for one composite is reused by the next.
std::vector<ReasonTemplateItem> StrategyTemplatesLibrary::getReasonTemplates(Language l) {
  std::vector<ReasonTemplateItem> items;
  items.push_back({templateText(l, "Trend Continuation", "Poursuite de tendance", "Продолжение тренда"),
                   templateText(l, "Price above 200 EMA with bullish crossover and no open position.",
                        "Prix au-dessus de l'EMA 200 avec croisement haussier et aucune position ouverte.",
                        "Цена выше EMA 200, бычье пересечение и нет открытой позиции."),
                   "trend", templateBuilder([](TemplateBinder& b) {
                     auto macro = templateMacroTrend(b, 200);
                     const auto fast = b.bind(IndicatorName::exponentialMovingAverage, CurveRole::fast, 9);
                     std::vector<CompositeConditionString> out;
                     out.push_back(templateComposite("Price Above Macro Trend", {std::move(macro)}));
                     out.push_back(templateComposite("Bullish Momentum Cross",
                                               {templateCompare(templateCandleClose(), "crossover", fast.json,
                                                           std::string("Close ") + kCross + " " + fast.label)}));
                     out.push_back(templateNoActiveTrade("No Active Trade Guard"));
                     return out;
                   })});
  items.push_back({templateText(l, "RSI Reversal", "Retournement RSI", "Разворот по RSI"),
                   templateText(l, "RSI recovery from oversold / overbought levels.",
                        "Reprise du RSI depuis les zones de survente / surachat.",
                        "Восстановление RSI из зон перепроданности / перекупленности."),
                   "oscillator", templateBuilder([](TemplateBinder& b) {
                     std::vector<CompositeConditionString> out;
                     // Uses a crossing rather than a comparison, so the row concerns the move up
                     // through 30 and not the time spent below it. The arrow in the label matches
                     // that operator.
                     out.push_back(templateComposite("RSI Oversold Recovery", {templateRsi(b, "crossover", kCross, 30.0)}));
                     out.push_back(templateNoActiveTrade("No Active Trade Guard"));
                     return out;
                   })});
  items.push_back({templateText(l, "Bollinger Bands Breakout", "Cassure des bandes de Bollinger", "Пробой полос Боллинджера"),
                   templateText(l, "Volatility breakout beyond Bollinger Bands on closed candle.",
                        "Cassure de volatilité au-delà des bandes de Bollinger sur bougie clôturée.",
                        "Пробой волатильности за полосы Боллинджера на закрытой свече."),
                   "breakout", templateBuilder([](TemplateBinder& b) {
                     // The period of 20 applies only if the strategy has no Bollinger Bands yet;
                     // the upper role then picks the band curve and puts its name in the label.
                     const auto band = b.bind(IndicatorName::bollingerBands, CurveRole::upper, 20);
                     std::vector<CompositeConditionString> out;
                     out.push_back(templateComposite("Bollinger Upper Breakout",
                                               {templateCompare(templateCandleClose(), "crossover", band.json,
                                                           std::string("Close ") + kCross + " " + band.label)}));
                     // Kept as its own composite beside the breakout, with a condition that takes
                     // no parameters.
                     out.push_back(templateComposite("Candle Fully Closed", {templatePlain("CandleFullTimePassed")}));
                     return out;
                   })});
  items.push_back({templateText(l, "Session Scalper", "Scalper de session", "Скальпинг торговой сессии"),
                   templateText(l, "High liquidity window with moving average confirmation.",
                        "Fenêtre de forte liquidité avec confirmation par moyenne mobile.",
                        "Окно высокой ликвидности с подтверждением скользящей средней."),
                   "clock", templateBuilder([](TemplateBinder& b) {
                     std::vector<CompositeConditionString> out;
                     // The window runs from 8:00 to 16:30 on the days numbered 1 to 5. Hours,
                     // minutes and the comma-separated day list are all passed as text.
                     out.push_back(templateComposite("Active Liquidity Session",
                                               {templatePlain("IsInSelectedTime", {{"startHour", "8"},
                                                                              {"startMinute", "0"},
                                                                              {"endHour", "16"},
                                                                              {"endMinute", "30"},
                                                                              {"weekdays", "1,2,3,4,5"}})}));
                     // Reuses the macro trend row with a period of 50; a strategy that already has
                     // an EMA keeps that one, and the label shows its length.
                     out.push_back(templateComposite("Short Term Trend Alignment", {templateMacroTrend(b, 50)}));
                     out.push_back(templateNoActiveTrade("No Active Trade Guard"));
                     return out;
                   })});
  items.push_back({templateText(l, "Momentum & Trailing Exit", "Sortie Momentum & Suiveuse", "Выход по импульсу и трейлингу"),
                   templateText(l, "Exits on momentum divergence or moving average breakdown.",
                        "Sortie sur essoufflement du momentum ou cassure de la moyenne mobile.",
                        "Выход при ослаблении импульса или пробое скользящей средней."),
                   "exit", templateBuilder([](TemplateBinder& b) {
                     // The RSI row is bound before the EMA, so in an empty strategy the RSI is
                     // added first, as id 1, and the EMA as id 2.
                     auto exhaustion = templateRsi(b, "greaterThan", ">", 75.0);
                     const auto ema = b.bind(IndicatorName::exponentialMovingAverage, CurveRole::value, 20);
                     std::vector<CompositeConditionString> out;
                     out.push_back(templateComposite("Momentum Exhaustion Exit", {std::move(exhaustion)}));
                     // The mirror of the entry rows: the close crosses below the average, and the
                     // label uses the downward arrow, as in "Close ↘ EMA(20)".
                     out.push_back(templateComposite("Trailing Breakdown",
                                               {templateCompare(templateCandleClose(), "crossunder", ema.json,
                                                           std::string("Close ") + kCrossDown + " " + ema.label)}));
                     return out;
                   })});
  return items;
}

namespace template_texts {
// Texts are picked anew on each call and nothing is cached, so a language change shows the next
// time a dialog asks for them.
std::string compositeDialogTitle(Language l) {
  return templateText(l, "Composite Condition Presets", "Préréglages de conditions composites", "Пресеты составных условий");
}
std::string compositeDialogSubtitle(Language l) {
  return templateText(l, "Pick a common indicator or condition block to insert into logic.",
              "Choisissez un bloc d'indicateur ou de condition courant à insérer dans la logique.",
              "Выберите типовой блок индикатора или условия для вставки в логику.");
}
std::string reasonDialogTitle(Language l) { return templateText(l, "Pre-filled Templates", "Modèles pré-remplis", "Готовые шаблоны"); }
std::string reasonDialogSubtitle(Language l) {
  return templateText(l, "Select a battle-tested strategy model to instantly pre-fill rules.",
              "Sélectionnez un modèle de stratégie éprouvé pour pré-remplir les règles.",
              "Выберите проверенную модель стратегии, чтобы сразу заполнить правила.");
}
std::string applyTemplate(Language l) { return templateText(l, "Apply Template", "Appliquer le modèle", "Применить шаблон"); }
std::string cancel(Language l) { return templateText(l, "Cancel", "Annuler", "Отмена"); }
std::string templateApplied(Language l) {
  return templateText(l, "Template applied successfully", "Modèle appliqué avec succès", "Шаблон успешно применен");
}
}  // namespace template_texts

}  // namespace zedevid

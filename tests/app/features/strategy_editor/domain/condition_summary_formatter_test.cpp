// The one-line summaries of reasons, composites and atomic conditions in the three languages, over
// a sample of catalogue names and the stored layouts of compare-values sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/features/strategy_editor/domain/condition_summary_formatter.h"

namespace zedevid {
namespace condition_summary_formatter_test {

// Turns conditions and composites into their summary line and compares it word for word in
// English, French and Russian. Two helpers build the input: atomic conditions from a name and
// params, then composites from an expression and children keyed by the tokens it uses. The tests
// climb the same levels as the formatter, from one condition to a composite to a whole reason, and
// the upper levels reuse the lower texts. The last test passes in a title lookup and records its
// calls to check when the formatter asks for a title.
AtomicConditionsString cond(std::string name, std::optional<ConditionParams> params = ConditionParams{}) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(f);
}

// The expression refers to children by key, so a "0" in it stands for the child stored under "0".
// The name matters only where the expression is empty; other callers can leave the default.
CompositeConditionString composite(std::string expression, ConditionChildren children, std::string name = "Trend") {
  CompositeConditionString::Fields f;
  f.id = "c";
  f.name = std::move(name);
  f.expressionString = std::move(expression);
  f.children = std::move(children);
  return CompositeConditionString(f);
}

// One input with its expected line in each language, so a wording change in one language touches
// one column.
struct AtomicCase {
  const char* name;
  ConditionParams params;
  const char* en;
  const char* fr;
  const char* ru;
};

TEST(ConditionSummaryFormatter, AtomicSummariesInThreeLanguages) {
  // Several rows guard a fallback. Start and end times stored as text are shown as they are, while
  // separate hour and minute numbers are padded: 8 and 0 give 08:00. An empty elapsed value drops
  // the brackets, an unknown direction gives the general position label, and a reference whose
  // name is just the key "logicalStrategyName" reads as a plain composite. A random condition
  // without a ratio shows no percentage, but one with unreadable text shows 50%. 0.125 rounds up
  // to 13%, and 1.5 is shown unclamped as 150%, unlike resolveRatio, which stops at 1.0.
  const AtomicCase cases[] = {
      {"PinBarIsBullish", {}, "Pin Bar Is Bullish", "Pin bar haussière", "Бычий пин-бар"},
      {"LastPivotHighIsNewHigh", {}, "Last Pivot High Is New High", "Le dernier pivot haut est un nouveau sommet",
       "Последний пивот-максимум — новый максимум"},
      // A name no table knows reads as its words in every language.
      {"SomeFutureCondition", {}, "Some Future Condition", "Some Future Condition", "Some Future Condition"},
      {"IsInSelectedTime", {}, "Time Slot", "Créneau horaire", "Временной слот"},
      {"IsInSelectedTime", {{"startTime", "09:00"}, {"endTime", "17:00"}}, "09:00 - 17:00", "09:00 - 17:00",
       "09:00 - 17:00"},
      {"IsInSelectedTime",
       {{"startHour", "8"}, {"startMinute", "0"}, {"endHour", "16"}, {"endMinute", "30"}},
       "08:00 - 16:30", "08:00 - 16:30", "08:00 - 16:30"},
      {"CurrentDealDirectionIsNone", {}, "Position: Flat (No Open Trade)", "Position : Flat (aucune position ouverte)",
       "Позиция: Вне рынка (нет открытых сделок)"},
      {"DealDirectionIsNoDeal", {}, "Position: Flat (No Open Trade)", "Position : Flat (aucune position ouverte)",
       "Позиция: Вне рынка (нет открытых сделок)"},
      {"CurrentDealDirectionIsBuy", {}, "Position: Buy (Long)", "Position : Achat (Long)", "Позиция: Покупка (Long)"},
      {"CurrentDealDirectionIs", {{"direction", "DealDirection.SELL"}}, "Position: Sell (Short)",
       "Position : Vente (Short)", "Позиция: Продажа (Short)"},
      {"CurrentDealDirectionIs", {{"direction", "DealDirection.sell"}}, "Position: Sell (Short)",
       "Position : Vente (Short)", "Позиция: Продажа (Short)"},
      {"CurrentDealDirectionIs", {{"direction", "SIDEWAYS"}}, "Position State", "État de la position",
       "Состояние позиции"},
      {"CandleFullTimePassed", {}, "Candle Full Time Passed", "Temps complet de la bougie écoulé",
       "Полное время свечи истекло"},
      {"CandleXTimePassed", {{"value", "7m 30s"}}, "Time Passed (7m 30s)", "Temps écoulé (7m 30s)",
       "Прошедшее время (7m 30s)"},
      {"CandleXTimePassed", {{"value", ""}}, "Time Passed", "Temps écoulé", "Прошедшее время"},
      {"CompositeConditionIsMet", {{"logicalStrategyName", "Alpha Beta"}}, "Ref: Alpha Beta", "Réf : Alpha Beta",
       "Ссылка: Alpha Beta"},
      {"LogicalStrategyIsMet", {{"logicalStrategyName", "logicalStrategyName"}}, "Composite", "Composite",
       "Составное"},
      {"RandomCondition", {}, "Random", "Aléatoire", "Случайно"},
      {"RandomCondition", {{"ratio", "0.333"}}, "Random: 33%", "Aléatoire : 33%", "Случайно: 33%"},
      {"RandomCondition", {{"ratio", "0.125"}}, "Random: 13%", "Aléatoire : 13%", "Случайно: 13%"},
      {"RandomCondition", {{"ratio", "abc"}}, "Random: 50%", "Aléatoire : 50%", "Случайно: 50%"},
      {"RandomCondition", {{"ratio", "nan"}}, "Random: 50%", "Aléatoire : 50%", "Случайно: 50%"},
      {"RandomCondition", {{"ratio", "1.5"}}, "Random: 150%", "Aléatoire : 150%", "Случайно: 150%"},
  };
  for (const AtomicCase& c : cases) {
    // Several rows share a name, so the params go into the trace to tell which one failed.
    SCOPED_TRACE(std::string(c.name) + " " + c.params.toString());
    // The same condition object is formatted three times; only the language differs between the
    // calls.
    const AtomicConditionsString a = cond(c.name, c.params);
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(a, Language::en), c.en);
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(a, Language::fr), c.fr);
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(a, Language::ru), c.ru);
  }
}

TEST(ConditionSummaryFormatter, CompareValuesReadsEveryStoredLayout) {
  struct Case {
    ConditionParams params;
    const char* summary;
  };
  // Sources arrive as flat keys (source1Property, source2Value) or as JSON text. A label already
  // stored is trimmed and wins over both. Defaults are left out: offset 0 and the curve "value"
  // are not shown, and 70.0 is written 70. The type is matched without regard to case, so "Candle"
  // works, and a candle with no property reads as Close. Text that is not JSON, or JSON that is no
  // object, gives "Value 1" or "Value 2" by its side of the operator and does not fail.
  const Case cases[] = {
      {{{"autoLabel", "  Close > RSI "}}, "Close > RSI"},
      {{{"operator", "isNull"}}, "Value 1 == Value 2"},
      {{{"operator", "isNotNull"}}, "Value 1 == Value 2"},
      {{{"source1Property", "close"}, {"operator", "greaterThan"}, {"source2Value", "70"}}, "close > 70"},
      {{{"source1", R"({"type":"indicator","indicatorName":"relativeStrengthIndex","curveName":"RSI","timeframe":"HOUR","offset":1})"},
        {"operator", "crossover"},
        {"source2", R"({"type":"static","value":70.0})"}},
       "relativeStrengthIndex (RSI) [HOUR] [1] ↗ 70"},
      {{{"source1", R"({"type":"Candle","property":"high","offset":2})"},
        {"operator", "crossunder"},
        {"source2", R"({"type":"static","value":0.5})"}},
       "High [2] ↘ 0.5"},
      {{{"source1", R"({"type":"indicator","curveName":"value","offset":0})"},
        {"operator", "<="},
        {"source2", R"({"type":"trade","property":"takeProfit"})"}},
       "Indicator <= TP"},
      {{{"source1", R"({"type":"candle"})"}, {"operator", "lessThan"}, {"source2", R"({"type":"valuewhen"})"}},
       "Close < Value"},
      {{{"source1", "not json"}, {"operator", ">="}, {"source2", "[1,2]"}}, "Value 1 >= Value 2"},
      {{{"source1", R"({"type":"trade","property":"stopLoss"})"}, {"operator", "=="},
        {"source2", R"({"type":"trade","property":"entryPrice"})"}},
       "SL == Entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.toString());
    const AtomicConditionsString a = cond("CompareValuesCondition", c.params);
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(a, Language::en), c.summary);
    // One expected text serves both languages, because these source names and operator symbols are
    // not translated.
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(a, Language::ru), c.summary);
  }
}

TEST(ConditionSummaryFormatter, CompositesReadOperatorsAsTheEngineDoes) {
  // The keys match the numbers used in the expressions below. A child that the expression does not
  // mention, such as "2" in "0 and 1", does not appear in the summary.
  const ConditionChildren children{
      {"0", cond("CompareValuesCondition", ConditionParams{{"autoLabel", "Close > RSI"}})},
      {"1", cond("IsInSelectedTime")},
      {"2", cond("CurrentDealDirectionIsNone")},
  };
  // Brackets are kept and set apart by spaces, so the grouping stays visible. The child texts may
  // hold brackets of their own.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("0 AND (1 OR 2)", children), Language::en),
            "Close > RSI AND ( Time Slot OR Position: Flat (No Open Trade) )");
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("0 AND (1 OR 2)", children), Language::fr),
            "Close > RSI ET ( Créneau horaire OU Position : Flat (aucune position ouverte) )");
  // Operators are recognised in lower case too and come out as the word of the chosen language.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("0 and 1", children), Language::ru),
            "Close > RSI И Временной слот");
  // Symbols are no operators: shown as written, as the engine refuses them.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("0&&1", children), Language::en),
            "Close > RSI && Time Slot");
  // The sign is split from the number, so the 1 after it is still replaced by its child's text.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("!1", children), Language::en), "! Time Slot");
  // No child is stored under "3", so the number stays in the line and the rest is still readable.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("0 AND 3", children), Language::en),
            "Close > RSI AND 3");
  // With an empty expression the children are ignored and the composite's own name is shown,
  // translated as a condition name: CompareValuesCondition gives "Comparer".
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(composite("", children, "CompareValuesCondition"), Language::fr),
            "Comparer");

  // The fields are copied out, changed and used to build a new composite, so the shared children
  // above stay as they were.
  CompositeConditionString::Fields f = composite("1", children).fields();
  f.isOpposite = true;
  f.alwaysOccurredOnXPeriods = true;
  f.period = 5;
  // The negation wraps the expression text only, and the number of bars follows outside the
  // brackets.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(CompositeConditionString(f), Language::en),
            "NOT (Time Slot) [5 bars]");
  // The negation is translated, while the "[5 bars]" suffix has the same wording in each language.
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(CompositeConditionString(f), Language::ru),
            "НЕ (Временной слот) [5 bars]");
  // The flag is still set here; a period of 0 alone is enough to drop the suffix.
  f.period = 0;
  EXPECT_EQ(ConditionSummaryFormatter::formatComposite(CompositeConditionString(f), Language::en), "NOT (Time Slot)");
}

TEST(ConditionSummaryFormatter, Reasons) {
  // The reason tests use composites with one child each, so an AND in the expected text can only
  // come from joining the composites.
  const CompositeConditionString random = composite("0", {{"0", cond("RandomCondition", ConditionParams{{"ratio", "0.3"}})}});
  const CompositeConditionString compare =
      composite("0", {{"0", cond("CompareValuesCondition", ConditionParams{{"autoLabel", "Close > RSI"}})}});
  // With no composites the inversion has nothing to wrap: the plain message is returned without a
  // NOT.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({}, Language::en, InvertedType::isInverted), "No rules defined");
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({}, Language::fr, InvertedType::isNotInverted),
            "Aucune règle définie");
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({}, Language::ru, InvertedType::isNotInverted),
            "Правила не заданы");
  // Composites are joined with AND in the order of the list, so swapping the two would change the
  // text.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({compare, random}, Language::en, InvertedType::isNotInverted),
            "When: Close > RSI AND Random: 30%");
  // Inversion puts the whole condition text in brackets after the introduction, so "When:" stays
  // outside the NOT.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({random}, Language::en, InvertedType::isInverted),
            "When: NOT (Random: 30%)");
  // The French introduction has a space before its colon, and the negation word is translated too.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({random}, Language::fr, InvertedType::isInverted),
            "Quand : NON (Aléatoire : 30%)");
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({compare, random}, Language::ru, InvertedType::isNotInverted),
            "При условии: Close > RSI И Случайно: 30%");
}

// A screen names indicator sources by the titles it passes in; the stored name stays where it has
// none, and a curve the title already ends with is not written twice.
TEST(ConditionSummaryFormatter, IndicatorSourcesTakeTheTitlesGiven) {
  // Collects the names the formatter asks about, in order. The lambda below holds it by reference,
  // so it has to be declared first and outlive each call that uses titles.
  std::vector<std::string> asked;
  // The lookup receives the stored indicator name. An empty string means there is no title, and
  // the formatter then goes back to that stored name.
  const ConditionSummaryFormatter::IndicatorTitle titles = [&](const std::string& stored) -> std::string {
    asked.push_back(stored);
    if (stored == "exponentialMovingAverage") return "Exponential Moving Average (EMA)";
    if (stored == "macd") return "MACD";
    return {};
  };
  // Fills in the two JSON sources and the operator. The operator may be a stored word such as
  // "crossover" or already a symbol.
  auto compare = [](const char* left, const char* op, const char* right) {
    return cond("CompareValuesCondition", ConditionParams{{"source1", left}, {"operator", op}, {"source2", right}});
  };
  struct Case {
    AtomicConditionsString condition;
    const char* summary;
    // The expected lookups in order, repeats included; an empty list means that the formatter must
    // not ask at all.
    std::vector<std::string> asked;
  };
  // The title "Exponential Moving Average (EMA)" already ends with the curve EMA, so it is not
  // added again, while "MACD" does not end with "signal" and becomes "MACD (signal)". The two
  // averages have different ids but read the same, as the id is not part of the text. Both are
  // looked up, so the name is asked for twice.
  const Case cases[] = {
      {compare(R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":1,"curveName":"EMA","offset":0})",
               "crossover",
               R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":2,"curveName":"EMA","offset":0})"),
       "Exponential Moving Average (EMA) ↗ Exponential Moving Average (EMA)",
       {"exponentialMovingAverage", "exponentialMovingAverage"}},
      // A curve of its own is still named, after the title, and so are the timeframe and offset.
      {compare(R"({"type":"indicator","indicatorName":"macd","curveName":"signal","timeframe":"HOUR","offset":2})", ">",
               R"({"type":"static","value":0})"),
       "MACD (signal) [HOUR] [2] > 0", {"macd"}},
      // No title: the stored name and its curve, as without titles.
      {compare(R"({"type":"indicator","indicatorName":"relativeStrengthIndex","curveName":"RSI"})", "<",
               R"({"type":"static","value":70.0})"),
       "relativeStrengthIndex (RSI) < 70", {"relativeStrengthIndex"}},
      // A source without a kind name is not looked up.
      {compare(R"({"type":"indicator","curveName":"EMA"})", "<", R"({"type":"candle","property":"low"})"), "Indicator (EMA) < Low", {}},
      // A label written by the user is shown as written.
      {cond("CompareValuesCondition", ConditionParams{{"autoLabel", "exponentialMovingAverage up"}}), "exponentialMovingAverage up", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    // The list is shared by the whole loop; without clearing it, names from earlier rows would
    // count against this one.
    asked.clear();
    EXPECT_EQ(ConditionSummaryFormatter::formatAtomic(c.condition, Language::fr, titles), c.summary);
    // Checks the number and order of lookups. A lookup made for a custom label or for a source
    // without a name would fail here even if the text came out right.
    EXPECT_EQ(asked, c.asked);
  }
  // The titles reach the atomic conditions through a composite and a reason.
  const CompositeConditionString cross = composite("0 OR 1", {{"0", cases[0].condition}, {"1", cases[1].condition}});
  // The lookup is the last argument here and has to be passed down through each level for the
  // titles to show up.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({cross}, Language::en, InvertedType::isNotInverted, titles),
            "When: Exponential Moving Average (EMA) ↗ Exponential Moving Average (EMA) OR MACD (signal) [HOUR] [2] > 0");
  // The same reason without a lookup shows the stored names. Now the curve EMA is written out,
  // since "exponentialMovingAverage" does not end with it in brackets.
  EXPECT_EQ(ConditionSummaryFormatter::formatReason({cross}, Language::en, InvertedType::isNotInverted),
            "When: exponentialMovingAverage (EMA) ↗ exponentialMovingAverage (EMA) OR macd (signal) [HOUR] [2] > 0");
}

}  // namespace condition_summary_formatter_test
}  // namespace zedevid

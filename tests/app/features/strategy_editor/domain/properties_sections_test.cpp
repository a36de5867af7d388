// The rules of the Properties tab's direct-write sections: the predefined market table and its
// merged labels, each resolutions edit from a stored list, the recommended markets' exact duplicate
// and the broker they start with, the edited indicator's replacement and the AI manager's choices.

#include "app/features/strategy_editor/domain/properties_sections.h"

#include <gtest/gtest.h>

#include <functional>

#include "domain/models/ai/ai_model_catalog.h"

namespace zedevid {
namespace properties_sections_test {

using R = Resolution;

// Checks the functions behind the Properties tab, which take the stored value and return what to
// show or what to write. The edits don't change their input: they return a whole new list, and
// several return no value when there is nothing to write. This helper turns a list of resolutions
// into comma-separated names, so that an expected order can be written, and a failure read, as one
// string.
std::string names(const std::vector<R>& list) {
  std::string out;
  for (R r : list) out += (out.empty() ? "" : ",") + std::string(enumName(r));
  return out;
}

TEST(PredefinedMarkets, TableRowsSharedRowsAndMergedLabels) {
  std::size_t total = 0;
  // A table shared by two brokers is counted once for each of them, so adding a row to a shared
  // table raises the total by two or more.
  for (SupportedBroker b : enumValues<SupportedBroker>()) total += predefinedMarkets(b).size();
  EXPECT_EQ(total, 97u);
  EXPECT_EQ(predefinedMarkets(SupportedBroker::okx), predefinedMarkets(SupportedBroker::kucoin));
  EXPECT_EQ(predefinedMarkets(SupportedBroker::saxoBank), predefinedMarkets(SupportedBroker::ctrader));
  const auto& tinkoff = predefinedMarkets(SupportedBroker::tinkoff);
  // A fatal check, because front() on an empty list below would be undefined behaviour.
  ASSERT_EQ(tinkoff.size(), 8u);
  EXPECT_EQ(tinkoff.front().first, "SBER");
  EXPECT_EQ(predefinedMarkets(SupportedBroker::igGroup).front(),
            (std::pair<std::string, std::string>{"IX.D.DAX.IDF.IP", "Germany 40 (DAX)"}));
  // The lookup goes over the markets of different brokers, and two epics may share a label. It is
  // exact about case: "eurusd" isn't found, and an epic that isn't found, the empty one included,
  // comes back as its own label.
  for (const auto& [epic, label] : std::vector<std::pair<std::string, std::string>>{
           {"CS.D.EURUSD.CFD.IP", "EUR/USD"}, {"EURUSD", "EUR/USD"}, {"BTCUSDT", "Bitcoin / USDT"},
           {"YDEX", "Yandex (Яндекс)"}, {"NOT.A.MARKET", "NOT.A.MARKET"}, {"eurusd", "eurusd"}, {"", ""}}) {
    EXPECT_EQ(formatPredefinedMarketLabel(epic), label) << epic;
  }
}

// The first stored entry is the main resolution, the rest are secondaries, and what is offered is
// whatever is neither.
TEST(ResolutionsSection, ViewOfAStoredList) {
  const auto empty = resolutionsView({});
  EXPECT_EQ(empty.main, R::MINUTE);
  EXPECT_TRUE(empty.secondaries.empty());
  // With nothing stored, MINUTE is shown as the main one and is therefore left out of the offer as
  // well, just as when it is stored.
  EXPECT_EQ(empty.offered.size(), 14u);
  const auto one = resolutionsView({R::MINUTE});
  // Shortest first, as a trader scans them, not by the stored names.
  EXPECT_EQ(names(one.offered), "SECOND,MINUTE_2,MINUTE_3,MINUTE_5,MINUTE_10,MINUTE_15,MINUTE_30,HOUR,HOUR_2,HOUR_3,HOUR_4,DAY,WEEK,MONTH");
  const auto two = resolutionsView({R::MINUTE, R::HOUR});
  EXPECT_EQ(names(two.secondaries), "HOUR");
  // One fewer than above, since HOUR is now taken as a secondary.
  EXPECT_EQ(two.offered.size(), 13u);
  const auto values = enumValues<R>();
  // The list holds all values of the enum, so nothing is left to offer.
  const std::vector<R> all(values.begin(), values.end());
  EXPECT_TRUE(resolutionsView(all).offered.empty());
}

TEST(ResolutionsSection, EachEditWritesTheWholeNewListOrNothing) {
  struct Case {
    const char* name;
    std::vector<R> stored;
    std::function<std::optional<std::vector<R>>(const std::vector<R>&)> edit;
    // No value means that nothing may be written, which is not the same as writing an empty list.
    std::optional<std::string> written;
  };
  // These small factories fix the chosen resolution and leave a function of the stored list, so
  // that four different edits fit the one function type in the table.
  auto main = [](R r) { return [r](const std::vector<R>& s) { return chooseMainResolution(s, r); }; };
  auto second = [](std::optional<R> r) { return [r](const std::vector<R>& s) { return chooseSecondaryResolution(s, r); }; };
  // addSecondaryResolution returns a plain list, with no refusal, so its result is wrapped to
  // match the others.
  auto add = [](R r) { return [r](const std::vector<R>& s) { return std::optional(addSecondaryResolution(s, r)); }; };
  auto remove = [](R r) { return [r](const std::vector<R>& s) { return removeResolution(s, r); }; };
  const std::vector<R> three{R::MINUTE, R::HOUR, R::DAY};
  // A new main takes the first place and the old main goes. With MINUTE,HOUR,DAY stored, choosing
  // DAY also drops the later DAY, which leaves DAY,HOUR and no duplicate. A secondary added to an
  // empty list needs MINUTE written before it; DAY alone would be read back as the main one.
  for (const Case& c : std::vector<Case>{
           {"secondary on [MINUTE]", {R::MINUTE}, second(R::HOUR), "MINUTE,HOUR"},
           {"secondary on empty puts the shown main first", {}, second(R::DAY), "MINUTE,DAY"},
           {"None as secondary", {R::MINUTE}, second(std::nullopt), std::nullopt},
           {"secondary equal to the main", {R::MINUTE}, second(R::MINUTE), std::nullopt},
           {"main on empty", {}, main(R::HOUR), "HOUR"},
           {"main on empty equal to the shown MINUTE", {}, main(R::MINUTE), std::nullopt},
           {"main DAY drops the later DAY", three, main(R::DAY), "DAY,HOUR"},
           {"main HOUR", three, main(R::HOUR), "HOUR,DAY"},
           {"main WEEK drops the old main", three, main(R::WEEK), "WEEK,HOUR,DAY"},
           {"main unchanged", three, main(R::MINUTE), std::nullopt},
           {"add from the pill", {R::MINUTE, R::HOUR}, add(R::WEEK), "MINUTE,HOUR,WEEK"},
           {"delete a chip", {R::MINUTE, R::HOUR}, remove(R::HOUR), "MINUTE"},
           {"delete removes the first equal entry only", {R::MINUTE, R::HOUR, R::HOUR}, remove(R::HOUR), "MINUTE,HOUR"},
           {"delete an unlisted chip", {R::MINUTE}, remove(R::DAY), std::nullopt},
       }) {
    const auto out = c.edit(c.stored);
    // Both sides stay optional, so a refused edit can't be mistaken for an edit that gives an
    // empty list, whose names would be an empty string.
    EXPECT_EQ(out ? std::optional(names(*out)) : std::nullopt, c.written) << c.name;
  }
}

TEST(RecommendedMarketsSection, ExactDuplicateRefusedAndRemovalOfEveryEqualEntry) {
  // Adding can be refused, so it returns an optional. The comparison is by exact text, which is
  // why the lower-case epic counts as another market.
  EXPECT_EQ(addRecommendedMarket({"EURUSD"}, "EURUSD"), std::nullopt);
  EXPECT_EQ(addRecommendedMarket({"EURUSD"}, "eurusd"), (std::vector<std::string>{"EURUSD", "eurusd"}));
  EXPECT_EQ(addRecommendedMarket({}, "BTCUSDT"), (std::vector<std::string>{"BTCUSDT"}));
  EXPECT_EQ(removeRecommendedMarket({"EURUSD", "GBPUSD"}, "EURUSD"), (std::vector<std::string>{"GBPUSD"}));
  // Both equal entries go, unlike removeResolution, which takes out the first one and leaves the
  // next.
  EXPECT_EQ(removeRecommendedMarket({"EURUSD", "GBPUSD", "EURUSD"}, "EURUSD"), (std::vector<std::string>{"GBPUSD"}));
  EXPECT_TRUE(removeRecommendedMarket({"EURUSD"}, "EURUSD").empty());
  EXPECT_EQ(marketAddedMessage("EUR/USD", Language::en), "Market \"EUR/USD\" added to recommended markets");
  EXPECT_EQ(marketAddedMessage("EUR/USD", Language::fr), "Marché \"EUR/USD\" ajouté aux marchés recommandés");
  EXPECT_EQ(marketAddedMessage("EUR/USD", Language::ru), "Рынок \"EUR/USD\" добавлен в рекомендуемые рынки");
}

TEST(RecommendedMarketsSection, StartingBroker) {
  using B = SupportedBroker;
  struct Case {
    std::optional<B> stored;
    const char* epic;
    std::optional<B> workspace;
    B expected;
  };
  // The rows set the order of choice: the stored broker wins, then the broker that lists the epic,
  // then the workspace's, and igGroup when there is none of these. BTCUSDT in a kraken workspace
  // thus starts with binance, because the epic says more than the workspace.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, "CS.D.EURUSD.CFD.IP", std::nullopt, B::igGroup},
           {std::nullopt, "BTCUSDT", B::kraken, B::binance},
           {B::oanda, "BTCUSDT", B::kraken, B::oanda},
           {std::nullopt, "", B::kraken, B::kraken},
           {std::nullopt, "", std::nullopt, B::igGroup},
       }) {
    EXPECT_EQ(startingMarketBroker(c.stored, c.epic, c.workspace), c.expected) << c.epic;
  }
  // The size is checked fatally before the entries are read by position. The positions matter, as
  // this is the order of the choices.
  ASSERT_EQ(marketBrokerChoices().size(), 21u);
  EXPECT_EQ(marketBrokerChoices().front(), B::interactiveBrokers);
  EXPECT_EQ(marketBrokerChoices()[2], B::igGroup);
  EXPECT_EQ(marketBrokerChoices().back(), B::tinkoff);
}

TEST(TechnicalIndicatorsSection, AnEditReplacesItsEntryInTheListShownWhenTheDialogOpened) {
  auto rsi = [](std::int64_t id, double period) {
    auto s = IndicatorSettings::createDefault(id, IndicatorName::relativeStrengthIndex,
                                              IndicatorSettings::getIndicatorSettingsByIndicatorName(
                                                  IndicatorName::relativeStrengthIndex));
    // The period isn't stored in the settings; it decides visibility here. 14 gives a visible
    // indicator and 5 a hidden one, so the edited entry differs from the one it replaces.
    s.isVisible = period > 10;
    return s;
  };
  const std::vector<IndicatorSettings> shown{rsi(1, 14), rsi(2, 14), rsi(3, 14)};
  const auto edited = rsi(2, 5);
  // The entry is found by its id and keeps its place, so the neighbours and the length stay as
  // they were.
  const auto out = replaceIndicatorSettings(shown, edited);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 3u);
  EXPECT_EQ((*out)[1].toMap(), edited.toMap());
  EXPECT_EQ((*out)[0].toMap(), shown[0].toMap());
  EXPECT_EQ((*out)[2].toMap(), shown[2].toMap());
  // An id that isn't in the list gives no value; the edited entry is not appended.
  EXPECT_FALSE(replaceIndicatorSettings(shown, rsi(9, 5)).has_value());
}

TEST(AiStrategyQuantSection, ModelShownAndKeyProvider) {
  EXPECT_EQ(shownAiModel("gpt-4o"), "gpt-4o");
  EXPECT_EQ(shownAiModel("claude-3-5-sonnet-20241022"), "claude-3-5-sonnet-20241022");
  // An unknown model is shown as gpt-4o, yet the key provider below is still worked out from the
  // stored name. The two may differ: this name shows gpt-4o but asks for a deepseek key.
  EXPECT_EQ(shownAiModel("my-deepseek-tune"), "gpt-4o");
  EXPECT_EQ(aiKeyProviderOf("claude-3-5-sonnet-20241022"), AiProviderType::anthropic);
  EXPECT_EQ(aiKeyProviderOf("my-deepseek-tune"), AiProviderType::deepseek);
  EXPECT_EQ(aiProviderDisplayName(aiKeyProviderOf("claude-3-5-sonnet-20241022")), "Anthropic Claude");
  // The count is taken from the catalogue, so a new model there needs no change here.
  EXPECT_EQ(aiModelChoices().size(), AiModelCatalog::models().size());
  ASSERT_EQ(aiOptimizationGoals().size(), 3u);
  EXPECT_EQ(aiOptimizationGoals()[2].label.in(Language::fr), "Croissance équilibrée");
  ASSERT_EQ(aiOptimizationSchedules().size(), 3u);
  // In cron notation this is minute 0 of every fourth hour: 0:00, 4:00, 8:00 and so on to 20:00.
  EXPECT_EQ(aiOptimizationSchedules()[1].value, "0 */4 * * *");
  EXPECT_EQ(aiOptimizationSchedules()[0].label.in(Language::ru), "Ежедневно (в конце дня)");
}

}  // namespace properties_sections_test
}  // namespace zedevid

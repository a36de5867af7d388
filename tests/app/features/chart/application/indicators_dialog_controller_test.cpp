// The add-indicator dialog's state: search over names, value names and aliases; the four views with
// Top and Trending by usage; the half-second guard against double adds; favourites read back from
// the user record and written without a signed-in user never.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/features/chart/application/indicators_dialog_controller.h"
#include "domain/core/enum_traits.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// toggle only records the call and leaves list alone. A test can therefore look at the dialog
// between the write and the reloaded record, then change list and emit onChanged itself.
class ControllerFakeFavorites final : public IndicatorFavorites {
 public:
  std::optional<std::string> userId() const override { return user; }
  std::vector<std::string> favorites() const override { return list; }
  void toggle(const std::string& name, bool add, const std::string& id) override { writes.push_back({name, add, id}); }
  struct Write {
    std::string name;
    bool add;
    std::string user;
  };
  std::optional<std::string> user = "u1";
  std::vector<std::string> list;
  std::vector<Write> writes;
};

bool containsKind(const std::vector<IndicatorName>& list, IndicatorName n) { return std::find(list.begin(), list.end(), n) != list.end(); }

// make hands the controller a callback that captures this, so the fixture must outlive it; tests
// declare the fixture first for that reason.
struct DialogFixture {
  ManualEventLoop loop{DateTime::utc(2026, 1, 2, 3, 4, 5)};
  std::shared_ptr<ControllerFakeFavorites> favorites = std::make_shared<ControllerFakeFavorites>();
  std::function<void(IndicatorPopularity)> answerPopularity;
  std::unique_ptr<IndicatorsDialogController> make(std::vector<IndicatorSettings> start = {}) {
    // The request for usage counts is stored instead of answered, which lets a test see the order
    // before the counts arrive and then deliver them when it likes.
    return std::make_unique<IndicatorsDialogController>(loop, std::move(start), favorites,
                                                        [this](auto answer) { answerPopularity = std::move(answer); });
  }
};

TEST(IndicatorsDialogState, SearchFindsByNameValueNameAndAliasAndSpacesAloneMatchEveryKind) {
  DialogFixture f;
  // The favourites are set before make, so the controller has them from the start without any
  // change event.
  f.favorites->list = {"tema"};
  auto c = f.make();
  EXPECT_EQ(c->state().filteredIndicators.size(), 78u);
  EXPECT_EQ(c->state().sectionTitle, "ALL INDICATORS");
  c->setSearchQuery("ema");
  const auto& s = c->state();
  EXPECT_TRUE(s.isSearching());
  EXPECT_TRUE(s.filteredIndicators.empty());
  EXPECT_EQ(s.sectionTitle, "");
  EXPECT_EQ(s.favoriteMatches, std::vector<IndicatorName>{IndicatorName::tema});
  // The letters "ema" do not occur in exponentialMovingAverage, so this match has to come from the
  // value name or an alias.
  EXPECT_TRUE(containsKind(s.otherMatches, IndicatorName::exponentialMovingAverage));
  EXPECT_TRUE(containsKind(s.otherMatches, IndicatorName::zema));
  EXPECT_FALSE(containsKind(s.otherMatches, IndicatorName::tema)) << "a favourite is listed once, among the favourites";
  EXPECT_FALSE(containsKind(s.otherMatches, IndicatorName::relativeStrengthIndex));
  c->setSearchQuery("   ");
  // The one favourite and the 77 others add up to the full catalogue, so no kind is dropped or
  // listed twice.
  EXPECT_EQ(c->state().favoriteMatches.size() + c->state().otherMatches.size(), 78u);
  c->setSearchQuery("no such kind");
  EXPECT_TRUE(c->state().favoriteMatches.empty());
  EXPECT_TRUE(c->state().otherMatches.empty());
}

TEST(IndicatorsDialogState, TopAndTrendingFollowTheBackendCountsWithTiesInCatalogueOrder) {
  DialogFixture f;
  auto c = f.make();
  c->setFilter(IndicatorFilter::trending);
  // Before the counts arrive every kind counts 0: catalogue order.
  EXPECT_EQ(c->state().filteredIndicators,
            (std::vector<IndicatorName>{IndicatorName::ichimoku, IndicatorName::bollingerBands, IndicatorName::simpleMovingAverage,
                                        IndicatorName::exponentialMovingAverage, IndicatorName::relativeStrengthIndex}));
  ASSERT_TRUE(f.answerPopularity);
  // With 9 the relative strength index leads, macd and trama tie at 7 and keep catalogue order,
  // and the first two kinds with count 0 fill the five places. The unknown name takes no place
  // despite its 50.
  f.answerPopularity({{"macd", 7}, {"relativeStrengthIndex", 9}, {"trama", 7}, {"unknownKind", 50}});
  EXPECT_EQ(c->state().filteredIndicators,
            (std::vector<IndicatorName>{IndicatorName::relativeStrengthIndex, IndicatorName::macd, IndicatorName::trama,
                                        IndicatorName::ichimoku, IndicatorName::bollingerBands}));
  EXPECT_EQ(c->state().sectionTitle, "TRENDING");
  c->setFilter(IndicatorFilter::top);
  // Top uses the same ranking as Trending but is not cut to five.
  EXPECT_EQ(c->state().filteredIndicators.size(), 78u);
  EXPECT_EQ(c->state().filteredIndicators.front(), IndicatorName::relativeStrengthIndex);
  c->setFilter(IndicatorFilter::favorites);
  EXPECT_TRUE(c->state().filteredIndicators.empty());
  EXPECT_EQ(c->state().sectionTitle, "FAVORITES");
}

TEST(IndicatorsDialogController, ASecondAddWithinHalfASecondIsRefusedAndIdsComeFromTheClock) {
  DialogFixture f;
  const auto start = IndicatorSettings::createDefault(5, IndicatorName::macd, {});
  auto c = f.make({start});
  const auto first = c->addIndicator(IndicatorName::bollingerBands);
  ASSERT_TRUE(first);
  // The id is the loop's time in milliseconds, so two adds at the same instant would share one;
  // the half-second guard also keeps ids apart.
  EXPECT_EQ(first->id, f.loop.now().millisecondsSinceEpoch());
  EXPECT_FALSE(first->inputIndicators.empty());
  EXPECT_FALSE(c->addIndicator(IndicatorName::bollingerBands)) << "a double click adds once";
  f.loop.advance(milliseconds(499));
  EXPECT_FALSE(c->addIndicator(IndicatorName::bollingerBands));
  // Now exactly 500 ms have passed since the first add, and the next one is accepted: the limit
  // itself is already outside the guard.
  f.loop.advance(milliseconds(1));
  EXPECT_TRUE(c->addIndicator(IndicatorName::relativeStrengthIndex));
  // The starting indicator and the two accepted adds make three; the refused calls left nothing
  // behind.
  ASSERT_EQ(c->state().localIndicators.size(), 3u);
  EXPECT_EQ(c->state().localIndicators[0].id, 5);
  EXPECT_EQ(c->state().localIndicators[2].indicatorName, IndicatorName::relativeStrengthIndex);
}

TEST(IndicatorsDialogController, StarsWriteTheOppositeFlagAndTheStateFollowsTheReloadedRecord) {
  DialogFixture f;
  auto c = f.make();
  // The second argument is the star's present state, so false leads to a write with add set to
  // true. Two stars in a row are both written, as the guard on adding does not apply here.
  c->toggleFavorite(IndicatorName::macd, false, "u1");
  c->toggleFavorite(IndicatorName::atr, false, "u1");
  ASSERT_EQ(f.favorites->writes.size(), 2u);
  EXPECT_EQ(f.favorites->writes[0].name, "macd");
  EXPECT_TRUE(f.favorites->writes[0].add);
  EXPECT_FALSE(c->state().isFavorite(IndicatorName::macd)) << "the star waits for the user record";
  f.favorites->list = {"macd", "atr"};
  // Changing the list is not enough by itself; the event makes the controller read the favourites
  // again.
  f.favorites->onChanged().emit(true);
  EXPECT_TRUE(c->state().isFavorite(IndicatorName::macd));
  EXPECT_TRUE(c->state().isFavorite(IndicatorName::atr));
  c->toggleInfo(IndicatorName::atr);
  EXPECT_EQ(c->state().selectedIndicatorForInfo, IndicatorName::atr);
  // Asking for the kind already shown closes its info, so the selection becomes empty.
  c->toggleInfo(IndicatorName::atr);
  EXPECT_FALSE(c->state().selectedIndicatorForInfo);
}

}  // namespace
}  // namespace zedevid

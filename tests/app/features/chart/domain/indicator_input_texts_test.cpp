// The indicator screens' words: each kind has its own name in French and Russian, a search finds a
// kind by its translated name in any letter case, input titles and options read as words while
// what is stored stays the same.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/features/chart/application/indicators_dialog_controller.h"
#include "app/features/chart/domain/indicator_input_texts.h"

namespace zedevid {
namespace {

TEST(IndicatorInputTexts, EveryKindHasItsNameInEachLanguage) {
  std::set<std::string_view> fr, ru;
  for (IndicatorName n : indicatorCatalogue()) {
    EXPECT_EQ(indicatorFullName(n, Language::en), displayName(n));
    EXPECT_FALSE(indicatorFullName(n, Language::fr).empty()) << displayName(n);
    if (n != IndicatorName::qqeMod) EXPECT_NE(indicatorFullName(n, Language::ru).find("\xD0"), std::string_view::npos) << displayName(n);
    fr.insert(indicatorFullName(n, Language::fr));
    ru.insert(indicatorFullName(n, Language::ru));
  }
  // Two kinds named alike would be told apart by nothing in the list.
  EXPECT_EQ(fr.size(), indicatorCatalogue().size());
  EXPECT_EQ(ru.size(), indicatorCatalogue().size());
}

// The detail panel never falls back to English in French or Russian: each text differs from the
// English one, the Russian is Cyrillic, a generic text names the kind by its translated name, and
// the tutorial address stays the catalogue's.
TEST(IndicatorInputTexts, EveryDescriptionReadsInTheLanguage) {
  for (IndicatorName n : indicatorCatalogue()) {
    const IndicatorDescription en = indicatorDescriptionIn(n, Language::en);
    const IndicatorDescription base = description(n);
    EXPECT_EQ(en.whatItIs, base.whatItIs);
    for (Language l : {Language::fr, Language::ru}) {
      const IndicatorDescription d = indicatorDescriptionIn(n, l);
      for (const auto& [shown, english] : {std::pair{d.whatItIs, en.whatItIs}, std::pair{d.howItWorks, en.howItWorks},
                                           std::pair{d.whyItsGreat, en.whyItsGreat}}) {
        EXPECT_FALSE(shown.empty()) << displayName(n);
        EXPECT_NE(shown, english) << displayName(n);
        if (l == Language::ru) EXPECT_NE(shown.find("\xD0"), std::string::npos) << displayName(n) << ": " << shown;
      }
      EXPECT_EQ(d.tutorialUrl, base.tutorialUrl);
    }
  }
  const IndicatorDescription generic = indicatorDescriptionIn(IndicatorName::exponentialMovingAverage, Language::fr);
  EXPECT_NE(generic.whatItIs.find(std::string(indicatorFullName(IndicatorName::exponentialMovingAverage, Language::fr))), std::string::npos);
  EXPECT_EQ(indicatorDescriptionIn(IndicatorName::relativeStrengthIndex, Language::fr).howItWorks.rfind("Il oscille entre 0 et 100.", 0), 0u);
}

// Style rows and style inputs name the property first and then the curve; a word the table does
// not know (a short name) stays, English keeps the formatted title.
TEST(IndicatorInputTexts, CurveAndStyleTitlesReadAsWords) {
  struct Case {
    const char* title;
    Language language;
    const char* shown;
  };
  const Case cases[] = {
      {"upperColor", Language::en, "Upper Color"},
      {"upperColor", Language::fr, "Couleur · Supérieure"},
      {"upperStrokeWidth", Language::ru, "Толщина · Верхняя"},
      {"lowerIsVisible", Language::fr, "Visible · Inférieure"},
      {"Basis", Language::ru, "Базовая"},
      {"Background", Language::fr, "Fond"},
      {"VI+", Language::ru, "VI+"},
      {"macdLineColor", Language::fr, "Couleur · Macd Ligne"},
      {"Color", Language::ru, "Цвет"},
      {"signalTrendline", Language::fr, "Signal Trendline"},
  };
  for (const Case& c : cases) EXPECT_EQ(indicatorCurveTitle(c.title, c.language), c.shown) << c.title;
  // A title of the input table keeps its written translation.
  EXPECT_EQ(indicatorInputTitle("ATR Period", Language::fr), "Période ATR");
  EXPECT_EQ(indicatorInputTitle("upperColor", Language::ru), "Цвет · Верхняя");
}

TEST(IndicatorInputTexts, ASearchFindsAKindByItsTranslatedName) {
  struct Case {
    const char* query;
    IndicatorName kind;
    bool found;
  };
  const Case cases[] = {
      {"moyenne mobile exponentielle", IndicatorName::exponentialMovingAverage, true},
      {"BANDES DE", IndicatorName::bollingerBands, true},
      {"экспоненциальная", IndicatorName::exponentialMovingAverage, true},
      {"Экспоненциальная", IndicatorName::exponentialMovingAverage, true},
      {"ПОЛОСЫ", IndicatorName::bollingerBands, true},
      {"  ", IndicatorName::macd, true},
      {"bandes", IndicatorName::macd, false},
  };
  for (const Case& c : cases) EXPECT_EQ(translatedNameMatches(c.kind, c.query), c.found) << c.query;
  IndicatorsDialogState s = IndicatorsDialogState::compute({}, {}, {}, "moyenne mobile simple", IndicatorFilter::all, std::nullopt);
  ASSERT_EQ(s.otherMatches.size(), 1u);
  EXPECT_EQ(s.otherMatches[0], IndicatorName::simpleMovingAverage);
}

TEST(IndicatorInputTexts, TitlesAndOptionsReadAsWords) {
  struct Title {
    const char* title;
    const char* en;
    const char* fr;
    const char* ru;
  };
  const Title titles[] = {
      {"length", "Length", "Longueur", "Длина"},
      {"maType", "Ma Type", "Type de moyenne", "Тип средней"},
      {"RSI Length", "RSI Length", "Longueur RSI", "Длина RSI"},
      // A title no table knows yet reads as its words.
      {"someNewInput", "Some New Input", "Some New Input", "Some New Input"},
  };
  for (const Title& t : titles) {
    EXPECT_EQ(indicatorInputTitle(t.title, Language::en), t.en);
    EXPECT_EQ(indicatorInputTitle(t.title, Language::fr), t.fr);
    EXPECT_EQ(indicatorInputTitle(t.title, Language::ru), t.ru);
  }
  struct Option {
    InputValue value;
    const char* en;
    const char* fr;
  };
  const Option options[] = {
      {CandleSource::close, "Close", "Clôture"},     {CandleSource::hlc3, "(H+L+C)/3", "(H+B+C)/3"},
      {SmoothType::ema, "EMA", "EMA"},               {SmoothType::smma, "SMMA (RMA)", "SMMA (RMA)"},
      {SmoothType::none, "None", "Aucun"},           {std::string("None"), "None", "Aucune"},
      {std::string("HMA"), "HMA", "HMA"},            {PlotStyle::histogram, "Histogram", "Histogramme"},
      {HLineStyle::dashed, "Dashed", "Tirets"},      {DealDirection::BUY, "Buy", "Achat"},
      {CompareOperator::crossover, "Crosses above", "Croise à la hausse"},
      {ReasonCategory::trigger_function, "Trigger", "Déclencheur"},
  };
  for (const Option& o : options) {
    EXPECT_EQ(indicatorOptionLabel(o.value, Language::en), o.en) << o.en;
    EXPECT_EQ(indicatorOptionLabel(o.value, Language::fr), o.fr) << o.en;
  }
}

}  // namespace
}  // namespace zedevid

#include "domain/models/indicators/indicator_name.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

using N = IndicatorName;

TEST(IndicatorNameCatalogue, PositionsAndNamesAreFixed) {
  ASSERT_EQ(enumCount<IndicatorName>(), 78u);
  struct Case {
    std::size_t index;
    N name;
    const char* valueName;
  };
  for (const Case& c : {Case{0, N::ichimoku, "ichimoku"}, Case{4, N::relativeStrengthIndex, "relativeStrengthIndex"},
                        Case{9, N::macd, "macd"}, Case{18, N::DMI, "DMI"}, Case{39, N::ADX, "ADX"},
                        Case{43, N::pinBarIndicator, "pinBarIndicator"}, Case{63, N::awesomeOscillator, "awesomeOscillator"},
                        Case{77, N::trama, "trama"}}) {
    EXPECT_EQ(static_cast<std::size_t>(c.name), c.index);
    EXPECT_EQ(enumName(c.name), c.valueName);
    EXPECT_EQ(enumFromName<IndicatorName>(c.valueName), c.name);
  }
  EXPECT_EQ(enumText(N::macd), "IndicatorName.macd");
  EXPECT_EQ(displayName(N::squeezeMomentum), "Squeeze Momentum Indicator [Quillmoth]");
}

TEST(IndicatorNameCatalogue, AbbreviationIsTheFirstParenthesisedText) {
  struct Case {
    N name;
    const char* expected;
  };
  for (const Case& c : {Case{N::williamsR, "Williams %R"}, Case{N::msbOb, "MSB OB"}, Case{N::atrBands, "ATR"},
                        Case{N::atr, "ATR"}, Case{N::squeezeMomentum, "Squeeze Momentum Indicator [Quillmoth]"},
                        Case{N::bollingerBands, "Bollinger Bands"}}) {
    EXPECT_EQ(abbreviation(c.name), c.expected) << enumName(c.name);
  }
}

TEST(IndicatorNameCatalogue, SearchMatchesDisplayNameValueNameAndAliases) {
  struct Case {
    N name;
    const char* query;
    bool matches;
  };
  for (const Case& c : {Case{N::trama, "", true}, Case{N::trama, "   ", true}, Case{N::parabolicSar, "psar", true},
                        Case{N::DMI, "dmi", true}, Case{N::ichimoku, "cloud", true}, Case{N::ichimoku, " CLOUD ", true},
                        Case{N::hullSuite, "hullsuite", true}, Case{N::williamsR, "%r", true},
                        Case{N::macd, "stochastic", false}, Case{N::atr, "atr", true}}) {
    EXPECT_EQ(matchesQuery(c.name, c.query), c.matches) << enumName(c.name) << " / \"" << c.query << "\"";
  }
  EXPECT_EQ(getAbbreviations(N::stochasticRsi), (std::vector<std::string>{"StochRSI", "Stoch RSI"}));
  EXPECT_TRUE(getAbbreviations(N::ichimoku).empty());
}

TEST(IndicatorNameCatalogue, CurveNamesMapToKinds) {
  struct Case {
    const char* curve;
    std::optional<N> expected;
  };
  for (const Case& c : {Case{"  RSI  ", N::relativeStrengthIndex}, Case{"ADX", N::ADX}, Case{"DIPlus", N::ADX}, Case{"di minus", N::DMI},
                        Case{"Chaikin Money Flow", N::chaikinOscillator}, Case{"Stoch RSI K", N::relativeStrengthIndex},
                        Case{"Long Stop Start", N::chandelierExit}, Case{"Donchian Trend Ribbon", N::donchianTrendRibbon},
                        Case{"Donchian Upper", N::donchianChannels}, Case{"ichimoku", N::ichimoku},
                        Case{"hullsuite", N::hullSuite}, Case{"squeeze momentum", N::squeezeMomentum},
                        Case{"Squeeze Pro", N::squeezeIndex}, Case{"%K", N::stochastic}, Case{"Buy", N::aura},
                        Case{"", std::nullopt}, Case{"nothing known", std::nullopt}}) {
    EXPECT_EQ(indicatorNameFromCurveName(c.curve), c.expected) << "\"" << c.curve << "\"";
  }
}

TEST(IndicatorNameCatalogue, DescriptionsAreFixedOrBuiltFromTheDisplayName) {
  const IndicatorDescription atr = description(N::atr);
  EXPECT_EQ(atr.whatItIs,
            "The Average True Range (ATR) is a technical analysis indicator designed to assist in evaluating market "
            "trends, momentum, or volatility.");
  EXPECT_EQ(atr.tutorialUrl,
            "https://www.youtube.com/results?search_query=Average%20True%20Range%20(ATR)%20indicator%20tutorial");
  EXPECT_NE(description(N::squeezeMomentum).tutorialUrl.find("%5BQuillmoth%5D"), std::string::npos);
  EXPECT_NE(description(N::pivotPointHighLow).tutorialUrl.find("High%2FLow"), std::string::npos);
  EXPECT_NE(description(N::vortexIndicator).whatItIs.find("lines\xE2\x80\x94" "a positive"), std::string::npos);
  EXPECT_EQ(description(N::macd).howItWorks.rfind("It consists of the MACD line", 0), 0u);
  for (N n : enumValues<IndicatorName>()) EXPECT_FALSE(description(n).tutorialUrl.empty());
}

TEST(IndicatorNameCatalogue, ListLabelsTellApartKindsThatRepeat) {
  const std::vector<IndicatorListEntry> list{{1, N::relativeStrengthIndex}, {2, N::macd}, {3, N::relativeStrengthIndex}};
  struct Case {
    std::int64_t id;
    N name;
    const char* expected;
  };
  for (const Case& c : {Case{3, N::relativeStrengthIndex, "relativeStrengthIndex 2"},
                        Case{1, N::relativeStrengthIndex, "relativeStrengthIndex 1"}, Case{2, N::macd, "macd"},
                        Case{9, N::relativeStrengthIndex, "relativeStrengthIndex 3"}, Case{9, N::macd, "macd 2"},
                        Case{9, N::stochastic, "stochastic"}}) {
    EXPECT_EQ(listDisplayName(list, c.id, c.name), c.expected) << c.id;
  }
}

}  // namespace
}  // namespace zedevid

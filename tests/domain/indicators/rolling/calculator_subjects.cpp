/*
 * Builds the list of named calculators for tests that run over all of them. Each entry pairs a
 * name with a subject made by one of the wrapper helpers, picked by the inputs the calculator is
 * fed: closes, closes with volume, or highs and lows with or without closes. Most entries hand the
 * helper a factory instead of a finished calculator. The entries stay in the order they are added
 * here.
 */
#include "calculator_subjects.h"

#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid::testing {

std::vector<NamedSubject> allRollingCalculators() {
  std::vector<NamedSubject> all;
  // `all` is captured by reference, so this shorthand must not outlive the function. It fits only
  // calculators fed through `closeSubject`; the others are pushed directly.
  auto value = [&all](std::string name, auto make) { all.push_back({std::move(name), closeSubject(make)}); };

  // Length 1 is the edge case in which a window holds a single value; 20 is an ordinary one. The
  // factories capture `n` by value because the loop variable is gone once its pass ends.
  for (int n : {1, 20}) {
    value("RollingSum_" + std::to_string(n), [n] { return std::make_unique<RollingSum>(n); });
    value("RollingSMA_" + std::to_string(n), [n] { return std::make_unique<RollingSMA>(n); });
    value("RollingWMA_" + std::to_string(n), [n] { return std::make_unique<RollingWMA>(n); });
    value("RollingEMA_" + std::to_string(n), [n] { return std::make_unique<RollingEMA>(n); });
    value("RunningMovingAverage_" + std::to_string(n), [n] { return std::make_unique<RunningMovingAverage>(n); });
    value("RollingLsma_" + std::to_string(n), [n] { return std::make_unique<RollingLsma>(n); });
  }
  value("RollingLsma_10_offset2", [] { return std::make_unique<RollingLsma>(10, 2); });
  value("RollingALMA_9", [] { return std::make_unique<RollingALMA>(9); });
  // Passes the two shape parameters explicitly, while the length 9 entry relies on the
  // constructor's defaults.
  value("RollingALMA_21", [] { return std::make_unique<RollingALMA>(21, 0.85, 6.0); });
  value("RollingTenkan_9", [] { return std::make_unique<RollingTenkan>(9); });
  value("RollingMcGinley_14", [] { return std::make_unique<RollingMcGinley>(LengthConfig{14}); });
  value("RollingDema_10", [] { return std::make_unique<RollingDema>(LengthConfig{10}); });
  value("RollingTEMA_9", [] { return std::make_unique<RollingTEMA>(9); });
  value("RollingTma_10", [] { return std::make_unique<RollingTma>(LengthConfig{10}); });
  // An odd length beside the even 10 above, so both ways of halving a length are covered.
  value("RollingTma_7", [] { return std::make_unique<RollingTma>(LengthConfig{7}); });
  value("RollingZema_10", [] {
    // Default-constructed, then given its length through `reconfigure`, so the factory must do
    // both before it returns the calculator.
    auto z = std::make_unique<RollingZema>();
    z->reconfigure(LengthConfig{10});
    return z;
  });
  value("RollingZlsma_10_offset3", [] {
    auto z = std::make_unique<RollingZlsma>();
    z->reconfigure(ZlsmaConfig{10, 3});
    return z;
  });
  value("RollingHMA_9", [] { return std::make_unique<RollingHMA>(9); });
  value("RollingEHMA_16", [] { return std::make_unique<RollingEHMA>(16); });
  value("RollingTHMA_12", [] { return std::make_unique<RollingTHMA>(12); });
  value("RollingIdentity", [] { return std::make_unique<RollingIdentity>(); });
  value("RollingSwma", [] { return std::make_unique<RollingSwma>(); });
  all.push_back({"RollingVWMA_20", closeVolumeSubject([] { return std::make_unique<RollingVWMA>(20); })});

  value("RollingRsi_14", [] { return std::make_unique<RollingRsi>(14); });
  value("RollingRsi_2", [] { return std::make_unique<RollingRsi>(2); });
  value("RollingStDev_20", [] { return std::make_unique<RollingStDev>(20); });
  value("RollingROC_10", [] { return std::make_unique<RollingROC>(10); });
  value("RollingHighestHigh_14", [] { return std::make_unique<RollingHighestHigh>(14); });
  value("RollingLowestLow_14", [] { return std::make_unique<RollingLowestLow>(14); });
  value("RollingPercentileRank_20", [] { return std::make_unique<RollingPercentileRank>(20); });
  // This helper takes the plain numbers, length then percentage, instead of a factory.
  all.push_back({"RollingPercentileNearestRank_21_50", percentileNearestRankSubject(21, 50)});
  all.push_back({"RollingPercentileNearestRank_5_90", percentileNearestRankSubject(5, 90)});
  // Length and smoothing both change across these three, so each goes through a different
  // smoother.
  all.push_back({"AverageTrueRange_14_rma", atrSubject(14, SmoothType::rma)});
  all.push_back({"AverageTrueRange_10_ema", atrSubject(10, SmoothType::ema)});
  all.push_back({"AverageTrueRange_5_tema", atrSubject(5, SmoothType::tema)});

  value("RollingJma_7", [] { return std::make_unique<RollingJma>(JmaConfig{7, 50, 2}); });
  value("RollingEdsma_20_2poles", [] { return std::make_unique<RollingEdsma>(EdsmaConfig{20, 15, 2}); });
  value("RollingEdsma_20_3poles", [] { return std::make_unique<RollingEdsma>(EdsmaConfig{20, 15, 3}); });
  value("RollingVama_14_20", [] { return std::make_unique<RollingVama>(VamaConfig{14, 20}); });
  // The two filter entries differ in length, 20 against 14, as well as in the feedback flag, so
  // their outputs are not a comparison of the flag alone.
  value("RollingModularFilter_feedback",
        [] { return std::make_unique<RollingModularFilter>(ModularFilterConfig{0.8, true, 20, 0.5}); });
  value("RollingModularFilter_plain",
        [] { return std::make_unique<RollingModularFilter>(ModularFilterConfig{0.8, false, 14, 0.5}); });
  // The name gives the length first, 26 and then 3, while the config takes the divisor 3 first.
  all.push_back({"RollingKijunV2_26_3", highLowSubject([] { return std::make_unique<RollingKijunV2>(KijunV2Config{3, 26}); })});
  all.push_back({"RollingTrama_20", highLowCloseSubject([] { return std::make_unique<RollingTrama>(20); })});

  // Walks the enum itself, so a smoothing type added there gets an entry without a change here.
  // Each kind goes through the close-and-volume helper, since one switcher class stands for all of
  // them.
  for (SmoothType kind : enumValues<SmoothType>()) {
    all.push_back({"SmoothingSwitcher_14_" + std::string(enumName(kind)),
                   closeVolumeSubject([kind] { return std::make_unique<SmoothingSwitcher>(14, kind); })});
  }
  return all;
}

}  // namespace zedevid::testing

// The snapshot export's state: the footer line's parts, the ratio and footer choices that each
// capture again, a failed capture, and a save that writes the previewed bytes (cancelled, failed
// or done).

#include "app/features/chart/application/chart_export.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zedevid {
namespace {

TEST(ChartExportFooter, JoinsThePartsThatAreThere) {
  const DateTime at = DateTime::local(2026, 3, 2, 9, 5);
  struct Case {
    std::string instrument, resolution;
    std::optional<std::string> strategy;
    std::string line;
  };
  // An absent strategy and an empty one are left out alike, and a part that is left out takes its
  // separator with it: "", "HOUR" and "" give "HOUR | 2026-03-02 09:05", with no bar in front or
  // doubled. The time stands in every row, padded to two digits, so 9:05 reads 09:05.
  const Case cases[] = {
      {"EURUSD", "HOUR", std::nullopt, "EURUSD | HOUR | 2026-03-02 09:05"},
      {"EURUSD", "HOUR", "Breakout", "EURUSD | HOUR | Strategy: Breakout | 2026-03-02 09:05"},
      {"", "HOUR", "", "HOUR | 2026-03-02 09:05"},
      {"", "", "Breakout", "Strategy: Breakout | 2026-03-02 09:05"},
      {"", "", std::nullopt, "2026-03-02 09:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(snapshotFooterLine(c.instrument, c.resolution, c.strategy, at), c.line);
}

// Both callbacks capture this, so the fixture has to stay where it was built: a copy's controller
// would still count and write into the first object. The controller is also declared before the
// fields its callbacks use, so they may run only once the whole fixture is constructed.
struct ChartExportFixture {
  ChartExportController controller{[this](double ratio, bool watermark) -> std::optional<std::string> {
                                     // Counted before the throw, so a failed capture uses up a
                                     // number too. The number ends the fake bytes, which lets a
                                     // test read from them which capture they came from.
                                     ++captures;
                                     if (failCapture) throw std::runtime_error("no surface");
                                     return std::to_string(ratio) + (watermark ? "+band" : "") + "#" + std::to_string(captures);
                                   },
                                   [this](const std::string& bytes, const std::string& name) -> std::optional<bool> {
                                     written.push_back(name + ":" + bytes);
                                     return answer;
                                   }};
  int captures = 0;
  bool failCapture = false;
  // Three answers for the writer: true ends as saved, false as failed, and nullopt as cancelled.
  std::optional<bool> answer = true;
  std::vector<std::string> written;
};

TEST(ChartExportController, ChoicesCaptureAgainAndSaveWritesThePreviewedBytes) {
  ChartExportFixture f;
  EXPECT_EQ(f.controller.saveImage("x.png"), ChartExportSave::failed) << "no preview yet";
  EXPECT_TRUE(f.written.empty());
  f.controller.generatePreview();
  EXPECT_EQ(f.controller.state().previewBytes, "2.000000+band#1");
  f.controller.setPixelRatio(2.0);
  f.controller.setPixelRatio(2.5);
  EXPECT_EQ(f.captures, 1) << "the ratio already set, or one not offered, captures nothing";
  f.controller.setPixelRatio(3.0);
  f.controller.toggleWatermark(false);
  // Ratio 3.0 was capture 2 and the band switched off capture 3, which kept the ratio.
  EXPECT_EQ(f.controller.state().previewBytes, "3.000000#3");
  EXPECT_FALSE(f.controller.state().isGenerating);

  EXPECT_EQ(f.controller.saveImage("zedevid_EURUSD_HOUR.png"), ChartExportSave::saved);
  EXPECT_EQ(f.written, std::vector<std::string>{"zedevid_EURUSD_HOUR.png:3.000000#3"}) << "no new capture for the save";
  f.answer = std::nullopt;
  EXPECT_EQ(f.controller.saveImage("a.png"), ChartExportSave::cancelled);
  f.answer = false;
  EXPECT_EQ(f.controller.saveImage("a.png"), ChartExportSave::failed);
  EXPECT_FALSE(f.controller.state().isGenerating);

  // The preview of capture 3 is still held here, so this shows that a failure clears it and that
  // the exception does not leave generatePreview.
  f.failCapture = true;
  f.controller.generatePreview();
  EXPECT_FALSE(f.controller.state().previewBytes) << "a failed capture leaves no preview to save";
  EXPECT_FALSE(f.controller.state().isGenerating);
}

}  // namespace
}  // namespace zedevid

// The canvas board's fit, reset, zoom steps, published scale and pan limits, and the small rows'
// width classes, against figures worked out by hand.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/canvas_board_geometry.h"

namespace zedevid {
namespace canvas_board_geometry_test {

TEST(CanvasBoardGeometry, FitCentresTheThreeColumnsWithinTheScaleBounds) {
  struct Case {
    double width, scale, dx, dy;
  };
  const Case cases[] = {
      {1444, 1.0, 24, 24},                        // (1444 - 48) / 1396, 24 on each side
      {600, 552.0 / 1396, 24, 24},                // about 0.395
      {500, 0.35, (500 - 1396 * 0.35) / 2, 24},   // raw 0.324, raised to the bound
      {2000, 1.2, (2000 - 1396 * 1.2) / 2, 24},   // raw 1.398, held at the bound
      {0, 0.85, 0, 0},                            // no width yet
      {-5, 0.85, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const CanvasTransform t = canvasFitAll(c.width);
    EXPECT_NEAR(t.scale, c.scale, 1e-9);
    EXPECT_NEAR(t.dx, c.dx, 1e-9);
    EXPECT_NEAR(t.dy, c.dy, 1e-9);
  }
  EXPECT_NEAR(canvasFitAll(600).scale, 0.395, 0.001);
}

TEST(CanvasBoardGeometry, ResetPutsTheContentAtFullSize) {
  EXPECT_EQ(canvasResetZoom(1200), (CanvasTransform{1.0, 0, 30}));
  EXPECT_EQ(canvasResetZoom(1600), (CanvasTransform{1.0, 102, 30}));
  EXPECT_EQ(canvasResetZoom(1396), (CanvasTransform{1.0, 0, 30}));
  EXPECT_EQ(canvasResetZoom(0), (CanvasTransform{}));
  EXPECT_EQ(canvasZoomLabel(canvasResetZoom(1600).scale), "100%");
}

TEST(CanvasBoardGeometry, ZoomStepsKeepTheOriginAndStopAtTheBounds) {
  const double upward[] = {1.2, 1.44, 1.728, 2.0736, 2.48832, 2.985984, 3.5831808, 4.0, 4.0};
  CanvasTransform t{1.0, 40, 30};
  double published = 1.0;
  for (const double expected : upward) {
    t = canvasZoomIn(t, published);
    published = canvasPublishedScale(published, t.scale);
    EXPECT_NEAR(t.scale, expected, 1e-9);
    EXPECT_EQ(t.dx, 40);
    EXPECT_EQ(t.dy, 30);
  }
  EXPECT_NEAR(canvasZoomOut({0.35, 0, 0}, 0.35).scale, 0.3, 1e-9);
  EXPECT_NEAR(canvasZoomOut({0.3, 0, 0}, 0.3).scale, 0.3, 1e-9);
  EXPECT_EQ(canvasZoomLabel(1.728), "173%");
  EXPECT_EQ(canvasZoomLabel(0.3), "30%");
}

TEST(CanvasBoardGeometry, ThePublishedScaleLagsByAtMostOneHundredth) {
  EXPECT_EQ(canvasPublishedScale(1.0, 1.005), 1.0);
  EXPECT_EQ(canvasPublishedScale(1.0, 0.995), 1.0);
  EXPECT_EQ(canvasPublishedScale(1.0, 1.02), 1.02);
  // A zoom step from a lagging published scale starts from that scale.
  EXPECT_NEAR(canvasZoomIn({1.005, 0, 0}, 1.0).scale, 1.005 * 1.2, 1e-9);
}

TEST(CanvasBoardGeometry, WheelZoomHoldsThePointUnderThePointerAndTheBounds) {
  const CanvasTransform t = canvasZoomAt({1.0, 10, 20}, 2.0, 110, 220);
  EXPECT_EQ(t, (CanvasTransform{2.0, -90, -180}));  // content point (100, 200) stays at (110, 220)
  EXPECT_EQ(canvasZoomAt({3.5, 0, 0}, 2.0, 0, 0).scale, 4.0);
  EXPECT_EQ(canvasZoomAt({0.4, 0, 0}, 0.5, 0, 0).scale, 0.3);
}

TEST(CanvasBoardGeometry, PanningKeepsOneHundredPixelsOfContentInView) {
  struct Case {
    CanvasTransform in;
    double dx, dy;
  };
  // A 1000 by 600 view over a 2600 by 2000 content.
  const Case cases[] = {
      {{1.0, 0, 0}, 0, 0},            // inside: untouched
      {{1.0, 5000, 5000}, 900, 500},  // dragged away right and down
      {{1.0, -5000, -5000}, -2500, -1900},
      {{0.5, -5000, 0}, -1200, 0},    // a smaller content keeps 100 of its scaled width
  };
  for (const Case& c : cases) {
    const CanvasTransform out = canvasConfinePan(c.in, 1000, 600, 2600, 2000);
    EXPECT_EQ(out.dx, c.dx);
    EXPECT_EQ(out.dy, c.dy);
    EXPECT_EQ(out.scale, c.in.scale);
  }
}

TEST(EditorRowWidths, SwitchRowCompositeRowAndHintChipClasses) {
  EXPECT_EQ(switchRowLayoutFor(160), SwitchRowLayout::tile);
  EXPECT_EQ(switchRowLayoutFor(159), SwitchRowLayout::compact);
  EXPECT_EQ(switchRowLayoutFor(80), SwitchRowLayout::compact);
  EXPECT_EQ(switchRowLayoutFor(79), SwitchRowLayout::bare);
  EXPECT_FALSE(compositeRowShowsStatusIcon(100));
  EXPECT_TRUE(compositeRowShowsStatusIcon(101));
  EXPECT_FALSE(canvasShowsHintChip(649));
  EXPECT_TRUE(canvasShowsHintChip(650));
}

}  // namespace canvas_board_geometry_test
}  // namespace zedevid

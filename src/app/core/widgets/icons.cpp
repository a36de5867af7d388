/*
 * Builds each icon as a path on a 24-unit square and turns such shapes into pixmaps and icons. The
 * small helpers append lines, polygons, circles, boxes and arcs to a path; the icon functions
 * combine them, and most wrap the result with strokes(), some adding solid dots to its fill
 * afterwards. renderIcon scales a shape to device pixels and paints outline and fill in one
 * colour, and makeIcon calls it for two screen ratios and two states. Coordinates grow to the
 * right and downwards, as in QPainter.
 */
#include "app/core/widgets/icons.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace zedevid {

namespace {

struct Pt {
  qreal x;
  qreal y;
};

// The moveTo starts a new subpath, so separate strokes in one path are not joined to each other.
void line(QPainterPath& p, Pt a, Pt b) {
  p.moveTo(a.x, a.y);
  p.lineTo(b.x, b.y);
}

// Needs at least one point, since the first is read unconditionally. `closed` joins the last point
// to the first with a proper corner instead of two loose ends.
void poly(QPainterPath& p, std::initializer_list<Pt> points, bool closed = false) {
  auto it = points.begin();
  p.moveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) p.lineTo(it->x, it->y);
  if (closed) p.closeSubpath();
}

void circle(QPainterPath& p, Pt c, qreal r) { p.addEllipse(QPointF(c.x, c.y), r, r); }

void box(QPainterPath& p, qreal x, qreal y, qreal w, qreal h, qreal r) { p.addRoundedRect(QRectF(x, y, w, h), r, r); }

// An open arc of the circle at `c`, from `startDeg` over `spanDeg` (counter-clockwise, 0 at 3 o'clock).
void arc(QPainterPath& p, Pt c, qreal r, qreal startDeg, qreal spanDeg) {
  const QRectF rect(c.x - r, c.y - r, 2 * r, 2 * r);
  // Moves to the arc's start first; arcTo alone would draw a line there from wherever the path
  // stood.
  p.arcMoveTo(rect, startDeg);
  p.arcTo(rect, startDeg, spanDeg);
}

// Wraps an outline with an empty fill, which callers may extend afterwards.
IconShape strokes(QPainterPath path) { return IconShape{std::move(path), {}}; }

}  // namespace

IconShape dashboardIcon() {
  QPainterPath p;
  // Two columns, each from 3 to 21, with the tall and short tiles swapped: 9 + 4 + 5 on the left,
  // 5 + 4 + 9 on the right, so the gaps are 4 units everywhere.
  box(p, 3, 3, 7, 9, 1);
  box(p, 14, 3, 7, 5, 1);
  box(p, 14, 12, 7, 9, 1);
  box(p, 3, 16, 7, 5, 1);
  return strokes(p);
}

IconShape strategyHubIcon() {
  // A hub: one node joined to three.
  QPainterPath p;
  circle(p, {12, 12}, 3);
  circle(p, {5, 5}, 2);
  circle(p, {19, 5}, 2);
  circle(p, {12, 20}, 2);
  // Spokes end on the circles' rims, not at their centres: 12 - 3 × 0.707 is about 9.9, and 5 + 2
  // × 0.707 about 6.4.
  line(p, {6.5, 6.5}, {9.9, 9.9});
  line(p, {17.5, 6.5}, {14.1, 9.9});
  line(p, {12, 15}, {12, 18});
  return strokes(p);
}

IconShape backtesterIcon() {
  // A clock turned back: history replayed.
  QPainterPath p;
  // Runs clockwise because the span is negative, from 200° over the top to 6 o'clock, leaving a
  // 70° gap at the lower left. It starts near (3.5, 15), the corner of the arrowhead drawn next.
  arc(p, {12, 12}, 9, 200, -290);
  poly(p, {{3, 10.5}, {3.5, 15}, {8, 14}});
  poly(p, {{12, 7}, {12, 12}, {15, 14}});
  return strokes(p);
}

IconShape portfolioIcon() {
  QPainterPath p;
  box(p, 2, 7, 20, 14, 2);
  // Left open at the bottom: both ends stand on the box's top edge at y = 7.
  poly(p, {{8, 7}, {8, 4}, {16, 4}, {16, 7}});
  line(p, {2, 13}, {22, 13});
  return strokes(p);
}

IconShape vpsIcon() {
  QPainterPath p;
  box(p, 2, 3, 20, 8, 2);
  box(p, 2, 13, 20, 8, 2);
  IconShape shape = strokes(p);
  // Each dot sits at its box's mid-height: 3 + 8 / 2 = 7 and 13 + 8 / 2 = 17.
  circle(shape.fill, {6.5, 7}, 1.2);
  circle(shape.fill, {6.5, 17}, 1.2);
  return shape;
}

IconShape settingsIcon() {
  // A gear: eight teeth around a ring, a hole in the middle.
  QPainterPath p;
  circle(p, {12, 12}, 3);
  constexpr int kTeeth = 8;
  constexpr qreal kOuter = 10, kInner = 7.5, kHalfTooth = 0.22;
  // Each round draws one tooth centred on angle a and the valley up to the next tooth at b. The
  // tips are narrower than the feet (0.7 of the half angle). The last round has b = 2π and so ends
  // at the starting point, where closeSubpath joins the outline.
  for (int i = 0; i < kTeeth; ++i) {
    const qreal a = 2 * std::numbers::pi * i / kTeeth;
    const qreal b = a + 2 * std::numbers::pi / kTeeth;
    const auto at = [](qreal angle, qreal r) { return QPointF(12 + r * std::cos(angle), 12 + r * std::sin(angle)); };
    if (i == 0) p.moveTo(at(a - kHalfTooth, kInner));
    p.lineTo(at(a - kHalfTooth * 0.7, kOuter));
    p.lineTo(at(a + kHalfTooth * 0.7, kOuter));
    p.lineTo(at(a + kHalfTooth, kInner));
    p.lineTo(at(b - kHalfTooth, kInner));
  }
  p.closeSubpath();
  return strokes(p);
}

IconShape whatsNewIcon() {
  // Sparkles: a four-pointed star and a small one.
  QPainterPath p;
  // Tips lie 8 units from the centre (10, 10) and inner corners 1.8 away on both axes; the small
  // star uses 4 and 0.8 around (19, 19).
  poly(p, {{10, 2}, {11.8, 8.2}, {18, 10}, {11.8, 11.8}, {10, 18}, {8.2, 11.8}, {2, 10}, {8.2, 8.2}}, true);
  poly(p, {{19, 15}, {19.8, 18.2}, {23, 19}, {19.8, 19.8}, {19, 23}, {18.2, 19.8}, {15, 19}, {18.2, 18.2}}, true);
  return strokes(p);
}

IconShape guidedTourIcon() {
  // A compass.
  QPainterPath p;
  circle(p, {12, 12}, 10);
  // The needle is symmetric about (12, 12); moving one corner means moving the opposite one.
  poly(p, {{16.2, 7.8}, {14, 14}, {7.8, 16.2}, {10, 10}}, true);
  return strokes(p);
}

IconShape supportIcon() {
  // A life buoy.
  QPainterPath p;
  circle(p, {12, 12}, 10);
  circle(p, {12, 12}, 4);
  // The diagonals span just the ring between the two circles: 12 - 10 × 0.707 is about 4.9, and 12
  // - 4 × 0.707 about 9.2.
  line(p, {4.9, 4.9}, {9.2, 9.2});
  line(p, {14.8, 14.8}, {19.1, 19.1});
  line(p, {14.8, 9.2}, {19.1, 4.9});
  line(p, {4.9, 19.1}, {9.2, 14.8});
  return strokes(p);
}

IconShape moreIcon() {
  IconShape shape;
  // Solid dots only; the stroke path stays empty, so the pen draws nothing.
  for (const qreal x : {5.0, 12.0, 19.0}) circle(shape.fill, {x, 12}, 1.8);
  return shape;
}

IconShape connectBrokerIcon() {
  // A plug.
  QPainterPath p;
  line(p, {9, 2}, {9, 7});
  line(p, {15, 2}, {15, 7});
  poly(p, {{6, 7}, {18, 7}, {18, 11}, {15, 15}, {9, 15}, {6, 11}}, true);
  line(p, {12, 15}, {12, 22});
  return strokes(p);
}

IconShape helpIcon() {
  QPainterPath p;
  circle(p, {12, 12}, 10);
  p.moveTo(9.1, 9);
  // The two curves meet at (14.9, 9.2) and end at 13.5, clear of the dot, whose top is at 15.8.
  p.cubicTo(9.1, 6.5, 14.9, 6.5, 14.9, 9.2);
  p.cubicTo(14.9, 11.2, 12, 11.5, 12, 13.5);
  IconShape shape = strokes(p);
  circle(shape.fill, {12, 17}, 1.2);
  return shape;
}

IconShape closeIcon() {
  QPainterPath p;
  line(p, {6, 6}, {18, 18});
  line(p, {18, 6}, {6, 18});
  return strokes(p);
}

IconShape statusIcon() {
  // A pulse line.
  QPainterPath p;
  poly(p, {{2, 12}, {6, 12}, {9, 4}, {15, 20}, {18, 12}, {22, 12}});
  return strokes(p);
}

IconShape forwardArrowIcon() {
  QPainterPath p;
  poly(p, {{9, 5}, {16, 12}, {9, 19}});
  return strokes(p);
}

IconShape mailIcon() {
  QPainterPath p;
  box(p, 2, 5, 20, 14, 2);
  poly(p, {{2.5, 6.5}, {12, 13}, {21.5, 6.5}});
  return strokes(p);
}

IconShape externalLinkIcon() {
  QPainterPath p;
  poly(p, {{18, 13}, {18, 19}, {16, 21}, {5, 21}, {3, 19}, {3, 8}, {5, 6}, {11, 6}});
  poly(p, {{15, 3}, {21, 3}, {21, 9}});
  line(p, {10, 14}, {21, 3});
  return strokes(p);
}

IconShape lockIcon() {
  QPainterPath p;
  box(p, 3, 11, 18, 11, 2);
  p.moveTo(7, 11);
  p.lineTo(7, 7);
  // The circle's box is centred on (12, 7), so the arc begins at (7, 7), exactly where the left
  // side ended, and passes clockwise over the top to (17, 7).
  p.arcTo(QRectF(7, 2, 10, 10), 180, -180);
  p.lineTo(17, 11);
  return strokes(p);
}

IconShape wrenchIcon() {
  // An open-ended spanner laid diagonally.
  QPainterPath p;
  poly(p, {{14.7, 6.3}, {14.7, 9.3}, {16.7, 9.3}, {17.7, 8.3}});
  // Picks up at the last point of the polygon above, so the two subpaths look like one outline.
  p.moveTo(17.7, 8.3);
  p.cubicTo(21, 9, 22.5, 5, 21, 3.5);
  p.lineTo(18, 6.5);
  p.lineTo(15.5, 6.5);
  p.lineTo(15.5, 4);
  p.lineTo(18.5, 1);
  p.cubicTo(16, 0, 13, 2.5, 14.7, 6.3);
  line(p, {14.7, 9.3}, {4, 20});
  line(p, {16.7, 9.3}, {6, 20});
  arc(p, {5, 19.5}, 1.5, 45, 180);
  return strokes(p);
}

IconShape flaskIcon() {
  QPainterPath p;
  poly(p, {{9, 3}, {15, 3}});
  poly(p, {{10, 3}, {10, 9}, {4.5, 19}, {5.5, 21}, {18.5, 21}, {19.5, 19}, {14, 9}, {14, 3}});
  line(p, {7, 15}, {17, 15});
  return strokes(p);
}

IconShape warningIcon() {
  QPainterPath p;
  poly(p, {{12, 3}, {22, 20}, {2, 20}}, true);
  line(p, {12, 9}, {12, 13.5});
  IconShape shape = strokes(p);
  circle(shape.fill, {12, 16.8}, 1.2);
  return shape;
}

IconShape paletteIcon() {
  QPainterPath p;
  p.moveTo(12, 2);
  p.cubicTo(6.5, 2, 2, 6.5, 2, 12);
  p.cubicTo(2, 17.5, 6.5, 22, 12, 22);
  p.cubicTo(13.5, 22, 14, 21, 13.5, 19.5);
  p.cubicTo(13, 18, 14, 16.5, 15.5, 16.5);
  p.lineTo(18, 16.5);
  p.cubicTo(20.5, 16.5, 22, 14.5, 22, 12);
  p.cubicTo(22, 6.5, 17.5, 2, 12, 2);
  IconShape shape = strokes(p);
  // Pt is spelled out because the loop cannot deduce an element type from bare braces.
  for (const Pt c : {Pt{7.5, 11}, Pt{10.5, 6.8}, Pt{15.5, 7.5}}) circle(shape.fill, c, 1.3);
  return shape;
}

IconShape keyIcon() {
  QPainterPath p;
  circle(p, {7.5, 15.5}, 4.5);
  // The shaft starts on the ring's rim and follows x + y = 23; both teeth begin on that line, at
  // (15.5, 7.5) and (18.5, 4.5).
  line(p, {10.7, 12.3}, {21, 2});
  poly(p, {{15.5, 7.5}, {18.5, 10.5}});
  poly(p, {{18.5, 4.5}, {21, 7}});
  return strokes(p);
}

IconShape languageIcon() {
  // A globe.
  QPainterPath p;
  circle(p, {12, 12}, 10);
  line(p, {2, 12}, {22, 12});
  // As tall as the outer circle and 8 wide, so it touches the circle at top and bottom.
  p.addEllipse(QRectF(8, 2, 8, 20));
  return strokes(p);
}

IconShape bellIcon() {
  QPainterPath p;
  p.moveTo(6, 16);
  p.lineTo(6, 10);
  p.cubicTo(6, 6.5, 8.7, 4, 12, 4);
  p.cubicTo(15.3, 4, 18, 6.5, 18, 10);
  p.lineTo(18, 16);
  p.lineTo(20, 18);
  p.lineTo(4, 18);
  p.closeSubpath();
  // The lower half of a circle: from 9 o'clock counter-clockwise through 6 o'clock, hanging below
  // the rim at y = 18.
  arc(p, {12, 20}, 2, 180, 180);
  return strokes(p);
}

IconShape shieldIcon() {
  QPainterPath p;
  p.moveTo(12, 2);
  p.lineTo(20, 5);
  p.lineTo(20, 11);
  p.cubicTo(20, 16, 16.5, 19.8, 12, 22);
  p.cubicTo(7.5, 19.8, 4, 16, 4, 11);
  p.lineTo(4, 5);
  p.closeSubpath();
  return strokes(p);
}

IconShape importIcon() {
  // A tray with an arrow coming down into it.
  QPainterPath p;
  poly(p, {{3, 15}, {3, 19}, {5, 21}, {19, 21}, {21, 19}, {21, 15}});
  line(p, {12, 3}, {12, 15});
  poly(p, {{7, 10}, {12, 15}, {17, 10}});
  return strokes(p);
}

IconShape bookIcon() {
  QPainterPath p;
  // The two pages mirror each other about x = 12 and share the edge from (12, 7) to (12, 21) as
  // the spine.
  poly(p, {{2, 4}, {8, 4}, {12, 7}, {12, 21}, {8, 18}, {2, 18}}, true);
  poly(p, {{22, 4}, {16, 4}, {12, 7}, {12, 21}, {16, 18}, {22, 18}}, true);
  return strokes(p);
}

IconShape videoIcon() {
  // A screen with a play mark: the triangle is solid.
  QPainterPath outline;
  box(outline, 2, 5, 20, 14, 4);
  QPainterPath play;
  poly(play, {{10, 9}, {15.5, 12}, {10, 15}}, true);
  // The triangle goes to the fill part, so it is painted solid without the pen's extra width.
  return IconShape{outline, play};
}

IconShape backArrowIcon() {
  QPainterPath p;
  line(p, {20, 12}, {4, 12});
  poly(p, {{10, 6}, {4, 12}, {10, 18}});
  return strokes(p);
}

IconShape logoutIcon() {
  QPainterPath p;
  poly(p, {{9, 21}, {5, 21}, {3, 19}, {3, 5}, {5, 3}, {9, 3}});
  poly(p, {{16, 7}, {21, 12}, {16, 17}});
  line(p, {21, 12}, {9, 12});
  return strokes(p);
}

IconShape trashIcon() {
  QPainterPath p;
  line(p, {3, 6}, {21, 6});
  poly(p, {{8, 6}, {8, 3}, {16, 3}, {16, 6}});
  poly(p, {{5, 6}, {6, 21}, {18, 21}, {19, 6}});
  line(p, {10, 11}, {10, 17});
  line(p, {14, 11}, {14, 17});
  return strokes(p);
}

IconShape promotionIcon() {
  // A megaphone.
  QPainterPath p;
  poly(p, {{3, 10}, {3, 14}, {7, 14}, {18, 19}, {18, 5}, {7, 10}}, true);
  line(p, {7, 10}, {7, 14});
  poly(p, {{7, 14}, {9, 20}, {12, 20}, {11, 15.8}});
  line(p, {21, 10}, {21, 14});
  return strokes(p);
}

IconShape inboxIcon() {
  QPainterPath p;
  poly(p, {{2, 12}, {8, 12}, {10, 15}, {14, 15}, {16, 12}, {22, 12}});
  poly(p, {{5.5, 5}, {18.5, 5}, {22, 12}, {22, 18}, {20, 20}, {4, 20}, {2, 18}, {2, 12}}, true);
  return strokes(p);
}

IconShape checkAllIcon() {
  QPainterPath p;
  poly(p, {{2, 12}, {7, 17}, {17, 7}});
  // Just a stub of the second tick's short arm is drawn, so it does not cross the first tick.
  poly(p, {{12, 16}, {13, 17}, {22, 7}});
  return strokes(p);
}

IconShape plusIcon() {
  QPainterPath p;
  line(p, {12, 5}, {12, 19});
  line(p, {5, 12}, {19, 12});
  return strokes(p);
}

IconShape sparkleIcon() {
  // A four-pointed star with a small one beside it.
  QPainterPath p;
  poly(p, {{10, 3}, {12, 9}, {18, 11}, {12, 13}, {10, 19}, {8, 13}, {2, 11}, {8, 9}}, true);
  line(p, {19, 3}, {19, 7});
  line(p, {17, 5}, {21, 5});
  return strokes(p);
}

IconShape exportIcon() {
  // A tray with an arrow leaving it.
  QPainterPath p;
  poly(p, {{3, 15}, {3, 19}, {5, 21}, {19, 21}, {21, 19}, {21, 15}});
  // Tray and shaft match importIcon; the direction shows in the arrowhead, here at the top end.
  line(p, {12, 15}, {12, 3});
  poly(p, {{7, 8}, {12, 3}, {17, 8}});
  return strokes(p);
}

IconShape candleIcon() {
  // A candle: its body between two wicks.
  QPainterPath p;
  line(p, {12, 2}, {12, 6});
  poly(p, {{8, 6}, {16, 6}, {16, 17}, {8, 17}}, true);
  line(p, {12, 17}, {12, 22});
  return strokes(p);
}

IconShape indicatorIcon() {
  // A curve rising over a baseline.
  QPainterPath p;
  poly(p, {{3, 17}, {8, 11}, {12, 14}, {17, 6}, {21, 9}});
  line(p, {3, 21}, {21, 21});
  return strokes(p);
}

IconShape numberIcon() {
  // The number sign.
  QPainterPath p;
  line(p, {10, 3}, {8, 21});
  line(p, {16, 3}, {14, 21});
  line(p, {4, 9}, {20, 9});
  line(p, {4, 15}, {20, 15});
  return strokes(p);
}

QPixmap renderIcon(const IconShape& shape, const QColor& color, int size, qreal devicePixelRatio) {
  // Size 20 at ratio 1.5 gives 30 pixels and a scale of 1.25, so the 2-unit pen is 2.5 pixels
  // wide. At least one pixel keeps the pixmap from being null, which could not be painted on.
  const int pixels = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(static_cast<qreal>(pixels) / kIconGrid, static_cast<qreal>(pixels) / kIconGrid);
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  // Without a brush, outlines stay hollow; open paths would otherwise be filled as if closed.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape.stroke);
  // No pen for the solid parts, or every dot would grow by half the pen's width.
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(shape.fill);
  painter.end();
  // Set after painting: a painter on a pixmap that already has a ratio applies it too, and the
  // drawing would be scaled twice.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon makeIcon(const IconShape& shape, const QColor& color, const QColor& checkedColor, int size) {
  QIcon icon;
  // Size 20 gives pixmaps of 20 and 40 pixels for each state, so ordinary and double-density
  // screens both find one drawn at their own resolution.
  for (const qreal ratio : {1.0, 2.0}) {
    icon.addPixmap(renderIcon(shape, color, size, ratio), QIcon::Normal, QIcon::Off);
    icon.addPixmap(renderIcon(shape, checkedColor, size, ratio), QIcon::Normal, QIcon::On);
  }
  return icon;
}

}  // namespace zedevid

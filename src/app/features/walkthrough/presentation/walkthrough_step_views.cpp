/*
 * Builds one walkthrough step from constant texts and sample figures, taking language and colours
 * from the screen's context. The view's constructor lays out labels, then creates the
 * illustration, which repaints its whole picture on each paint event with the line, box and pill
 * helpers at the top. While painting, a running y carries the position from block to block, so the
 * order of drawing calls is also the layout. Fixed heights, painted blocks and the clone button's
 * position are tied by plain numbers and have to change together. Neither class has a setter, so
 * another step, language or theme needs a new view.
 */
#include "app/features/walkthrough/presentation/walkthrough_step_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/walkthrough/application/walkthrough_texts.h"
#include "app/features/walkthrough/presentation/walkthrough_texts.h"
#include "domain/core/event_loop.h"

namespace zedevid {

namespace wt = walkthrough_texts;

namespace {

// These three accents are the same in every theme; the colours below follow the context's style.
const QColor kProfitGreen(0x10, 0xB9, 0x81);
const QColor kWarningOrange(0xF9, 0x73, 0x16);
const QColor kAlertRed(0xEF, 0x44, 0x44);

// A context may come without a style, so each of these helpers carries its own fallback colour,
// and drawing code can ask for a colour without testing the pointer.
QColor stepPrimary(const ScreenContext& c) { return c.style ? toQColor(c.style->primary) : QColor(0x63, 0x66, 0xf1); }
QColor stepSecondary(const ScreenContext& c) { return c.style ? toQColor(c.style->secondary) : QColor(0x94, 0xa3, 0xb8); }
// Without a style this ends at the secondary fallback, so the second condition box and the
// operator pill of the forge picture then share one colour.
QColor stepTertiary(const ScreenContext& c) { return c.style ? toQColor(c.style->tertiary) : stepSecondary(c); }
QColor stepText(const ScreenContext& c) { return c.style ? toQColor(c.style->onSurface) : QColor(0xe5, 0xe7, 0xeb); }
QColor stepMuted(const ScreenContext& c) { return c.style ? toQColor(c.style->textMuted) : QColor(0x9c, 0xa3, 0xaf); }
QColor stepInfo(const ScreenContext& c) { return c.style ? toQColor(c.style->info) : QColor(0x38, 0xbd, 0xf8); }
QColor stepSurface(const ScreenContext& c) { return c.style ? toQColor(c.style->surfaceContainer) : QColor(0x1e, 0x29, 0x3b); }
QColor stepOutline(const ScreenContext& c) { return c.style ? toQColor(c.style->outlineVariant) : QColor(0x47, 0x55, 0x69); }

// Works on its own copy and replaces the alpha instead of scaling it: a colour that is already
// translucent comes out at exactly the given alpha.
QColor faded(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// A feature without an accent counts as profit green. The return after the switch only serves a
// value outside the three enumerators.
QColor accentOf(std::optional<WalkthroughAccent> accent) {
  if (!accent) return kProfitGreen;
  switch (*accent) {
    case WalkthroughAccent::alertRed: return kAlertRed;
    case WalkthroughAccent::warningOrange: return kWarningOrange;
    case WalkthroughAccent::profitGreen: return kProfitGreen;
  }
  return kProfitGreen;
}

// The forge and cockpit steps take the theme's primary through the default case, and so would a
// step added later.
QColor badgeAccent(WalkthroughStep step, const ScreenContext& c) {
  switch (step) {
    case WalkthroughStep::timeMachine: return kProfitGreen;
    case WalkthroughStep::youtubeCommunity: return kAlertRed;
    default: return stepPrimary(c);
  }
}

// The caption of an illustration: English and Russian only.
QString captionText(const Tr& caption, Language l) { return qs(caption.in(l == Language::ru ? Language::ru : Language::en)); }

// The painter fills what a font leaves unset from the widget's font, letter spacing of its text
// style included: the fonts set it, so a text is drawn as wide as it was measured.
QFont monoFont(int pixelSize, bool bold = false) {
  QFont font(QStringLiteral("monospace"));
  // The hint lets Qt choose another fixed-pitch font where no family answers to the name.
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  font.setWordSpacing(0);
  return font;
}

// Names no family, so the painter fills that in from the widget. Widths are measured only for
// monoFont in this code; plainFont texts get boxes cut from the available width instead.
QFont plainFont(int pixelSize, bool bold = false) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  font.setWordSpacing(0);
  return font;
}

// Room for `text` in `font`, whole pixels up: the int advance rounds each glyph down.
double textWidth(const QFont& font, const QString& text) { return std::ceil(QFontMetricsF(font).horizontalAdvance(text)); }

// One line of text in `box`, cut with an ellipsis.
void lineIn(QPainter& p, const QRectF& box, const QString& text, const QColor& color, const QFont& font,
            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  // The font has to be set before the text is shortened, because p.fontMetrics() measures with the
  // painter's current font. Rounding the width up keeps a fractional box from cutting a text that
  // just fits: a box 100.4 wide allows 101.
  p.setFont(font);
  p.setPen(color);
  p.drawText(box, align, p.fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(std::ceil(box.width()))));
}

// Leaves its pen and brush on the painter. Code that draws a bare shape afterwards has to set
// Qt::NoPen first, or the shape gets this border.
void boxIn(QPainter& p, const QRectF& box, const QColor& border, const QColor& fill, double radius = 10) {
  p.setPen(QPen(border, 1));
  p.setBrush(fill);
  p.drawRoundedRect(box, radius, radius);
}

// Half the height as radius gives round ends. The text loses 8 pixels on each side, so callers
// measure it in this same monoFont(10, true) and add at least 16; with less, the text would end in
// an ellipsis.
void pillIn(QPainter& p, const QRectF& box, const QString& text, const QColor& color) {
  boxIn(p, box, faded(color, 0.4), faded(color, 0.15), box.height() / 2);
  lineIn(p, box.adjusted(8, 0, -8, 0), text, color, monoFont(10, true), Qt::AlignCenter);
}

// These heights are the room the painter's fixed offsets count on, so a block added to a picture
// may need a larger number here. They serve as both the minimum height and the size hint.
int illustrationHeight(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge: return 330;
    case WalkthroughStep::timeMachine: return 320;
    case WalkthroughStep::multiBrokerCockpit: return 330;
    case WalkthroughStep::youtubeCommunity: return 330;
  }
  return 320;
}

}  // namespace

// Writing the tests as !(w > 0) also turns away NaN, for which every comparison is false.
QPainterPath walkthroughEquityCurve(double w, double h, bool closed) {
  QPainterPath path;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return path;
  // The points are fractions of the area with y counted downwards, so going from 0.85 to 0.15 is a
  // climb, with a small dip from 0.65 to 0.68. The first x must stay 0 and the last 1.0, or the
  // closing lines would no longer drop straight down at the edges.
  static constexpr std::array<std::pair<double, double>, 8> kPoints{{{0, 0.85}, {0.15, 0.78}, {0.30, 0.65}, {0.45, 0.68},
                                                                     {0.60, 0.45}, {0.75, 0.35}, {0.90, 0.22}, {1.0, 0.15}}};
  path.moveTo(kPoints[0].first * w, kPoints[0].second * h);
  for (std::size_t i = 1; i < kPoints.size(); ++i) {
    const QPointF p(kPoints[i - 1].first * w, kPoints[i - 1].second * h);
    const QPointF c(kPoints[i].first * w, kPoints[i].second * h);
    // Both control points sit halfway across, each at the height of its own end, which makes the
    // joints smooth. In a 100 by 100 area the first segment goes from (0, 85) to (15, 78) with
    // control points (7.5, 85) and (7.5, 78).
    const double mid = (p.x() + c.x()) / 2;
    path.cubicTo(QPointF(mid, p.y()), QPointF(mid, c.y()), c);
  }
  if (closed) {
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
  }
  return path;
}

// The loop is borrowed and may be null; it is used only to time the preview message. The clone
// button is created for the community step alone, so clone_ stays null for the others and has to
// be tested before use.
WalkthroughIllustration::WalkthroughIllustration(WalkthroughStep step, const ScreenContext& context, bool desktop,
                                                 EventLoop* loop, QWidget* parent)
    : QWidget(parent), step_(step), context_(context), desktop_(desktop), loop_(loop) {
  setObjectName(QStringLiteral("walkthroughIllustration"));
  setMinimumHeight(illustrationHeight(step));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (step == WalkthroughStep::youtubeCommunity) {
    clone_ = new QPushButton(qs(wt::kClone.in(context.language)), this);
    clone_->setObjectName(QStringLiteral("walkthroughClone"));
    // Without focus a click on the button leaves the keyboard with the screen, whose arrow, Enter
    // and Escape keys drive the walkthrough.
    clone_->setFocusPolicy(Qt::NoFocus);
    // One arg() call fills both %1 places, so text and border share the colour.
    clone_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 8px; padding: 6px; background: transparent; }")
                              .arg(stepPrimary(context).name()));
    connect(clone_, &QPushButton::clicked, this, [this] { showPreview(); });
  }
}

// The height is binding because the vertical policy is Fixed; the width of 440 is only a
// preference, as the horizontal policy is Expanding.
QSize WalkthroughIllustration::sizeHint() const { return QSize(440, illustrationHeight(step_)); }

void WalkthroughIllustration::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Places the button over the lower part of the painted strategy card. At the height of 330 it
  // covers 268 to 300, while the card is painted from 127 to 311; changing the card's offsets in
  // paintEvent means checking these numbers too.
  if (clone_ != nullptr) clone_->setGeometry(32, height() - 62, width() - 64, 32);
}

// The label belongs to the top-level window, so it floats over the whole screen and does not go
// away with this illustration. It is looked up by object name, so a click while it is still up
// reuses the label instead of stacking a second one.
void WalkthroughIllustration::showPreview() {
  // The preview message only: nothing is created, copied or opened.
  QWidget* window = this->window();
  auto* message = window->findChild<QLabel*>(QStringLiteral("walkthroughPreviewMessage"));
  if (message == nullptr) {
    message = new QLabel(window);
    message->setObjectName(QStringLiteral("walkthroughPreviewMessage"));
    message->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 8px; padding: 10px 16px; }")
                               .arg(stepPrimary(context_).name()));
  }
  message->setText(qs(wt::kPreview.in(context_.language)));
  // The move below reads the label's size, so the size must first follow the new text. In a 1200
  // by 800 window a 400 by 40 label lands at x 400 and y 664.
  message->adjustSize();
  message->move((window->width() - message->width()) / 2, window->height() - message->height() - 96);
  // A child added to a window that is already visible stays hidden until shown, and raising it
  // puts it above its siblings.
  message->show();
  message->raise();
  if (loop_ != nullptr) {
    // The label can be gone before the two seconds are over, with its window or through the
    // callback of an earlier click. The guarded pointer then reads null and the callback does
    // nothing. The callback does not capture this, so the illustration may go first as well.
    QPointer<QLabel> shown(message);
    loop_->schedule(seconds(2), [shown] {
      if (shown) shown->deleteLater();
    });
  }
}

// Draws the panel and header shared by all steps, then the body of the current one. Every position
// derives from left, right, inner and y: at the hinted width of 440 they start as 17, 423, 406 and
// 49.
void WalkthroughIllustration::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Language l = context_.language;
  const QColor primary = stepPrimary(context_);
  const QColor text = stepText(context_);
  const QColor muted = stepMuted(context_);
  // Leaves one pixel for the border and five at the bottom, where the shadow, shifted down by 4,
  // still has to fit inside the widget.
  const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -5);
  // The frame: a translucent panel with a soft shadow below.
  p.setPen(Qt::NoPen);
  // The shadow goes first, so the nearly opaque panel covers all of it but the strip below.
  p.setBrush(QColor(0, 0, 0, 60));
  p.drawRoundedRect(frame.translated(0, 4), 14, 14);
  boxIn(p, frame, faded(stepOutline(context_), 0.5), faded(stepSurface(context_), 0.92), 14);

  // Both pointers are dereferenced below without a test, so each step needs its case in this
  // switch.
  const Tr* caption = nullptr;
  const Tr* pill = nullptr;
  QColor lead = kProfitGreen;
  switch (step_) {
    case WalkthroughStep::theForge: caption = &wt::kForgeCaption, pill = &wt::kForgePill; break;
    case WalkthroughStep::timeMachine: caption = &wt::kLedgerCaption, pill = &wt::kLedgerPill; break;
    case WalkthroughStep::multiBrokerCockpit: caption = &wt::kGatewayCaption, pill = &wt::kGatewayPill, lead = stepInfo(context_); break;
    case WalkthroughStep::youtubeCommunity: caption = &wt::kHubCaption, pill = &wt::kHubPill, lead = kAlertRed; break;
  }
  const double left = frame.left() + 16;
  const double right = frame.right() - 16;
  const double inner = right - left;
  // Header: a dot, the caption and, on the desktop, the status pill.
  p.setPen(Qt::NoPen);
  p.setBrush(lead);
  p.drawEllipse(QPointF(left + 4, frame.top() + 22), 4, 4);
  // The caption gets whatever the pill leaves. At 440 wide without a pill its box is 392 wide; a
  // pill of 200 starts at 223, which ends the caption at 215 and leaves it 184.
  double captionRight = right;
  if (desktop_) {
    const QString pillText = qs(pill->in(l));
    const double pillWidth = textWidth(monoFont(10, true), pillText) + 20;
    pillIn(p, QRectF(right - pillWidth, frame.top() + 12, pillWidth, 20), pillText, kProfitGreen);
    captionRight = right - pillWidth - 8;
  }
  lineIn(p, QRectF(left + 14, frame.top() + 12, captionRight - left - 14, 20), captionText(*caption, l), muted, monoFont(11, true));
  double y = frame.top() + 48;

  switch (step_) {
    case WalkthroughStep::theForge: {
      // Both lambdas hold y by reference and move it past what they drew, so calling them in order
      // stacks the pieces without gaps.
      const auto node = [&](const Tr& label, const Tr& expression, const QColor& accent) {
        const QRectF box(left, y, inner, 50);
        boxIn(p, box, accent, faded(accent, 0.08));
        lineIn(p, QRectF(left + 12, y + 6, inner - 24, 16), qs(label.in(l)), accent, monoFont(10, true));
        lineIn(p, QRectF(left + 12, y + 24, inner - 24, 20), qs(expression.in(l)), text, plainFont(13, true));
        y += 50;
      };
      const auto connector = [&] {
        p.fillRect(QRectF(left + inner / 2 - 1, y, 2, 16), primary);
        y += 16;
      };
      // Traced from y 49: node to 99, connector to 115, operator pill to 137, connector to 153,
      // node to 203, then 12 of space and the trigger box from 215 to 271. The frame ends at 325.
      node(wt::kNode1Label, wt::kNode1, primary);
      connector();
      const QString op = qs(wt::kOperator.in(l));
      const double opWidth = textWidth(monoFont(10, true), op) + 24;
      pillIn(p, QRectF(left + (inner - opWidth) / 2, y, opWidth, 22), op, stepSecondary(context_));
      y += 22;
      connector();
      node(wt::kNode2Label, wt::kNode2, stepTertiary(context_));
      y += 12;
      const QRectF trigger(left, y, inner, 56);
      boxIn(p, trigger, faded(kProfitGreen, 0.5), faded(kProfitGreen, 0.12));
      // boxIn left its border pen set; without this reset the dot would get an outline.
      p.setPen(Qt::NoPen);
      p.setBrush(kProfitGreen);
      p.drawEllipse(QPointF(left + 24, y + 28), 12, 12);
      lineIn(p, QRectF(left + 46, y + 8, inner - 58, 18), qs(wt::kTrigger.in(l)), kProfitGreen, monoFont(10, true));
      lineIn(p, QRectF(left + 46, y + 28, inner - 58, 20), qs(wt::kOrder.in(l)), text, plainFont(12));
      break;
    }
    case WalkthroughStep::timeMachine: {
      // Labels are translated, while the values are plain ASCII and read the same in every
      // language.
      struct Kpi {
        const Tr* label;
        const char* value;
        QColor border;
      };
      const Kpi kpis[] = {{&wt::kNetProfit, "+28.4% (+1,842 p)", kProfitGreen},
                          {&wt::kWinRate, "68.4% (97W/45L)", primary},
                          {&wt::kProfitFactor, "2.31", text},
                          {&wt::kMaxDrawdown, "4.1%", kWarningOrange}};
      // A wrapping row of chips, 8 apart.
      double x = left;
      for (const Kpi& kpi : kpis) {
        const QString label = qs(kpi.label->in(l));
        const QString value = QString::fromLatin1(kpi.value);
        // A chip is as wide as the wider of its two lines, each measured in the font it is drawn
        // in, plus 10 of padding on both sides.
        const double width = std::max(textWidth(monoFont(9), label),
                                      textWidth(monoFont(12, true), value)) + 20;
        // With left 17, right 423 and chips 150 wide, the chips start at 17 and 175; the third
        // would end at 483 and so moves to the next row. The test x > left keeps a chip wider than
        // the row where it is, since wrapping it would only leave an empty row.
        if (x + width > right && x > left) {
          x = left;
          y += 48;
        }
        boxIn(p, QRectF(x, y, width, 40), kpi.border, Qt::transparent, 8);
        lineIn(p, QRectF(x + 10, y + 4, width - 20, 14), label, muted, monoFont(9));
        lineIn(p, QRectF(x + 10, y + 18, width - 20, 18), value, text, monoFont(12, true));
        x += width + 8;
      }
      y += 52;
      const QRectF chart(left, y, inner, 160);
      boxIn(p, chart, faded(stepOutline(context_), 0.4), faded(QColor(0, 0, 0), 0.15), 8);
      const QRectF area = chart.adjusted(8, 8, -8, -8);
      // The curve is computed from the origin, so the origin moves to the plot area until
      // restore(). Without the restore, the tags and the footer would be drawn shifted.
      p.save();
      p.translate(area.topLeft());
      const QColor grid = faded(stepOutline(context_), 0.15);
      p.setPen(QPen(grid, 1));
      // Five lines for four equal bands: the area is 160 less 16 high, so they fall at 0, 36, 72,
      // 108 and 144.
      for (int i = 0; i <= 4; ++i) p.drawLine(QPointF(0, area.height() * i / 4), QPointF(area.width(), area.height() * i / 4));
      QLinearGradient fill(0, 0, 0, area.height());
      fill.setColorAt(0, faded(kProfitGreen, 0.30));
      fill.setColorAt(1, faded(kProfitGreen, 0.0));
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      // The closed form carries only the gradient. The line is stroked separately on the open
      // form, so no stroke runs down the sides or along the bottom.
      p.drawPath(walkthroughEquityCurve(area.width(), area.height(), true));
      // drawPath fills an open path as if it were closed, so a brush left in place would paint the
      // gradient a second time.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kProfitGreen, 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawPath(walkthroughEquityCurve(area.width(), area.height(), false));
      p.restore();
      const QString buy = qs(wt::kBuyTag.in(l));
      const QString sell = qs(wt::kSellTag.in(l));
      const double buyWidth = textWidth(monoFont(10, true), buy) + 16;
      const double sellWidth = textWidth(monoFont(10, true), sell) + 16;
      pillIn(p, QRectF(chart.right() - 40 - buyWidth, chart.top() + 18, buyWidth, 20), buy, kProfitGreen);
      pillIn(p, QRectF(chart.left() + 60, chart.bottom() - 30 - 20, sellWidth, 20), sell, primary);
      y += 168;
      const QString bias = qs(wt::kZeroBias.in(l));
      // The tick and its space are added only when drawing, so the extra 18 has to hold them as
      // well.
      const double biasWidth = textWidth(monoFont(10, true), bias) + 18;
      lineIn(p, QRectF(left, y, inner - biasWidth - 8, 18), qs(wt::kLedgerFooter.in(l)), muted, monoFont(10));
      lineIn(p, QRectF(right - biasWidth, y, biasWidth, 18), QStringLiteral("✓ ") + bias, kProfitGreen, monoFont(10, true),
             Qt::AlignRight | Qt::AlignVCenter);
      break;
    }
    case WalkthroughStep::multiBrokerCockpit: {
      struct Row {
        const char* name;
        const char* protocol;
        const char* latency;
        const char* balance;
        int bots;
        QColor status;
      };
      const Row rows[] = {{"Interactive Brokers", "FIX 4.4 / Native API", "4ms", "125,450.00 USD", 3, kProfitGreen},
                          {"IG Markets Direct", "Streaming Lightstreamer", "12ms", "50,200.00 EUR", 1, kProfitGreen},
                          {"Bybit.com", "REST / WebSocket L2", "1ms", "25,000.00 USDT", 0, primary}};
      for (const Row& row : rows) {
        const QRectF box(left, y, inner, 46);
        boxIn(p, box, faded(stepOutline(context_), 0.5), faded(QColor(0, 0, 0), 0.12), 8);
        p.setPen(Qt::NoPen);
        // A faint disc of radius 7 under a solid one of radius 4 makes the glow around the status
        // dot.
        p.setBrush(faded(row.status, 0.35));
        p.drawEllipse(QPointF(left + 14, y + 23), 7, 7);
        p.setBrush(row.status);
        p.drawEllipse(QPointF(left + 14, y + 23), 4, 4);
        // Name and protocol keep to the left half, balance and latency to the right, so a long
        // text is cut in its own half instead of running into the other.
        const double half = inner / 2;
        lineIn(p, QRectF(left + 28, y + 5, half - 32, 18), QString::fromLatin1(row.name), text, plainFont(13, true));
        lineIn(p, QRectF(left + 28, y + 23, half - 32, 16), QString::fromLatin1(row.protocol), muted, monoFont(10));
        lineIn(p, QRectF(left + half, y + 5, half - 12, 18), QString::fromLatin1(row.balance), text, monoFont(12, true),
               Qt::AlignRight | Qt::AlignVCenter);
        // The spaces come from the translated pieces, giving for the first row "Latency: 4ms • 3
        // bot(s)".
        const QString line = qs(wt::kLatency.in(l)) + QString::fromLatin1(row.latency) + QStringLiteral(" • ") +
                             QString::number(row.bots) + qs(wt::kBots.in(l));
        lineIn(p, QRectF(left + half, y + 23, half - 12, 16), line, muted, monoFont(10), Qt::AlignRight | Qt::AlignVCenter);
        y += 54;
      }
      y += 8;
      // Three rows of 54 from y 49 and 8 more put this panel at 219, ending at 307.
      const QRectF risk(left, y, inner, 88);
      boxIn(p, risk, primary, faded(primary, 0.06));
      const QString routing = qs(wt::kRouting.in(l));
      const double routingWidth = textWidth(monoFont(10, true), routing) + 4;
      // The 32 is 12 of padding at each side and a gap of 8 before the routing text.
      lineIn(p, QRectF(left + 12, y + 8, inner - routingWidth - 32, 16), captionText(wt::kRiskCaption, l), primary, monoFont(10, true));
      lineIn(p, QRectF(right - 12 - routingWidth, y + 8, routingWidth, 16), routing, muted, monoFont(10, true),
             Qt::AlignRight | Qt::AlignVCenter);
      const double half = inner / 2;
      p.fillRect(QRectF(left + half, y + 40, 1, 28), stepOutline(context_));
      lineIn(p, QRectF(left + 12, y + 34, half - 24, 14), qs(wt::kExposure.in(l)), muted, plainFont(11));
      lineIn(p, QRectF(left + 12, y + 50, half - 24, 24), QStringLiteral("2.0% ") + qs(wt::kPerPosition.in(l)), text, monoFont(14, true));
      lineIn(p, QRectF(left + half + 12, y + 34, half - 24, 14), qs(wt::kBreaker.in(l)), muted, plainFont(11));
      lineIn(p, QRectF(left + half + 12, y + 50, half - 24, 24), QStringLiteral("-3.0% ") + qs(wt::kMaxDrawdown.in(l)),
             kAlertRed, monoFont(14, true));
      break;
    }
    case WalkthroughStep::youtubeCommunity: {
      const QRectF address(left, y, inner, 36);
      boxIn(p, address, kAlertRed, faded(kAlertRed, 0.06), 8);
      const QString extract = qs(wt::kExtract.in(l));
      const double extractWidth = textWidth(monoFont(10, true), extract) + 20;
      p.setPen(Qt::NoPen);
      p.setBrush(kAlertRed);
      p.drawRoundedRect(QRectF(left + 10, y + 11, 18, 14), 4, 4);
      // The text starts 36 in and gives up 52 more than the pill's width, so it ends 8 before the
      // pill and is cut there.
      lineIn(p, QRectF(left + 36, y, inner - extractWidth - 52, 36),
             QStringLiteral("https://video.example/watch?v=triple-ema-scalping"), text, monoFont(11));
      pillIn(p, QRectF(right - extractWidth - 8, y + 8, extractWidth, 20), extract, kAlertRed);
      y += 44;
      lineIn(p, QRectF(left, y, inner, 18), QStringLiteral("✓ ") + qs(wt::kExtracted.in(l)), kProfitGreen, plainFont(12));
      y += 34;
      // Reaches to 14 above the frame's bottom instead of having a height of its own. The clone
      // button is a child widget and so appears on top of this painting.
      const QRectF card(left, y, inner, frame.bottom() - 14 - y);
      boxIn(p, card, primary, faded(primary, 0.05));
      const QString free = qs(wt::kFree.in(l));
      const double freeWidth = textWidth(monoFont(10, true), free) + 20;
      lineIn(p, QRectF(left + 12, y + 10, inner - freeWidth - 32, 20), qs(wt::kSampleStrategy.in(l)), text, plainFont(14, true));
      pillIn(p, QRectF(right - 12 - freeWidth, y + 10, freeWidth, 20), free, kProfitGreen);
      lineIn(p, QRectF(left + 12, y + 34, inner - 24, 16), qs(wt::kAuthor.in(l)), muted, plainFont(11));
      // Three equal columns inside 12 of padding, about 127 wide for an inner width of 406. Left,
      // centre and right alignment keep the outer texts on the card's padding.
      const double third = (inner - 24) / 3;
      const double fy = y + 60;
      lineIn(p, QRectF(left + 12, fy, third, 14), qs(wt::kVerifiedPips.in(l)), muted, plainFont(10));
      lineIn(p, QRectF(left + 12, fy + 14, third, 24), qs(wt::kPipsValue.in(l)),
             context_.style ? toQColor(context_.style->success) : kProfitGreen, monoFont(16, true));
      lineIn(p, QRectF(left + 12 + third, fy, third, 14), qs(wt::kWinRate.in(l)), muted, plainFont(10), Qt::AlignCenter);
      lineIn(p, QRectF(left + 12 + third, fy + 14, third, 24), QStringLiteral("71.2%"), text, monoFont(14, true), Qt::AlignCenter);
      lineIn(p, QRectF(left + 12 + 2 * third, fy, third, 14), qs(wt::kProfitFactor.in(l)), muted, plainFont(10),
             Qt::AlignRight | Qt::AlignVCenter);
      lineIn(p, QRectF(left + 12 + 2 * third, fy + 14, third, 24), QStringLiteral("2.45"), text, monoFont(14, true),
             Qt::AlignRight | Qt::AlignVCenter);
      break;
    }
  }
}

// Everything created here has a parent, so deleting the view frees it all. The desktop flag picks
// the title size, the layout and the pill, and is not read again on a resize.
WalkthroughStepView::WalkthroughStepView(WalkthroughStep step, const ScreenContext& context, bool desktop, EventLoop* loop,
                                         QWidget* parent)
    : QWidget(parent), sideBySide_(desktop) {
  setObjectName(QStringLiteral("walkthroughStepView"));
  const Language l = context.language;
  auto* textColumn = new QWidget(this);
  auto* column = new QVBoxLayout(textColumn);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QColor accent = badgeAccent(step, context);
  auto* badge = new QLabel(qs(walkthroughBadge(step).in(l)), textColumn);
  badge->setObjectName(QStringLiteral("walkthroughCategoryBadge"));
  // The HexArgb form keeps the alpha in the style sheet, where plain name() would drop it: alert
  // red at 0.4 becomes #66ef4444.
  badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 10px; "
                                      "padding: 3px 10px; font-size: 11px; font-weight: 700; }")
                           .arg(accent.name(), faded(accent, 0.12).name(QColor::HexArgb), faded(accent, 0.4).name(QColor::HexArgb)));
  // The alignment keeps the badge at its own width; without it the layout would stretch it across
  // the column.
  column->addWidget(badge, 0, Qt::AlignLeft);
  column->addSpacing(12);
  auto* title = new QLabel(qs(walkthroughTitle(step).in(l)), textColumn);
  title->setObjectName(QStringLiteral("walkthroughStepTitle"));
  title->setWordWrap(true);
  applyTextStyle(title, desktop ? TextStyle::headlineMedium : TextStyle::headlineSmall);
  column->addWidget(title);
  column->addSpacing(12);
  auto* description = new QLabel(qs(walkthroughDescription(step).in(l)), textColumn);
  description->setObjectName(QStringLiteral("walkthroughStepDescription"));
  description->setWordWrap(true);
  applyTextStyle(description, TextStyle::descriptionText);
  column->addWidget(description);
  column->addSpacing(24);
  int index = 0;
  for (const WalkthroughFeature& feature : walkthroughFeatures(step)) {
    auto* row = new QWidget(textColumn);
    row->setObjectName(QStringLiteral("walkthroughFeature_%1").arg(index++));
    // Keeps the accent on the row as a plain #rrggbb string, readable without parsing the circle's
    // style sheet.
    row->setProperty("accent", accentOf(feature.accent).name());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    const QColor color = accentOf(feature.accent);
    auto* circle = new QLabel(row);
    circle->setFixedSize(32, 32);
    circle->setAlignment(Qt::AlignCenter);
    // A radius of 16 on a fixed 32 by 32 label makes it a circle.
    circle->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 16px; }")
                              .arg(faded(color, 0.15).name(QColor::HexArgb), faded(color, 0.4).name(QColor::HexArgb)));
    // Passing the pixel ratio lets the icon be rendered for the display's density, as it stands
    // when the view is built.
    circle->setPixmap(renderIcon(checkAllIcon(), color, 16, devicePixelRatioF()));
    // Top alignment keeps the circle beside the title when the description wraps onto more lines.
    line->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* featureTitle = new QLabel(qs(feature.title.in(l)), row);
    featureTitle->setWordWrap(true);
    applyTextStyle(featureTitle, TextStyle::titleStrong);
    auto* featureText = new QLabel(qs(feature.description.in(l)), row);
    featureText->setWordWrap(true);
    applyTextStyle(featureText, TextStyle::descriptionText);
    texts->addWidget(featureTitle);
    texts->addWidget(featureText);
    line->addLayout(texts, 1);
    column->addWidget(row);
    column->addSpacing(14);
  }
  // The forge and time machine steps have no footnote and leave the pointer null.
  const Tr* footnote = step == WalkthroughStep::multiBrokerCockpit ? &walkthrough_texts::kSecurityNote
                       : step == WalkthroughStep::youtubeCommunity ? &walkthrough_texts::kManifesto
                                                                   : nullptr;
  if (footnote != nullptr) {
    column->addSpacing(8);
    const QColor tint = step == WalkthroughStep::youtubeCommunity ? kWarningOrange : kProfitGreen;
    auto* note = new QLabel(QStringLiteral("● ") + qs(footnote->in(l)), textColumn);
    note->setObjectName(QStringLiteral("walkthroughFootnote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px 12px; }")
                            .arg(tint.name(), faded(tint, step == WalkthroughStep::youtubeCommunity ? 0.12 : 0.06).name(QColor::HexArgb)));
    column->addWidget(note);
  }
  // Takes up spare height below the texts, so it does not spread between them.
  column->addStretch(1);
  illustration_ = new WalkthroughIllustration(step, context, desktop, loop, this);
  // A widget holds one layout, so exactly one of the two is created on the view. On the desktop
  // the width is shared 5 to 6: of 1132 pixels, 32 are spacing, the texts get 500 and the
  // illustration 600.
  if (desktop) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(32);
    row->addWidget(textColumn, 5, Qt::AlignTop);
    row->addWidget(illustration_, 6, Qt::AlignTop);
  } else {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    stack->addWidget(textColumn);
    stack->addWidget(illustration_);
  }
}

}  // namespace zedevid

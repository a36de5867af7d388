/*
 * Builds the floating bar replay controls and the layer that marks the cut over the chart. Both
 * follow one loop: a click calls a controller, the replay controller announces a change, and
 * refresh() re-reads the whole state and rewrites the widgets, so no click handler restyles
 * anything itself. The toolbar talks only to the replay controller, while the overlay hands the
 * chosen bar to the chart controller. The overlay's one piece of state is the pointer position,
 * which exists only while the start bar is being chosen.
 */
#include "app/features/chart/presentation/chart_replay_toolbar.h"

#include <QActionGroup>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <array>
#include <cmath>

#include "app/core/widgets/qt_text.h"
#include "app/features/chart/domain/replay_cut.h"
#include "app/features/chart/presentation/chart_texts.h"

namespace zedevid {
namespace {

// The speed menu offers exactly these values, in this order.
constexpr std::array kReplaySpeeds{ReplaySpeed::half, ReplaySpeed::normal, ReplaySpeed::doubleSpeed, ReplaySpeed::fiveX,
                             ReplaySpeed::tenX};
// The chart's dark palette.
const QColor kReplayPrimary(0x29, 0x62, 0xFF);
const QColor kReplayOnPrimary(Qt::white);

// This text is also a key: it names the menu actions and refresh() finds the current speed by
// comparing it, so two speeds must not share a label.
QString replaySpeedText(ReplaySpeed speed) { return qs(std::string(replaySpeedLabel(speed))); }

QFrame* replayDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedSize(1, 16);
  line->setStyleSheet(QStringLiteral("background:#334155;"));
  return line;
}

}  // namespace

// The replay controller must not be null, since it is used here at once.
ChartReplayToolbar::ChartReplayToolbar(std::shared_ptr<ReplayController> replay, QWidget* parent)
    : QFrame(parent), replay_(std::move(replay)) {
  setObjectName(QStringLiteral("chartReplayToolbar"));
  // The rules find their targets by object name, so renaming the toolbar, the speed button or the
  // period label also drops its styling. Naming the toolbar in the first rule keeps its border and
  // background off the child widgets.
  setStyleSheet(QStringLiteral(
      "#chartReplayToolbar{background:#1E293B;border:1px solid #334155;border-radius:6px;}"
      "#chartReplayToolbar QToolButton{color:#E2E8F0;background:transparent;border:none;padding:6px;font-size:14px;}"
      "#chartReplayToolbar QToolButton:hover{background:#334155;border-radius:4px;}"
      "#chartReplayToolbar QToolButton::menu-indicator{image:none;width:0;}"
      "#chartReplayToolbar #replaySpeedButton{border:1px solid #475569;border-radius:4px;font-size:12px;padding:2px 6px;}"
      "#replayResolutionLabel{color:#94A3B8;font-size:12px;padding:0 4px;}"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 110));
  setGraphicsEffect(shadow);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(2);
  // Each call also appends the button to the row, so the order of the calls is the order on
  // screen. Without focus, a click leaves the keyboard with whatever had it before.
  auto button = [&](const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
  };
  select_ = button("replaySelectBarButton");
  connect(select_, &QToolButton::clicked, this, [this] {
    // Already choosing: nothing to change.
    if (replay_->state().isSelectingStartBar) replay_->pause();
    else replay_->enterSelectingMode();
  });
  row->addSpacing(4);
  row->addWidget(replayDivider(this));
  row->addSpacing(4);
  play_ = button("replayPlayButton");
  connect(play_, &QToolButton::clicked, this, [this] { replay_->togglePlay(); });
  step_ = button("replayStepButton");
  step_->setText(QStringLiteral("⏭"));
  connect(step_, &QToolButton::clicked, this, [this] { replay_->stepForward(); });
  speed_ = button("replaySpeedButton");
  speedMenu_ = new QMenu(speed_);
  speedMenu_->setObjectName(QStringLiteral("replaySpeedMenu"));
  speedMenu_->setStyleSheet(QStringLiteral("QMenu::item{min-height:40px;padding:4px 24px 4px 16px;}"));
  auto* group = new QActionGroup(speedMenu_);
  group->setExclusive(true);
  // Every action captures its own copy of the speed, so the handlers stay correct after the loop
  // ends.
  for (const ReplaySpeed speed : kReplaySpeeds) {
    QAction* action = speedMenu_->addAction(replaySpeedText(speed));
    action->setObjectName(QStringLiteral("replaySpeed_") + replaySpeedText(speed));
    action->setCheckable(true);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, speed] { replay_->setSpeed(speed); });
  }
  speed_->setMenu(speedMenu_);
  speed_->setPopupMode(QToolButton::InstantPopup);
  resolution_ = new QLabel(this);
  resolution_->setObjectName(QStringLiteral("replayResolutionLabel"));
  row->addWidget(resolution_);
  toRealTime_ = button("replayToRealTimeButton");
  toRealTime_->setText(QStringLiteral("⇥"));
  connect(toRealTime_, &QToolButton::clicked, this, [this] { replay_->jumpToEnd(); });
  row->addSpacing(4);
  row->addWidget(replayDivider(this));
  row->addSpacing(4);
  exit_ = button("replayExitButton");
  exit_->setText(QStringLiteral("×"));
  connect(exit_, &QToolButton::clicked, this, [this] { replay_->exitReplay(); });
  changed_ = replay_->onChanged().listen([this](const ReplayChange&) { refresh(); });
  // Must come after all widgets exist: it fills in the tooltips and ends in refresh(), which sets
  // the first texts and visibility.
  setLanguage(language_);
}

void ChartReplayToolbar::setResolutionLabel(const QString& label) {
  resolution_->setText(label);
  adjustSize();
}

// Only the tooltips that do not depend on the replay state are written here; those of the select
// and play buttons are left to refresh().
void ChartReplayToolbar::setLanguage(Language language) {
  language_ = language;
  step_->setToolTip(qs(chart_texts::kReplayStep.in(language)));
  speed_->setToolTip(qs(chart_texts::kReplaySpeed.in(language)));
  toRealTime_->setToolTip(qs(chart_texts::kReplayToRealTime.in(language)));
  exit_->setToolTip(qs(chart_texts::kReplayExit.in(language)));
  refresh();
}

// Ignores what changed and derives everything from the current state, so it can be called at any
// time and any number of times.
void ChartReplayToolbar::refresh() {
  const ReplayState& s = replay_->state();
  setVisible(s.isActive);
  select_->setText(QStringLiteral("✂ ") + qs(chart_texts::kReplaySelectBar.in(language_)) + QStringLiteral(" ▾"));
  select_->setToolTip(qs(chart_texts::kReplaySelectBar.in(language_)));
  select_->setProperty("selecting", s.isSelectingStartBar);
  select_->setStyleSheet(s.isSelectingStartBar ? QStringLiteral("QToolButton{background:#2962FF;color:white;border-radius:4px;}")
                                               : QStringLiteral("QToolButton{background:transparent;color:#94A3B8;border-radius:4px;}"));
  play_->setText(s.isPlaying ? QStringLiteral("⏸") : QStringLiteral("▶"));
  play_->setToolTip(qs((s.isPlaying ? chart_texts::kReplayPause : chart_texts::kReplayPlay).in(language_)));
  // An empty sheet gives the button back the colour from the toolbar's own sheet.
  play_->setStyleSheet(s.isPlaying ? QStringLiteral("QToolButton{color:#2962FF;}") : QString());
  speed_->setText(replaySpeedText(s.speed));
  // Setting the check mark from code does not emit triggered, so this does not call setSpeed()
  // again.
  for (QAction* action : speedMenu_->actions()) action->setChecked(action->text() == replaySpeedText(s.speed));
  // The captions change width with language and state, so the toolbar is fitted to them again.
  adjustSize();
}

ChartReplayCutOverlay::ChartReplayCutOverlay(std::shared_ptr<ChartController> chart, std::shared_ptr<ReplayController> replay,
                                             QWidget* parent)
    : QWidget(parent), chart_(std::move(chart)), replay_(std::move(replay)) {
  setObjectName(QStringLiteral("chartReplayCutOverlay"));
  // Without tracking, moves would arrive only while a button is held, and the cut line could not
  // follow a free pointer.
  setMouseTracking(true);
  changed_ = replay_->onChanged().listen([this](const ReplayChange&) { refresh(); });
  refresh();
}

void ChartReplayCutOverlay::setLanguage(Language language) {
  language_ = language;
  update();
}

// The layer stays visible for the whole replay because of the watermark, but reacts to the pointer
// only while the start bar is chosen.
void ChartReplayCutOverlay::refresh() {
  const ReplayState& s = replay_->state();
  setVisible(s.isActive);
  // Only the choice of the start bar takes the pointer; otherwise the chart below keeps it.
  setAttribute(Qt::WA_TransparentForMouseEvents, !s.isSelectingStartBar);
  // The cut line and the scissors stand in for the pointer.
  if (s.isSelectingStartBar) setCursor(Qt::BlankCursor);
  else unsetCursor();
  // Forgetting the position keeps the next choice from opening with a cut line at an old place.
  if (!s.isSelectingStartBar) hover_.reset();
  if (s.isActive) raise();
  update();
}

QString ChartReplayCutOverlay::badgeText() const {
  const auto& chart = chart_->chart();
  if (!hover_ || !chart) return {};
  return qs(chart::replayBadgeText(*chart, hover_->x(), language_));
}

// The position is in this widget's coordinates and is passed to the chart functions unchanged, so
// the overlay must share the chart's origin.
void ChartReplayCutOverlay::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position();
  update();
}

void ChartReplayCutOverlay::leaveEvent(QEvent*) {
  hover_.reset();
  update();
}

void ChartReplayCutOverlay::mousePressEvent(QMouseEvent* event) {
  if (!replay_->state().isSelectingStartBar || event->button() != Qt::LeftButton) return;
  const auto& chart = chart_->chart();
  if (!chart) return;
  // No bar (no laid-out main panel, no rows): the tap is ignored.
  if (const auto bar = chart::replayBarAt(*chart, event->position().x())) chart_->startReplayAtBarIndex(*bar);
}

// Paints the watermark during any replay, then the cut line, scissors and badge only while
// choosing with the pointer inside.
void ChartReplayCutOverlay::paintEvent(QPaintEvent*) {
  const ReplayState& s = replay_->state();
  if (!s.isActive) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont watermark = font();
  watermark.setWeight(QFont::Bold);
  const QString mark = qs(chart_texts::kReplayWatermark.in(language_));
  // A fifth of the height, held between 24 and 96 pixels: a height of 300 gives 60, 100 gives 24
  // and 600 gives 96.
  int pixels = std::max(24, std::min(96, height() / 5));
  watermark.setPixelSize(pixels);
  // The longer words of some languages shrink to the chart's width.
  const double wide = QFontMetricsF(watermark).horizontalAdvance(mark);
  if (wide > width() * 0.9 && wide > 0) {
    // At 96 pixels, a word 1000 wide in a widget 800 wide becomes 96 * 800 * 0.9 / 1000, cut to
    // 69. The floor of 12 wins over fitting in very narrow charts.
    pixels = std::max(12, static_cast<int>(pixels * width() * 0.9 / wide));
    watermark.setPixelSize(pixels);
  }
  p.setFont(watermark);
  p.setPen(QColor(255, 255, 255, 13));
  p.drawText(rect(), Qt::AlignCenter, mark);
  if (!s.isSelectingStartBar || !hover_) return;
  const double x = hover_->x();
  const auto& chart = chart_->chart();
  // Without a laid-out panel the whole widget serves as the area, so the line can still be drawn.
  chart::Rect area{0, 0, static_cast<double>(width()), static_cast<double>(height())};
  if (chart && !chart->panels().empty()) area = chart->panels().front().graphArea;
  const auto marks = chart::replayCutMarks(x, hover_->y(), area, width());
  if (marks.shade) p.fillRect(QRectF(x, 0, width() - x, height()), QColor(0, 0, 0, 102));
  p.setPen(QPen(kReplayPrimary, 1.5));
  p.drawLine(QPointF(x, 0), QPointF(x, height()));
  // The scissors and the badge refer to a bar, so without rows only the shade and the line remain.
  if (!chart || chart->panels().empty() || chart->data().rowCount() == 0 || area.width <= 0) return;
  // The scissors, turned a quarter of a right angle back, over a faint shadow.
  QFont glyph = font();
  glyph.setPixelSize(18);
  p.setFont(glyph);
  const QRectF box(marks.scissorsLeft, marks.scissorsTop, 18, 18);
  for (const bool shadowPass : {true, false}) {
    p.save();
    // Moving the origin to the middle of the glyph makes the rotation turn it in place; save and
    // restore keep the second pass from adding to the first.
    p.translate(box.center() + QPointF(0, shadowPass ? 1 : 0));
    p.rotate(-45);
    p.setPen(shadowPass ? QColor(0, 0, 0, 120) : kReplayOnPrimary);
    p.drawText(QRectF(-9, -9, 18, 18), Qt::AlignCenter, QStringLiteral("✂"));
    p.restore();
  }
  const QString badge = badgeText();
  if (badge.isEmpty()) return;
  QFont small = font();
  small.setPixelSize(12);
  p.setFont(small);
  const QFontMetricsF metrics(small);
  // The pill ends 4 pixels above the bottom, with 8 pixels beside the text and 3 above and below
  // it: a text height of 15 gives a pill 21 high, starting 25 above the bottom edge.
  const QRectF pill(marks.badgeLeft, height() - 4 - (metrics.height() + 6), metrics.horizontalAdvance(badge) + 16,
                    metrics.height() + 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 138));
  p.drawRoundedRect(pill.translated(0, 2), 4, 4);
  p.setBrush(kReplayPrimary);
  p.drawRoundedRect(pill, 4, 4);
  p.setPen(kReplayOnPrimary);
  p.drawText(pill, Qt::AlignCenter, badge);
}

}  // namespace zedevid

/*
 * Turns the tour controller's state into a dimmed layer over the host, with a lit window and a
 * card. A state change arrives in onState, which keeps the step, fills the card and, for a new
 * step, starts track; track runs measure at once and again from the event loop. measure finds the
 * target and sets the rectangles from which paintEvent draws and placeCard places the card.
 * Buttons and keys just call the controller, and the overlay follows when the new state comes back
 * through the subscription. Generation counters and a weak token stop loop callbacks that have
 * outlived their step, their fade or the widget.
 */
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/features/guided_tour/application/tour_card_placement.h"
#include "app/features/guided_tour/presentation/guided_tour_target_registry.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// renderCard fills %1 with the step's number and %2 with the count, so a translation needs both
// marks but may order them freely.
constexpr Tr kStepOf{"Step %1 of %2", "Étape %1 sur %2", "Шаг %1 из %2"};
constexpr Tr kSkip{"Skip", "Passer", "Пропустить"};
constexpr Tr kPrevious{"Previous", "Précédent", "Назад"};
constexpr Tr kNext{"Next", "Suivant", "Далее"};
constexpr Tr kFinish{"Finish", "Terminer", "Завершить"};
constexpr std::string_view kRegistryTag = "GuidedTourTargetRegistry";

// The length comes from the view, so the text needs no terminating zero.
QString tq(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The program's own icon for a step: each sidebar step shows its entry's icon.
IconShape stepIcon(const std::string& target) {
  if (target == "nav_dashboard") return dashboardIcon();
  if (target == "nav_strategy_hub" || target == "forge_tab_triggers") return strategyHubIcon();
  if (target == "nav_backtester" || target == "forge_btn_backtest") return backtesterIcon();
  if (target == "nav_portfolio") return portfolioIcon();
  if (target == "nav_vps") return vpsIcon();
  if (target == "nav_connect_broker") return connectBrokerIcon();
  if (target == "nav_whats_new") return whatsNewIcon();
  if (target == "nav_settings" || target == "forge_tab_properties") return settingsIcon();
  if (target == "forge_strategy_name_field") return bookIcon();
  if (target == "forge_resolutions_section") return candleIcon();
  if (target == "forge_indicators_section" || target == "forge_condition_builder") return indicatorIcon();
  if (target == "forge_tab_functions") return wrenchIcon();
  if (target == "forge_btn_copilot") return sparkleIcon();
  // A target with no line above gets the general tour icon, so a new step works without an entry
  // here.
  return guidedTourIcon();
}

// The field is a pointer to member, so one helper serves any colour of the style; the fallback is
// used while the context holds no style.
QColor themed(const ScreenContext& context, Argb AppThemeStyle::*field, QColor fallback) {
  return context.style != nullptr ? toQColor(context.style->*field) : fallback;
}

}  // namespace

QWidget* findTourTarget(QWidget* root, const std::string& targetId) {
  if (root == nullptr) return nullptr;
  const QString id = QString::fromStdString(targetId);
  QWidget* found = nullptr;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    // isVisible is also false when a parent is hidden, so a marked widget on a page that is not
    // showing is passed over. The loop runs on after a match, so the last match wins.
    if (widget->isVisible() && widget->property("tourTarget").toString() == id) found = widget;
  }
  return found;
}

// measure maps the target with mapTo(host_), which needs the host to be an ancestor; a registry
// may span more than the host. If the registry is destroyed, its QPointer turns null and the
// search of the host takes over.
QWidget* GuidedTourOverlay::lookUp(const std::string& targetId) {
  if (targets_ == nullptr) return findTourTarget(host_, targetId);
  QWidget* target = targets_->target(targetId);
  // Only a target under the overlay's host can be lit.
  return target != nullptr && host_->isAncestorOf(target) ? target : nullptr;
}

// The order matters: the card's widgets, the effect and the style come before the subscription,
// because onState fills and places the card at once when a step is active.
GuidedTourOverlay::GuidedTourOverlay(ProviderContainer& container, QWidget* host)
    : QWidget(host), container_(container), host_(host), loop_(container.read(eventLoopProvider)) {
  setObjectName(QStringLiteral("guidedTourOverlay"));
  setFocusPolicy(Qt::StrongFocus);
  // Qt clears nothing before paintEvent, so the screen below shows through the part that
  // paintEvent leaves unpainted.
  setAttribute(Qt::WA_NoSystemBackground);
  card_ = new QFrame(this);
  card_->setObjectName(QStringLiteral("guidedTourCard"));
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(18, 16, 18, 14);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  icon_ = new QLabel(card_);
  icon_->setObjectName(QStringLiteral("tourIcon"));
  icon_->setFixedSize(36, 36);
  icon_->setAlignment(Qt::AlignCenter);
  counter_ = new QLabel(card_);
  counter_->setObjectName(QStringLiteral("tourCounter"));
  close_ = new QPushButton(QStringLiteral("\u2715"), card_);
  close_->setObjectName(QStringLiteral("tourClose"));
  close_->setFlat(true);
  close_->setFixedSize(28, 28);
  header->addWidget(icon_);
  header->addSpacing(6);
  header->addWidget(counter_, 1);
  header->addWidget(close_);
  column->addLayout(header);
  title_ = new QLabel(card_);
  title_->setObjectName(QStringLiteral("tourTitle"));
  title_->setWordWrap(true);
  description_ = new QLabel(card_);
  description_->setObjectName(QStringLiteral("tourDescription"));
  description_->setWordWrap(true);
  column->addWidget(title_);
  column->addWidget(description_);
  auto* buttons = new QHBoxLayout;
  skip_ = new QPushButton(card_);
  skip_->setObjectName(QStringLiteral("tourSkip"));
  skip_->setFlat(true);
  // The explicit minimum lets a narrow card squeeze this button below its text's width; renderCard
  // repeats the text as a tooltip for that case.
  skip_->setMinimumWidth(40);
  skip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  previous_ = new QPushButton(card_);
  previous_->setObjectName(QStringLiteral("tourPrevious"));
  next_ = new QPushButton(card_);
  next_->setObjectName(QStringLiteral("tourNext"));
  // The two step buttons keep to the right, also on the last step without "Skip".
  buttons->addWidget(skip_);
  buttons->addStretch(1);
  buttons->addWidget(previous_);
  buttons->addWidget(next_);
  column->addLayout(buttons);
  // The keys stay with the overlay: the card's buttons take no focus.
  for (QPushButton* b : {close_, skip_, previous_, next_}) b->setFocusPolicy(Qt::NoFocus);
  // The button handlers keep this reference, so the controller must outlive the overlay.
  auto& tours = container_.notifier(guidedTourControllerProvider);
  connect(close_, &QPushButton::clicked, this, [&tours] { tours.skipTour(); });
  connect(skip_, &QPushButton::clicked, this, [&tours] { tours.skipTour(); });
  connect(previous_, &QPushButton::clicked, this, [&tours] { tours.previousStep(); });
  connect(next_, &QPushButton::clicked, this, [&tours] { tours.nextStep(); });

  cardOpacity_ = new QGraphicsOpacityEffect(card_);
  card_->setGraphicsEffect(cardOpacity_);
  cardOpacity_->setEnabled(false);
  // Nothing here puts the overlay in a layout, so it watches the host's resizes and copies its
  // size in eventFilter.
  host_->installEventFilter(this);
  setGeometry(host_->rect());
  hide();
  styleCard();
  subscription_ = container_.listen(guidedTourControllerProvider,
                                    [this](const GuidedTourState* before, const GuidedTourState& now) { onState(before, now); });
  // Shows a tour that is already running when the overlay is made. With no earlier state the step
  // counts as new, so its target is tracked.
  onState(nullptr, container_.read(guidedTourControllerProvider));
}

GuidedTourOverlay::~GuidedTourOverlay() {
  // The subscription goes first, so that no state change can start a new watch during the
  // teardown.
  subscription_ = {};
  watch(nullptr);
  if (host_ != nullptr) host_->removeEventFilter(this);
}

void GuidedTourOverlay::applyContext(const ScreenContext& context) {
  context_ = context;
  // The style comes before the texts: fonts and padding change the card's height, which renderCard
  // measures at its end through placeCard.
  styleCard();
  renderCard();
  update();
}

void GuidedTourOverlay::styleCard() {
  const QColor surface = themed(context_, &AppThemeStyle::surfaceContainerHigh, QColor(0x1e, 0x29, 0x3b));
  const QColor text = themed(context_, &AppThemeStyle::onSurface, QColor(0xf1, 0xf5, 0xf9));
  const QColor muted = themed(context_, &AppThemeStyle::onSurfaceVariant, QColor(0x94, 0xa3, 0xb8));
  const QColor primary = themed(context_, &AppThemeStyle::primary, QColor(0x63, 0x66, 0xf1));
  const QColor fill = context_.style != nullptr ? toQColor(filledButtonColor(*context_.style)) : primary;
  QColor outline = primary;
  outline.setAlpha(110);
  QColor tint = primary;
  tint.setAlpha(46);
  // The card's own sheet cuts its labels off the application's font: they name it, and the title
  // is a step larger, from the font the application has now (set after the overlay was made).
  const QFont base = QApplication::font();
  // pixelSize is -1 for a font set in points, and then 17 px is used. Otherwise the title is a
  // fifth larger in whole pixels: 15 gives 18, and 14 gives 16, as 84 / 5 is cut down.
  const int titlePx = base.pixelSize() > 0 ? base.pixelSize() * 6 / 5 : 17;
  // The first arg call replaces %1 to %7 in one go and leaves %8 as the lowest mark for the title
  // size. The HexArgb names keep the alpha of the outline and the icon's tint.
  card_->setStyleSheet(
      QStringLiteral("QFrame#guidedTourCard { background: %1; border: 1px solid %2; border-radius: 16px; }"
                     " QLabel { color: %3; background: transparent; font-family: '%7'; }"
                     " QLabel#tourTitle { font-weight: 700; font-size: %8px; }"
                     " QLabel#tourCounter { color: %4; font-weight: 600; }"
                     " QLabel#tourIcon { background: %5; border-radius: 10px; }"
                     " QPushButton#tourNext { background: %6; color: white; border: none; border-radius: 8px; padding: 6px 14px;"
                     " font-weight: 600; }"
                     " QPushButton#tourPrevious { background: transparent; color: %3; border: 1px solid %2; border-radius: 8px;"
                     " padding: 6px 12px; }"
                     " QPushButton#tourSkip, QPushButton#tourClose { background: transparent; color: %4; border: none; padding: 6px 4px;"
                     " text-align: left; }")
          .arg(surface.name(QColor::HexArgb), outline.name(QColor::HexArgb), text.name(QColor::HexArgb),
               muted.name(QColor::HexArgb), tint.name(QColor::HexArgb), fill.name(QColor::HexArgb), base.family())
          .arg(titlePx));
}

void GuidedTourOverlay::onState(const GuidedTourState* before, const GuidedTourState& now) {
  const auto step = now.currentStep();
  if (!step) {
    // Both counters move on, so a measure or fade tick still waiting in the loop finds itself
    // outdated and cannot touch the hidden overlay.
    ++generation_;
    ++fadeGeneration_;
    watch(nullptr);
    step_.reset();
    target_.reset();
    spotlight_.reset();
    hide();
    return;
  }
  // A state change that keeps the tour and the index just refreshes the card; the target is not
  // scrolled to and timed again.
  const bool sameStep = before != nullptr && before->isActive && before->type == now.type &&
                        before->currentStepIndex == now.currentStepIndex && step_.has_value();
  step_ = step;
  stepIndex_ = now.currentStepIndex;
  totalSteps_ = static_cast<int>(now.steps.size());
  renderCard();
  if (!isVisible()) {
    setGeometry(host_->rect());
    // The fade sets the opacity to 0 before show, so the first frame does not flash at full
    // strength. Moving between steps of a visible overlay skips this block and starts no new fade.
    startFade();
    show();
  }
  // Siblings created or raised since the last step could cover the overlay, and focus may have
  // gone to the screen below; both are taken back so that the card is on top and keyPressEvent
  // gets the keys.
  raise();
  setFocus(Qt::OtherFocusReason);
  if (!sameStep) track();
}

void GuidedTourOverlay::track() {
  // A new number outdates the waiting passes of the step before: if they carry 4 and this call
  // makes it 5, they return without measuring. Without a loop the measure below is the only timed
  // one.
  const int generation = ++generation_;
  measure();
  if (loop_ == nullptr) return;
  const std::weak_ptr<int> alive = alive_;
  // The token is tested first because the overlay may be gone when the callback runs, and reading
  // generation_ would then touch freed memory.
  auto still = [this, alive, generation] { return !alive.expired() && generation == generation_; };
  // After the screens below have switched their tab or branch, and after the scroll.
  loop_->post([this, still] {
    if (!still()) return;
    scrollTargetIntoView();
    // Scrolling moves the content of the scroll area, not the target within its own parent, so the
    // target gets no Move event and has to be measured again here.
    measure();
    loop_->schedule(milliseconds(150), [this, still] {
      if (!still()) return;
      scrollTargetIntoView();
      measure();
    });
    // The last pass measures without scrolling, to catch a layout that was still settling at the
    // second one.
    loop_->schedule(milliseconds(320), [this, still] {
      if (still()) measure();
    });
  });
}

void GuidedTourOverlay::startFade() {
  // The fade has its own counter, so going to the next step during the 250 ms does not cut it
  // short; ending the tour or starting another fade does.
  const int fade = ++fadeGeneration_;
  setFade(0);
  if (loop_ == nullptr) return setFade(1);
  const std::weak_ptr<int> alive = alive_;
  const DateTime start = loop_->now();
  // Eased in and out over 250 ms, a step a frame, on the loop's clock.
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [this, alive, fade, start, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
    if (alive.expired() || fade != fadeGeneration_) return;
    // A late tick is held at the end: 260 ms would give 1.04 and becomes 1, so the fade stops at
    // full opacity and setFade turns the effect off.
    const double t = std::clamp(static_cast<double>(loop_->now().difference(start).count()) / static_cast<double>(kFade.count()), 0.0, 1.0);
    // Two parabolas that meet at 0.5. At 50 ms t is 0.2 and the opacity 0.08; at 125 ms both are
    // 0.5; at 200 ms t is 0.8 and the opacity 0.92.
    setFade(t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t));
    if (t < 1) {
      // The function holds itself weakly and the scheduled callback holds it strongly, so it lives
      // from tick to tick and is freed after the last one. A strong self-reference would keep it
      // for good.
      if (auto next = weakTick.lock()) loop_->schedule(milliseconds(16), [next] { (*next)(); });
    }
  };
  loop_->schedule(milliseconds(16), [tick] { (*tick)(); });
}

// paintEvent uses fade_ for the dimming while the effect fades the card; both take the same value
// here so that they appear together.
void GuidedTourOverlay::setFade(double opacity) {
  fade_ = opacity;
  cardOpacity_->setOpacity(opacity);
  // Fully shown, the card draws without the effect's extra pass.
  cardOpacity_->setEnabled(opacity < 1);
  update();
}

void GuidedTourOverlay::measure() {
  std::optional<QRectF> found;
  QWidget* target = step_ ? lookUp(step_->targetId) : nullptr;
  // A widget with an empty size counts as not laid out and lights nothing, but it is still watched
  // below, so its first resize brings a new measure.
  if (target != nullptr && !target->size().isEmpty()) {
    // The overlay covers the host from its top left corner, so host coordinates are also the
    // overlay's own.
    found = QRectF(QPointF(target->mapTo(host_, QPoint(0, 0))), QSizeF(target->size()));
  }
  watch(target);
  target_ = found;
  spotlight_.reset();
  if (found && step_) {
    // The insets shape just the lit window; placeCard works from the bare target rectangle.
    const TourRect lit = spotlightOf({found->left(), found->top(), found->right(), found->bottom()}, step_->spotlightInsets);
    spotlight_ = QRectF(QPointF(lit.left, lit.top), QPointF(lit.right, lit.bottom));
  }
  placeCard();
  update();
}

void GuidedTourOverlay::watch(QWidget* target) {
  // Measuring runs often for the same target, and this keeps the filter in place. watched_ is
  // weak, so a destroyed target reads as null and needs no removal.
  if (watched_ == target) return;
  if (watched_ != nullptr) watched_->removeEventFilter(this);
  watched_ = target;
  if (target != nullptr) target->installEventFilter(this);
}

void GuidedTourOverlay::scrollTargetIntoView() {
  if (!step_) return;
  QWidget* target = lookUp(step_->targetId);
  if (target == nullptr) return;
  bool scrolled = false;
  // Climbs through all parents up to the host, so with nested scroll areas the inner one scrolls
  // first and then the outer ones.
  for (QWidget* up = target->parentWidget(); up != nullptr && up != host_; up = up->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(up);
    // The target must lie inside the area's scrolled content; a target that is that content
    // itself, or part of the area's frame, does not scroll it.
    if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(target)) continue;
    // Centred in the area's view where it fits.
    const QSize view = area->viewport()->size();
    // The margin is half the free space: a 100 px target in a 600 px view asks for 250 px on both
    // sides, which centres it. A target larger than the view gets margin 0 instead of a negative
    // one.
    area->ensureWidgetVisible(target, std::max(0, (view.width() - target->width()) / 2),
                              std::max(0, (view.height() - target->height()) / 2));
    scrolled = true;
  }
  if (!scrolled) {
    AppLog::d("ensureVisible skipped for target " + step_->targetId + " (not inside active scrollable): no scroll area",
              kRegistryTag);
  }
}

void GuidedTourOverlay::renderCard() {
  if (!step_) return;
  const Language l = context_.language;
  // Indexes start at 0, so with 5 steps index 4 is the last and the counter reads 5 of 5.
  const bool last = stepIndex_ >= totalSteps_ - 1;
  const QColor primary = themed(context_, &AppThemeStyle::primary, QColor(0x63, 0x66, 0xf1));
  icon_->setPixmap(renderIcon(stepIcon(step_->targetId), primary, 20, devicePixelRatioF()));
  counter_->setText(tq(kStepOf.in(l)).arg(stepIndex_ + 1).arg(totalSteps_));
  close_->setToolTip(tq(kSkip.in(l)));
  title_->setText(tq(step_->title.in(l)));
  description_->setText(tq(step_->description.in(l)));
  skip_->setText(tq(kSkip.in(l)));
  skip_->setToolTip(skip_->text());
  skip_->setVisible(!last);
  previous_->setText(tq(kPrevious.in(l)));
  previous_->setVisible(stepIndex_ > 0);
  // Just the label changes on the last step: the button still calls nextStep, and the controller
  // decides what follows.
  next_->setText(tq((last ? kFinish : kNext).in(l)));
  // New texts can change the card's height. For a new step target_ is still the previous one here;
  // track measures right after and places the card again.
  placeCard();
}

void GuidedTourOverlay::placeCard() {
  const double cardWidth = tourCardWidth(width());
  const int w = static_cast<int>(cardWidth);
  // The width is fixed before the height is asked for, because the wrapped title and description
  // grow taller as the card gets narrower.
  card_->setFixedWidth(w);
  const int h = card_->hasHeightForWidth() ? card_->heightForWidth(w) : card_->sizeHint().height();
  std::optional<TourRect> target;
  if (target_) target = TourRect{target_->left(), target_->top(), target_->right(), target_->bottom()};
  const TourCardPlace place = placeTourCard(width(), height(), target, h);
  card_->setGeometry(static_cast<int>(place.left), static_cast<int>(place.top), w, h);
}

bool GuidedTourOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize) {
    // Qt sends the resize event after the new size is set, so rect() is already the new one. The
    // card is then placed again through measure, as its width depends on the overlay's.
    setGeometry(host_->rect());
    if (step_) measure();
  }
  // A target that grows or moves (a sidebar sliding open) keeps its lit window around it.
  if (watched == watched_ && step_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) measure();
  // Events are just observed: the base returns false, so the host and the target still handle
  // them.
  return QWidget::eventFilter(watched, event);
}

void GuidedTourOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(fade_);
  QColor dim = themed(context_, &AppThemeStyle::scrim, QColor(0, 0, 0));
  dim.setAlphaF(0.8f);
  if (!spotlight_) {
    painter.fillRect(rect(), dim);
    return;
  }
  const double radius = step_ ? step_->cornerRadius : 10;
  QPainterPath everything;
  everything.addRect(QRectF(rect()));
  QPainterPath lit;
  lit.addRoundedRect(*spotlight_, radius, radius);
  // The lit window is cut out of the dimmed area, so the target there keeps its own colours.
  painter.fillPath(everything.subtracted(lit), dim);
  const QColor highlight = themed(context_, &AppThemeStyle::primary, QColor(0x63, 0x66, 0xf1));
  // A soft glow: wide faint strokes under the sharp border.
  for (int i = 4; i >= 1; --i) {
    QColor glow = highlight;
    glow.setAlphaF(0.35f / 4);
    // The strokes are 16, 13, 10 and 7 px wide, centred on the window's edge. They overlap most at
    // the edge, where four layers of 0.0875 add up to about 0.31, and thin out on both sides.
    painter.setPen(QPen(glow, 4.0 + 3.0 * i));
    painter.drawPath(lit);
  }
  painter.setPen(QPen(highlight, 1.8));
  painter.drawPath(lit);
}

void GuidedTourOverlay::keyPressEvent(QKeyEvent* event) {
  auto& tours = container_.notifier(guidedTourControllerProvider);
  switch (event->key()) {
    case Qt::Key_Escape:
      tours.skipTour();
      break;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      tours.nextStep();
      break;
    // Left is passed on at the first step too, where the Previous button is hidden; the controller
    // handles that bound.
    case Qt::Key_Left:
      tours.previousStep();
      break;
    default:
      // The base ignores the key, so Qt offers it to the parent; the keys handled above are
      // accepted and stop here.
      return QWidget::keyPressEvent(event);
  }
  event->accept();
}

// The screen below takes no pointer input while a step shows.
void GuidedTourOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void GuidedTourOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void GuidedTourOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
// Accepting is what blocks the input: Qt would offer an ignored mouse or wheel event to the parent
// widget, the host.
void GuidedTourOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace zedevid

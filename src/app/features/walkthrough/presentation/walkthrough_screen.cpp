/*
 * Draws the whole walkthrough anew from one number, the step index kept by the controller. Clicks
 * and keys never touch the widgets: they call the controller, whose provider notifies this screen,
 * and rebuild() then replaces the content. A new context, or a window width that crosses a size
 * class, leads to rebuild() as well. Leaving goes through the controller too, which gets leave_
 * and a check that the screen still exists. Since widgets live only until the next rebuild,
 * anything that must last is a member, and the scroll position is carried over by hand.
 */
#include "app/features/walkthrough/presentation/walkthrough_screen.h"

#include <QHBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/state/core_providers.h"
#include "domain/core/event_loop.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_logo.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"
#include "app/features/walkthrough/application/walkthrough_texts.h"
#include "app/features/walkthrough/presentation/walkthrough_step_views.h"
#include "app/features/walkthrough/presentation/walkthrough_texts.h"

namespace zedevid {

namespace wt = walkthrough_texts;

namespace {

// Fixed in the code, unlike the primary and faint colours, which follow the context's style when
// there is one.
const QColor kDoneGreen(0x10, 0xB9, 0x81);

// A context may come without a style; the fixed colour then stands in, here and in the other
// places that test c.style.
QColor walkPrimary(const ScreenContext& c) { return c.style ? toQColor(c.style->primary) : QColor(0x63, 0x66, 0xf1); }
QColor walkFaint(const ScreenContext& c) {
  QColor color = c.style ? toQColor(c.style->outline) : QColor(0x47, 0x55, 0x69);
  color.setAlphaF(0.35);
  return color;
}
QString walkArgb(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color.name(QColor::HexArgb);
}

// The colour of a step beside the current one: done green, current primary, upcoming faint.
QColor stepStateColor(int index, int current, const ScreenContext& c) {
  // With the third step current (index 2), steps 0 and 1 are green, 2 is primary and 3 is faint.
  if (index < current) return kDoneGreen;
  if (index == current) return walkPrimary(c);
  return walkFaint(c);
}

// A button's "&" is a mnemonic: the tags' "Importer & Hub" keeps its ampersand.
QString walkButtonText(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Buttons refuse the focus so that it stays on the screen after a click; otherwise the arrow and
// Enter keys would go to the button before keyPressEvent(). Callers that number their buttons pass
// an empty name and set the real one afterwards.
QPushButton* walkButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// The lower bound belongs to the wider class: 767 is mobile, 768 and 1023 are tablet, 1024 is
// desktop.
WalkthroughSizeClass walkthroughSizeClass(int windowWidth) {
  if (windowWidth < 768) return WalkthroughSizeClass::mobile;
  if (windowWidth < 1024) return WalkthroughSizeClass::tablet;
  return WalkthroughSizeClass::desktop;
}

WalkthroughScreen::WalkthroughScreen(ProviderContainer& container, std::function<void()> leave, QWidget* parent)
    : Screen(parent), container_(container), leave_(std::move(leave)) {
  setObjectName(QStringLiteral("walkthroughScreen"));
  // Without a focus policy that accepts the keyboard, the screen would not take part in tabbing or
  // clicking into focus.
  setFocusPolicy(Qt::StrongFocus);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // The old and new index are ignored, as rebuild() reads the state from the controller itself. No
  // content is built in the constructor; the first comes with the first rebuild().
  subscription_ = container_.listen(walkthroughStepProvider, [this](const int*, const int&) { rebuild(); });
}

WalkthroughController& WalkthroughScreen::controller() { return container_.notifier(walkthroughStepProvider); }

// The returned check holds a weak pointer and not the screen, so it can be called after the screen
// is gone: alive_ dies with its owner, and the answer turns false.
std::function<bool()> WalkthroughScreen::mounted() {
  const std::weak_ptr<int> alive = alive_;
  return [alive] { return !alive.expired(); };
}

void WalkthroughScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  // An index of -1 matches no step, so rebuild() sees neither the same step nor a changed one: the
  // page starts at the top and doesn't fade in.
  shownIndex_ = -1;
  rebuild();
}

void WalkthroughScreen::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  // The keys work without a click.
  setFocus(Qt::OtherFocusReason);
}

void WalkthroughScreen::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  const QWidget* top = window();
  // The class follows the width of the window and not of this widget, which may be narrower when
  // something stands beside it.
  const WalkthroughSizeClass next = walkthroughSizeClass(top != nullptr ? top->width() : width());
  // Rebuilding is costly, so resizing within a class leaves it to the layouts: 800 to 1000 changes
  // nothing here, 1020 to 1030 goes from tablet to desktop and rebuilds.
  if (next != sizeClass_) {
    sizeClass_ = next;
    shownIndex_ = -1;
    rebuild();
  }
}

void WalkthroughScreen::next() {
  WalkthroughController& c = controller();
  // On the last step, index 3 of four, going on means completing. Otherwise the controller moves
  // the index and the subscription redraws; no rebuild is needed here.
  if (c.state() >= kWalkthroughStepCount - 1) return complete();
  c.nextStep();
}

// While the walkthrough is being stored the controls show disabled.
void WalkthroughScreen::back() {
  controller().previousStepOrExit(mounted(), leave_);
  // The subscription carries the step index, and storing is a separate flag of the controller, so
  // the disabled look has to be asked for by an explicit rebuild. skip() and complete() do the
  // same.
  if (controller().isCompleting()) rebuild();
}
void WalkthroughScreen::skip() {
  controller().skipAndExit(mounted(), leave_);
  if (controller().isCompleting()) rebuild();
}
void WalkthroughScreen::complete() {
  controller().completeWalkthroughAndExit(mounted(), leave_);
  if (controller().isCompleting()) rebuild();
}

void WalkthroughScreen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Right:
    // Return is the main key and Enter the one on the keypad; Qt reports them separately.
    case Qt::Key_Return:
    case Qt::Key_Enter: next(); break;
    case Qt::Key_Left: back(); break;
    case Qt::Key_Escape: skip(); break;
    // Returns before accept(), so the base class decides about other keys and they can travel on
    // to the parent.
    default: Screen::keyPressEvent(event); return;
  }
  event->accept();
}

void WalkthroughScreen::fadeIn(QWidget* card) {
  EventLoop* loop = container_.read(eventLoopProvider);
  // This test comes before the effect is set: with no loop to raise the opacity, a card set to 0
  // would stay invisible. Now it just appears at once.
  if (loop == nullptr) return;
  // The card owns its effect, so both go together when a rebuild drops the card.
  auto* effect = new QGraphicsOpacityEffect(card);
  effect->setOpacity(0);
  card->setGraphicsEffect(effect);
  // 250 ms on the loop's clock, easing out (a cubic).
  QPointer<QGraphicsOpacityEffect> fading(effect);
  constexpr int kFrames = 10;
  for (int frame = 1; frame <= kFrames; ++frame) {
    // All ten frames are queued now, and another step may replace the card before they have run.
    // The guarded pointer then reads null and the remaining frames do nothing.
    loop->schedule(milliseconds(25 * frame), [fading, frame] {
      if (fading.isNull()) return;
      const double t = static_cast<double>(frame) / kFrames;
      // Fast first, slow at the end: frame 5 has t = 0.5 and gives 1 - 0.125 = 0.875, and frame 10
      // gives exactly 1.
      fading->setOpacity(1 - std::pow(1 - t, 3));
    });
  }
}

// Replaces content_ with a page built for the current step, size class, language and busy flag.
// These are read once at the top, so all parts of the page agree with one another.
void WalkthroughScreen::rebuild() {
  WalkthroughController& c = controller();
  const int index = c.state();
  const bool busy = c.isCompleting();
  int keptOffset = 0;
  // Has to be worked out before shownIndex_ is overwritten below. The first build and those after
  // a reset to -1 don't count as a change of step.
  const bool stepChanged = content_ != nullptr && shownIndex_ >= 0 && index != shownIndex_;
  if (content_ != nullptr) {
    // Another step starts at the top; a rebuild of the same step keeps the place.
    if (auto* area = content_->findChild<QScrollArea*>(QStringLiteral("walkthroughScroll")); area && index == shownIndex_) {
      keptOffset = area->verticalScrollBar()->value();
    }
    // A rebuild often starts inside the click handler of a button in the old content, so deleting
    // it here would destroy the sender while its signal is still running. It is hidden now, which
    // also takes it out of the layout's reckoning, and deleted once control is back in the event
    // loop.
    content_->hide();
    content_->deleteLater();
  }
  shownIndex_ = index;
  const Language l = context_.language;
  const bool mobile = sizeClass_ == WalkthroughSizeClass::mobile;
  const bool desktop = sizeClass_ == WalkthroughSizeClass::desktop;
  const QColor primary = walkPrimary(context_);
  const QColor muted = context_.style ? toQColor(context_.style->textMuted) : QColor(0x9c, 0xa3, 0xaf);

  content_ = new QWidget(this);
  auto* page = new QVBoxLayout(content_);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  // Header: logo, wordmark, suite badge (desktop); the skip control.
  auto* header = new QWidget(content_);
  header->setObjectName(QStringLiteral("walkthroughHeader"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(mobile ? 16 : 32, 14, mobile ? 16 : 32, 14);
  auto* logo = new QLabel(header);
  logo->setFixedSize(36, 36);
  logo->setScaledContents(true);
  logo->setPixmap(appLogoPixmap(36, devicePixelRatioF()));
  logo->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; }").arg(walkArgb(primary, 0.6)));
  headerRow->addWidget(logo);
  auto* wordmark = new QLabel(QStringLiteral("ZEDE\nVID"), header);
  wordmark->setObjectName(QStringLiteral("walkthroughWordmark"));
  applyTextStyle(wordmark, TextStyle::titleStrong);
  headerRow->addWidget(wordmark);
  if (desktop) {
    auto* divider = new QFrame(header);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(24);
    headerRow->addWidget(divider);
    auto* suite = new QLabel(qs(wt::kSuiteBadge.in(l)), header);
    suite->setObjectName(QStringLiteral("walkthroughSuiteBadge"));
    applyTextStyle(suite, TextStyle::monoLabelMuted);
    headerRow->addWidget(suite);
  }
  headerRow->addStretch(1);
  // The visible label is shorter below desktop width, while the accessible name stays the same in
  // all classes.
  QPushButton* headerSkip = walkButton(qs((desktop ? wt::kSkipToCockpit : wt::kSkip).in(l)), "walkthroughSkip", header);
  headerSkip->setIcon(makeIcon(forwardArrowIcon(), muted, 16));
  headerSkip->setAccessibleName(qs(wt::kSkipGuide.in(l)));
  headerSkip->setEnabled(!busy);
  connect(headerSkip, &QPushButton::clicked, this, [this] { skip(); });
  headerRow->addWidget(headerSkip);
  page->addWidget(header);

  // The middle: stepper, step card, mini cards, scrolling.
  auto* scroll = new QScrollArea(content_);
  scroll->setObjectName(QStringLiteral("walkthroughScroll"));
  // Lets the inner widget follow the width of the view; the body is then capped at 1280 pixels on
  // wide windows.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* middle = new QWidget(scroll);
  auto* centred = new QHBoxLayout(middle);
  centred->setContentsMargins(mobile ? 16 : 32, 8, mobile ? 16 : 32, 16);
  auto* body = new QWidget(middle);
  body->setMaximumWidth(1280);
  centred->addWidget(body);
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(16);

  auto* stepperTop = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  auto* over = new QLabel(qs(wt::kOverLine.in(l)), body);
  over->setObjectName(QStringLiteral("walkthroughOverLine"));
  applyTextStyle(over, TextStyle::overlineLabel);
  titles->addWidget(over);
  auto* heading = new QLabel(qs((mobile ? wt::kHeadingShort : wt::kHeading).in(l)), body);
  heading->setObjectName(QStringLiteral("walkthroughHeading"));
  applyTextStyle(heading, TextStyle::headlineSmall);
  titles->addWidget(heading);
  stepperTop->addLayout(titles, 1);
  // Counts the current step as done: 25, 50, 75 and 100 for four steps. The 100.0 avoids integer
  // division, and lround would turn 33.3 into 33 if there were three.
  const int percent = static_cast<int>(std::lround((index + 1) * 100.0 / kWalkthroughStepCount));
  auto* progress = new QLabel(QString::number(percent) + qs(wt::kCompleted.in(l)), body);
  progress->setObjectName(QStringLiteral("walkthroughProgress"));
  applyTextStyle(progress, TextStyle::monoSmallStrong);
  stepperTop->addWidget(progress, 0, Qt::AlignBottom);
  bodyColumn->addLayout(stepperTop);

  // Each button copies this lambda along with its own index. It holds nothing but the screen, so
  // it stays valid after rebuild() returns. The redraw comes through the subscription.
  const auto tap = [this](int i) {
    // Read at the moment of the tap: nothing while the walkthrough is being stored.
    WalkthroughController& now = controller();
    if (!now.isCompleting()) now.goToStep(i);
  };
  if (mobile) {
    auto* indicator = new QFrame(body);
    indicator->setObjectName(QStringLiteral("walkthroughIndicator"));
    // The rule names the object because QLabel derives from QFrame: a plain QFrame rule would draw
    // the border around the labels inside too. The step panel below does the same.
    indicator->setStyleSheet(QStringLiteral("QFrame#walkthroughIndicator { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(walkArgb(primary, 0.4)));
    auto* rows = new QVBoxLayout(indicator);
    auto* first = new QHBoxLayout;
    auto* tag = new QLabel(qs(std::string(walkthroughStepTag(walkthroughStepAt(index)))), indicator);
    first->addWidget(tag, 1);
    for (int i = 0; i < kWalkthroughStepCount; ++i) {
      QPushButton* number = walkButton(QString::number(i + 1), "", indicator);
      number->setObjectName(QStringLiteral("walkthroughIndicator_%1").arg(i));
      number->setFixedSize(26, 26);
      number->setStyleSheet(QStringLiteral("QPushButton { border-radius: 13px; background: %1; color: white; }")
                                .arg(stepStateColor(i, index, context_).name(QColor::HexArgb)));
      connect(number, &QPushButton::clicked, this, [tap, i] { tap(i); });
      first->addWidget(number);
    }
    rows->addLayout(first);
    rows->addWidget(new QLabel(qs(walkthroughSubtitle(walkthroughStepAt(index)).in(l)), indicator));
    bodyColumn->addWidget(indicator);
  } else {
    auto* cards = new QHBoxLayout;
    cards->setSpacing(0);
    for (int i = 0; i < kWalkthroughStepCount; ++i) {
      const QColor color = stepStateColor(i, index, context_);
      auto* card = new QPushButton(body);
      card->setObjectName(QStringLiteral("walkthroughStepCard_%1").arg(i));
      card->setFocusPolicy(Qt::NoFocus);
      QString marker;
      // With step 1 current, card 0 gets a tick and card 1 a dot, or words on desktop. Cards 2 and
      // 3 are marked on desktop only, where there is room.
      if (i < index) marker = QStringLiteral("  ✓");
      else if (i == index) marker = desktop ? QStringLiteral("  ") + qs(wt::kInProgress.in(l)) : QStringLiteral("  ●");
      else if (desktop) marker = QStringLiteral("  ") + qs(wt::kUpcoming.in(l));
      // The ampersands are doubled on the joined text, so those in the subtitle are covered as
      // well as those in the tag.
      card->setText(walkButtonText(qs(std::string(walkthroughStepTag(walkthroughStepAt(i)))) + marker + QStringLiteral("\n") +
                                   qs(walkthroughSubtitle(walkthroughStepAt(i)).in(l))));
      card->setProperty("stepState", QString::fromLatin1(i < index ? "done" : i == index ? "current" : "upcoming"));
      card->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: %1px solid %2; "
                                         "border-radius: 10px; background: %3; }")
                              .arg(i == index ? QStringLiteral("1.5") : QStringLiteral("1"), color.name(QColor::HexArgb),
                                   walkArgb(color, 0.08)));
      connect(card, &QPushButton::clicked, this, [tap, i] { tap(i); });
      cards->addWidget(card, 1);
      // A connector stands between two cards, so there is one fewer than there are cards.
      // Connector i is green once step i is done: at index 2, numbers 0 and 1 are green and 2 is
      // faint.
      if (i + 1 < kWalkthroughStepCount) {
        auto* connector = new QFrame(body);
        connector->setObjectName(QStringLiteral("walkthroughConnector_%1").arg(i));
        connector->setFixedSize(desktop ? 20 : 8, 2);
        connector->setStyleSheet(QStringLiteral("background: %1;").arg((i < index ? kDoneGreen : walkFaint(context_)).name(QColor::HexArgb)));
        cards->addWidget(connector, 0, Qt::AlignVCenter);
      }
    }
    bodyColumn->addLayout(cards);
  }

  auto* stepCard = new QFrame(body);
  stepCard->setObjectName(QStringLiteral("walkthroughStepPanel"));
  const QColor surface = context_.style ? toQColor(context_.style->surfaceContainerLow) : QColor(0x1e, 0x29, 0x3b);
  stepCard->setStyleSheet(QStringLiteral("QFrame#walkthroughStepPanel { background: %1; border-radius: 18px; }").arg(walkArgb(surface, 0.85)));
  auto* stepLayout = new QVBoxLayout(stepCard);
  stepLayout->setContentsMargins(mobile ? 16 : 28, 24, mobile ? 16 : 28, 24);
  stepLayout->addWidget(new WalkthroughStepView(walkthroughStepAt(index), context_, desktop, container_.read(eventLoopProvider), stepCard));
  bodyColumn->addWidget(stepCard);
  // Only a real change of step fades; a rebuild for a disabled state or a new width would
  // otherwise flicker.
  if (stepChanged) fadeIn(stepCard);

  if (!mobile) {
    auto* carouselTitle = new QLabel(qs(wt::kCarouselTitle.in(l)), body);
    carouselTitle->setObjectName(QStringLiteral("walkthroughCarouselTitle"));
    applyTextStyle(carouselTitle, TextStyle::overlineLabel);
    bodyColumn->addWidget(carouselTitle);
    auto* minis = new QHBoxLayout;
    minis->setSpacing(12);
    for (int i = 0; i < kWalkthroughStepCount; ++i) {
      // The current step is already shown in full above, so the row offers only the others. Object
      // names keep the step's index and thus skip a number.
      if (i == index) continue;
      const bool done = i < index;
      auto* mini = new QPushButton(body);
      mini->setObjectName(QStringLiteral("walkthroughMiniCard_%1").arg(i));
      mini->setFocusPolicy(Qt::NoFocus);
      mini->setIcon(makeIcon(done ? checkAllIcon() : forwardArrowIcon(), done ? kDoneGreen : muted, 16));
      mini->setProperty("done", done);
      mini->setText(walkButtonText(qs(std::string(walkthroughStepTag(walkthroughStepAt(i)))) + QStringLiteral("\n") +
                                   qs(walkthroughSubtitle(walkthroughStepAt(i)).in(l))));
      mini->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border: 1px solid %1; border-radius: 10px; }")
                              .arg(done ? walkArgb(kDoneGreen, 0.5) : walkFaint(context_).name(QColor::HexArgb)));
      connect(mini, &QPushButton::clicked, this, [tap, i] { tap(i); });
      minis->addWidget(mini, 1);
    }
    bodyColumn->addLayout(minis);
  }
  bodyColumn->addStretch(1);
  scroll->setWidget(middle);
  page->addWidget(scroll, 1);

  // The action bar.
  auto* bar = new QFrame(content_);
  bar->setObjectName(QStringLiteral("walkthroughActionBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(mobile ? 16 : 32, 12, mobile ? 16 : 32, 12);
  QPushButton* backButton = walkButton(qs((desktop ? wt::kPrevious : wt::kBack).in(l)), "walkthroughBack", bar);
  backButton->setEnabled(!busy);
  connect(backButton, &QPushButton::clicked, this, [this] { back(); });
  barRow->addWidget(backButton);
  if (desktop) {
    // The first arg() fills the lowest-numbered placeholder and the second the next, so the text
    // needs both, in the order step, then total: index 1 gives 2 and 4.
    auto* counter = new QLabel(qs(wt::kStepOf.in(l)).arg(index + 1).arg(kWalkthroughStepCount), bar);
    counter->setObjectName(QStringLiteral("walkthroughCounter"));
    applyTextStyle(counter, TextStyle::captionText);
    barRow->addWidget(counter);
  }
  barRow->addStretch(1);
  if (!mobile) {
    for (int i = 0; i < kWalkthroughStepCount; ++i) {
      QPushButton* dot = walkButton({}, "", bar);
      dot->setObjectName(QStringLiteral("walkthroughDot_%1").arg(i));
      // The current dot is a wide pill, so the position doesn't rest on colour alone.
      dot->setFixedSize(i == index ? 24 : 8, 8);
      dot->setEnabled(!busy);
      dot->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 4px; background: %1; }")
                             .arg(stepStateColor(i, index, context_).name(QColor::HexArgb)));
      connect(dot, &QPushButton::clicked, this, [tap, i] { tap(i); });
      barRow->addWidget(dot);
    }
    barRow->addStretch(1);
  }
  const bool last = index >= kWalkthroughStepCount - 1;
  // On the last step the primary button already ends the walkthrough, so this second skip is left
  // out; the one in the header stays.
  if (!mobile && !last) {
    QPushButton* skipButton = walkButton(qs(wt::kSkip.in(l)), "walkthroughSkipButton", bar);
    skipButton->setFlat(true);
    skipButton->setEnabled(!busy);
    connect(skipButton, &QPushButton::clicked, this, [this] { skip(); });
    barRow->addWidget(skipButton);
  }
  const Tr& primaryLabel = last ? (desktop ? wt::kLaunchCockpit : wt::kLaunch) : (desktop ? wt::kNextArrow : wt::kNext);
  QPushButton* primaryButton = walkButton(qs(primaryLabel.in(l)), "walkthroughPrimary", bar);
  primaryButton->setProperty("filled", true);
  primaryButton->setIcon(makeIcon(last ? sparkleIcon() : forwardArrowIcon(), Qt::white, 16));
  primaryButton->setEnabled(!busy);
  // The label was chosen from the index at build time, but next() asks the controller again and
  // decides between the next step and completing by itself.
  connect(primaryButton, &QPushButton::clicked, this, [this] { next(); });
  barRow->addWidget(primaryButton);
  page->addWidget(bar);

  column_->addWidget(content_);
  // At once, not on the loop's next turn: keys pressed meanwhile meet the new step.
  content_->show();
  // Set after show(), because a scroll bar clamps a value to its current range, and that range
  // comes from the laid-out content. Set earlier, the kept place could be cut to 0.
  scroll->verticalScrollBar()->setValue(keptOffset);
}

}  // namespace zedevid

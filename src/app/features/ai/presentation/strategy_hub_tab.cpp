/*
 * Shows one strategy body at a time under a strip of mode tabs, and keeps the strip, the back
 * action and the visible page in step. A tab click or the back action goes through setSubMode,
 * where display builds the page on first use and brings it to the front, then render refreshes the
 * texts and the checked tab. display also writes the mode to the shared `shown_`, which a hub
 * reads when it opens. applyContext keeps the context, so a body built later still receives it.
 * arrange depends on widths alone and runs at construction and on resize.
 */
#include "app/features/ai/presentation/strategy_hub_tab.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <algorithm>

#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/responsive.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/ai/presentation/video_importer_texts.h"

namespace zedevid {

namespace {

inline constexpr Tr kMyStrategies{"My Strategies", "Mes stratégies", "Мои стратегии"};
inline constexpr Tr kCommunity{"Community Library", "Bibliothèque communautaire", "Библиотека сообщества"};
inline constexpr Tr kBack{"Back to strategies", "Retour aux stratégies", "Назад к стратегиям"};

inline constexpr int kMaxBarWidth = 1400;

// The index of a mode in `built_`, `tabs_` and the label table of render, so the enum's values
// must stay within 0 to 3.
std::size_t at(StrategyHubSubMode mode) { return static_cast<std::size_t>(mode); }

// Blends channel by channel; adding 0.5 before the truncating cast rounds to the nearest value.
// From 10 to 13 at t = 0.5 gives 11.5 + 0.5 = 12.
QColor mixed(QColor from, QColor to, qreal t) {
  auto channel = [t](int a, int b) { return static_cast<int>(a + (b - a) * t + 0.5); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                channel(from.alpha(), to.alpha()));
}

// One tab of the mode strip: an icon and a label in a rounded box whose border, tint, icon and label
// move between the unselected and the selected look over 150 ms. The hub decides what is selected,
// so a click does not toggle it.
class ModeTabItem : public QAbstractButton {
 public:
  ModeTabItem(IconShape icon, bool accent, QWidget* parent)
      : QAbstractButton(parent), icon_(std::move(icon)), accent_(accent), look_(new QVariantAnimation(this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look_->setDuration(150);
    connect(look_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      selected_ = v.toReal();
      update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
      look_->stop();
      // A tab that is not on screen takes its final look at once, so a hub opening on a mode does
      // not play the transition.
      if (!isVisible()) {
        selected_ = on ? 1.0 : 0.0;
        return;
      }
      // Starting from the look reached so far avoids a jump when the selection changes mid-run: a
      // tab at 0.4 that loses the selection fades from 0.4 to 0.0.
      look_->setStartValue(selected_);
      look_->setEndValue(on ? 1.0 : 0.0);
      look_->start();
    });
  }

  // The style is borrowed, not copied, and every paint reads it, so it must outlive the tab or be
  // replaced first. Null falls back to the default style in paintEvent.
  void setThemeStyle(const AppThemeStyle* style) {
    style_ = style;
    update();
  }

  QSize sizeHint() const override {
    // Measured with the heavier, selected font, so the tab keeps its width when the weight
    // changes. A label 90 px wide gives 28 + 18 + 8 + 90 = 144.
    const QFontMetrics metrics(labelFont(true));
    return {kPadX * 2 + kIcon + kGap + metrics.horizontalAdvance(text()), std::max(kIcon, metrics.height()) + kPadY * 2};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // QAbstractButton would flip the checked state on a click. Left empty, the state moves only
  // through setChecked in render, and a click on the current tab cannot uncheck it.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent*) override {
    const AppThemeStyle& s = style_ != nullptr ? *style_ : obsidianHybridStyle();
    const QColor on = toQColor(accent_ ? s.youtubeRed : s.primary);
    QColor tint = toQColor(accent_ ? s.youtubeRedDark : s.primary);
    tint.setAlphaF(0.12 * selected_);
    const QColor muted = toQColor(s.onSurfaceVariant);
    const qreal border = 1.0 + 0.5 * selected_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so the box is inset by half its width to keep the growing
    // border, 1.0 to 1.5 px, inside the widget.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(mixed(toQColor(s.outline), on, selected_), border));
    p.setBrush(tint);
    p.drawRoundedRect(box, 10, 10);
    const int iconTop = (height() - kIcon) / 2;
    p.drawPixmap(kPadX, iconTop, renderIcon(icon_, mixed(muted, on, selected_), kIcon, devicePixelRatioF()));
    // A font weight cannot be blended like the colours, so it switches halfway through the
    // transition.
    p.setFont(labelFont(selected_ >= 0.5));
    p.setPen(mixed(muted, toQColor(s.onSurface), selected_));
    const QRect label(kPadX + kIcon + kGap, 0, width() - kPadX * 2 - kIcon - kGap, height());
    p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
  }

 private:
  static constexpr int kPadX = 14, kPadY = 9, kIcon = 18, kGap = 8;

  QFont labelFont(bool selected) const {
    QFont f = font();
    f.setWeight(selected ? QFont::Medium : QFont::Normal);
    return f;
  }

  IconShape icon_;
  bool accent_;
  QVariantAnimation* look_;
  // Progress of the look: 0.0 is unselected, 1.0 selected, and values between occur while `look_`
  // runs.
  qreal selected_ = 0.0;
  const AppThemeStyle* style_ = nullptr;
};

}  // namespace

// `bodies.list` must be set, since it is used here directly; the other bodies may be absent. The
// list is entered in `built_` before the first display call, which therefore never looks for a
// factory for it.
StrategyHubTab::StrategyHubTab(StrategyHubBodies bodies, std::shared_ptr<StrategyHubSubMode> shown, QWidget* parent)
    : Screen(parent),
      bodies_(std::move(bodies)),
      shown_(shown ? std::move(shown) : std::make_shared<StrategyHubSubMode>(StrategyHubSubMode::theForge)) {
  setObjectName(QStringLiteral("strategyHubTab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("strategyHubBar"));
  barLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, bar_);
  barLayout_->setSpacing(8);

  QScrollArea* strip = sidewaysScrollArea("strategyHubTabs", bar_);
  strip->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  strip->viewport()->setAutoFillBackground(false);
  auto* row = new QWidget(strip);
  row->setObjectName(QStringLiteral("strategyHubModes"));
  row->setAutoFillBackground(false);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(8);
  struct ModeTabEntry {
    StrategyHubSubMode mode;
    const char* name;
    IconShape (*icon)();
    bool accent;
  };
  const ModeTabEntry modes[] = {{StrategyHubSubMode::theForge, "hubModeForge", strategyHubIcon, false},
                                {StrategyHubSubMode::youtubeImporter, "hubModeImporter", videoIcon, true},
                                {StrategyHubSubMode::communityLibrary, "hubModeCommunity", bookIcon, false}};
  for (const ModeTabEntry& entry : modes) {
    // A mode without a body gets no tab and its `tabs_` slot stays null, which render skips. The
    // list's own tab always exists, so the property set after the loop has a target.
    if (!hasBody(entry.mode)) continue;
    auto* tab = new ModeTabItem(entry.icon(), entry.accent, row);
    tab->setObjectName(QString::fromLatin1(entry.name));
    connect(tab, &QAbstractButton::clicked, this, [this, mode = entry.mode] { setSubMode(mode); });
    rowLayout->addWidget(tab);
    tabs_[at(entry.mode)] = tab;
  }
  // The guided tours point at the list's tab.
  tabs_[at(StrategyHubSubMode::theForge)]->setProperty("tourTarget", QStringLiteral("strategy_mode_forge"));
  rowLayout->addStretch(1);
  strip->setWidget(row);
  barLayout_->addWidget(strip, 1);

  back_ = linkButton("hubBack", bar_);
  connect(back_, &QPushButton::clicked, this, [this] {
    setSubMode(StrategyHubSubMode::theForge);
    if (bodies_.back) bodies_.back();
  });
  barLayout_->addWidget(back_, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(bar_);

  pages_ = new QStackedWidget(this);
  bodies_.list->setParent(pages_);
  pages_->addWidget(bodies_.list);
  built_[at(StrategyHubSubMode::theForge)] = bodies_.list;
  column->addWidget(pages_, 1);
  // The remembered mode may have no body in this hub; the list is then shown, and display
  // overwrites the remembered mode with it.
  display(hasBody(*shown_) ? *shown_ : StrategyHubSubMode::theForge);
  render();
  arrange();
}

bool StrategyHubTab::hasBody(StrategyHubSubMode mode) const {
  switch (mode) {
    case StrategyHubSubMode::theForge: return true;
    case StrategyHubSubMode::communityLibrary: return static_cast<bool>(bodies_.community);
    case StrategyHubSubMode::aiCopilot: return static_cast<bool>(bodies_.copilot);
    case StrategyHubSubMode::youtubeImporter: return static_cast<bool>(bodies_.importer);
  }
  return false;
}

void StrategyHubTab::display(StrategyHubSubMode mode) {
  // A reference into `built_`, so assigning the new body below also records it and the factory
  // runs once per mode.
  Screen*& body = built_[at(mode)];
  if (body == nullptr) {
    const auto& make = mode == StrategyHubSubMode::aiCopilot         ? bodies_.copilot
                       : mode == StrategyHubSubMode::youtubeImporter ? bodies_.importer
                                                                     : bodies_.community;
    body = make(pages_);
    pages_->addWidget(body);
    // Before the first applyContext there is nothing valid to pass on; a body built that early is
    // reached by the loop in applyContext instead.
    if (contextSet_) body->applyContext(context_);
  }
  pages_->setCurrentWidget(body);
  current_ = mode;
  *shown_ = mode;
}

void StrategyHubTab::setSubMode(StrategyHubSubMode mode) {
  // The constructor calls display directly, because this test would drop a request for the list,
  // the initial value of `current_`.
  if (mode == current_ || !hasBody(mode)) return;
  display(mode);
  render();
}

void StrategyHubTab::applyContext(const ScreenContext& context) {
  context_ = context;
  contextSet_ = true;
  for (Screen* body : built_) {
    if (body != nullptr) body->applyContext(context);
  }
  render();
}

void StrategyHubTab::render() {
  const Language l = context_.language;
  // Indexed by mode, so the order must follow the enum. The null entry belongs to the copilot,
  // which has no tab and is skipped before its label is read.
  const Tr* labels[] = {&kMyStrategies, &kCommunity, nullptr, &video_importer_texts::kTab};
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    auto* tab = static_cast<ModeTabItem*>(tabs_[i]);
    if (tab == nullptr) continue;
    tab->setText(qs(labels[i]->in(l)));
    tab->setThemeStyle(context_.style);
    // `toggled` fires only on a change, so just the tabs gaining or losing the selection animate.
    // With the copilot shown, no tab is checked.
    tab->setChecked(at(current_) == i);
    tab->updateGeometry();
  }
  back_->setText(qs(kBack.in(l)));
  const QColor primary = toQColor((context_.style != nullptr ? *context_.style : obsidianHybridStyle()).primary);
  back_->setIcon(makeIcon(backArrowIcon(), primary, 18));
  back_->setVisible(current_ != StrategyHubSubMode::theForge);
}

void StrategyHubTab::arrange() {
  // The layout type follows the whole window, while the margins below are worked out from the
  // hub's own width.
  const QWidget* top = window();
  const ScreenType type = screenTypeForWidth(top != nullptr ? top->width() : width());
  const int margin = type == ScreenType::desktop ? 32 : type == ScreenType::tablet ? 24 : 16;
  // At a hub width of 1600 on desktop, (1600 - 64 - 1400) / 2 = 68 is added to 32, giving 100 px a
  // side and a 1400 px bar. At 1200 the surplus is negative and the side stays 32.
  const int side = margin + std::max(0, (width() - 2 * margin - kMaxBarWidth) / 2);
  barLayout_->setContentsMargins(side, 12, side, 8);
  // A phone-sized window stacks the back action over the strip.
  const bool mobile = type == ScreenType::mobile;
  // The strip was added before the back action, so bottom-to-top is what puts the back action
  // above it.
  barLayout_->setDirection(mobile ? QBoxLayout::BottomToTop : QBoxLayout::LeftToRight);
  barLayout_->setAlignment(back_, mobile ? Qt::AlignLeft : Qt::AlignRight | Qt::AlignVCenter);
}

void StrategyHubTab::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  arrange();
}

}  // namespace zedevid

/*
 * Frames the branch stack with a sidebar or a bottom bar and keeps both in step with a few state
 * fields. The constructor builds both sets of widgets once; relayout then shows the one that suits
 * the window's width. Events and setters change a field such as the branch, the hover or the tour
 * flag, and render copies the fields into the widgets. Clicks go out through the actions, and the
 * selected entry moves only when setCurrentBranch reports the new branch back. Colours and icons
 * come from applyContext, not from render.
 */
#include "app/features/navigation/presentation/home_shell.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "app/core/theme/size_animation.h"
#include "app/features/navigation/domain/navigation_texts.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/app_logo.h"
#include "app/core/widgets/icons.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/navigation/presentation/more_menu_sheet.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/navigation/presentation/support_dialog.h"

namespace zedevid {

namespace {


// Indexed by sidebar row, in step with kSidebarIcons and kSidebarTargets: rows 0 to 4 are the
// branches of the same number, row 5 is support and row 6 is settings, which is branch 5. A new
// row must go into all three tables, and the constructor's loop and the index tests in render must
// follow.
const Tr* const kSidebarTexts[] = {&navigation_texts::kDashboard, &navigation_texts::kStrategyHub, &navigation_texts::kBacktester, &navigation_texts::kPortfolio, &navigation_texts::kVps, &navigation_texts::kSupport, &navigation_texts::kSettings};
const Tr* const kBarTexts[] = {&navigation_texts::kDashboard, &navigation_texts::kStrategyHub, &navigation_texts::kBacktester, &navigation_texts::kPortfolio, &navigation_texts::kMore};
// Functions rather than finished shapes, so a shape is made only when applyContext draws the
// icons.
IconShape (*const kSidebarIcons[])() = {dashboardIcon, strategyHubIcon, backtesterIcon, portfolioIcon,
                                        vpsIcon,       supportIcon,     settingsIcon};
IconShape (*const kBarIcons[])() = {dashboardIcon, strategyHubIcon, backtesterIcon, portfolioIcon, moreIcon};
// Tour targets of the rows, for the guided tour's spotlight.
const char* const kSidebarTargets[] = {"nav_dashboard", "nav_strategy_hub", "nav_backtester", "nav_portfolio",
                                       "nav_vps",       nullptr,            "nav_settings"};
constexpr int kSidebarIconSize = 20;

// The role property is what the style sheet and render use to recognise a row; a button made
// without it would get neither the row's look nor its collapsed state.
QPushButton* makeRow(const QString& name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setFlat(true);
  button->setProperty("role", QStringLiteral("navItem"));
  button->setMinimumHeight(40);
  button->setIconSize(QSize(kSidebarIconSize, kSidebarIconSize));
  return button;
}

// A row's label on one line, cut with an ellipsis where the expanded sidebar is too narrow (the
// tooltip holds it whole).
QString sidebarLabel(QPushButton* row, const QString& label) {
  // Applies the style sheet's font first, since the metrics below would otherwise measure with a
  // font the row may not end up using.
  row->ensurePolished();
  // Column margins, row padding, the two border pixels, the icon and the gap beside it: 16 + 16 +
  // 2 + 20 + 8 = 62, which leaves 250 - 62 = 188 pixels for the text.
  constexpr int kRowChrome = 2 * 8 + 2 * 8 + 2 + kSidebarIconSize + 8;
  const int room = HomeShell::kExpandedWidth - kRowChrome;
  return buttonText(row->fontMetrics().elidedText(label, Qt::ElideRight, room));
}

}  // namespace

// Branches 4 and 5 both give 4, and so does a negative number; having no branch at all is handled
// by the caller, which uses -1.
int navBarIndexFor(int branch) { return branch >= 0 && branch <= 3 ? branch : 4; }

// goBranch and push are called without a check and must be set; openWhatsNew, startMainTour and
// promptStrategyTour may be empty. Adding the stack to the layout makes it a child of the shell's
// content widget, which then owns it.
HomeShell::HomeShell(QStackedWidget* branches, Actions actions, QWidget* parent, EventLoop* loop)
    : Screen(parent), actions_(std::move(actions)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  sidebar_ = new QFrame(this);
  sidebar_->setObjectName(QStringLiteral("navigationSidebar"));
  // Makes Qt send hover events to the frame, which eventFilter handles together with plain enter
  // and leave events.
  sidebar_->setAttribute(Qt::WA_Hover);
  sidebar_->installEventFilter(this);
  auto* column = new QVBoxLayout(sidebar_);
  column->setContentsMargins(8, 24, 8, 16);
  column->setSpacing(6);
  header_ = new QPushButton(sidebar_);
  header_->setObjectName(QStringLiteral("sidebarHeader"));
  header_->setFlat(true);
  header_->setProperty("role", QStringLiteral("navHeader"));
  header_->setMinimumHeight(kLogoSize + 12);
  connect(header_, &QPushButton::clicked, this, [this] { actions_.goBranch(0); });
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(6, 4, 0, 4);
  headerRow->setSpacing(12);
  logo_ = new QLabel(header_);
  logo_->setObjectName(QStringLiteral("sidebarLogo"));
  logo_->setFixedSize(kLogoSize, kLogoSize);
  headerRow->addWidget(logo_);
  headerText_ = new QWidget(header_);
  auto* headerColumn = new QVBoxLayout(headerText_);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(2);
  auto* wordmark = new QLabel(QStringLiteral("ZEDEVID"), headerText_);
  wordmark->setObjectName(QStringLiteral("sidebarWordmark"));
  applyTextStyle(wordmark, TextStyle::displayCompact);
  tagline_ = new QLabel(headerText_);
  tagline_->setObjectName(QStringLiteral("sidebarTagline"));
  applyTextStyle(tagline_, TextStyle::labelMuted);
  // As wide as the expanded sidebar leaves it, so that while the sidebar widens the text is
  // clipped, not wrapped; a tagline too long for one line wraps at rest.
  headerText_->setFixedWidth(kExpandedWidth - 2 * 8 - 8 - 6 - kLogoSize - 12);
  // The fixed width is 250 - 16 - 8 - 6 - 40 - 12 = 168 pixels; wrapping against it gives the same
  // line breaks at any moment of the animation.
  tagline_->setWordWrap(true);
  headerColumn->addWidget(wordmark);
  headerColumn->addWidget(tagline_);
  headerRow->addWidget(headerText_);
  headerRow->addStretch(1);
  // Lets hover and clicks on the logo or the text reach the header button beneath them.
  for (QWidget* part : {static_cast<QWidget*>(logo_), headerText_}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(header_);
  column->addSpacing(24);
  for (int i = 0; i < 7; ++i) {
    auto* button = makeRow(QStringLiteral("sidebarItem%1").arg(i), sidebar_);
    if (kSidebarTargets[i] != nullptr) button->setProperty("tourTarget", QString::fromLatin1(kSidebarTargets[i]));
    sidebarRows_.push_back(button);
    // Runs before row 5 is added, so the stretch pushes this whole group to the bottom and support
    // ends up below the tour.
    if (i == 5) {
      // The lower group: the broker button (expanded only), release notes, the tour, support.
      column->addStretch(1);
      connectBroker_ = new QPushButton(sidebar_);
      connectBroker_->setObjectName(QStringLiteral("connectBroker"));
      connectBroker_->setProperty("tourTarget", QStringLiteral("nav_connect_broker"));
      connect(connectBroker_, &QPushButton::clicked, this, [this] { actions_.push("/broker-integration"); });
      column->addWidget(connectBroker_);
      whatsNew_ = makeRow(QStringLiteral("sidebarWhatsNew"), sidebar_);
      // These rows open something instead of selecting a branch, so a click must not leave them
      // checked.
      whatsNew_->setCheckable(false);
      whatsNew_->setProperty("tourTarget", QStringLiteral("nav_whats_new"));
      // Placed by hand in the row's corner, outside any layout, so it shows at the same spot
      // whether the sidebar is collapsed or expanded.
      whatsNewBadge_ = new QLabel(whatsNew_);
      whatsNewBadge_->setObjectName(QStringLiteral("whatsNewBadge"));
      whatsNewBadge_->setFixedSize(7, 7);
      whatsNewBadge_->move(8, 8);
      whatsNewBadge_->hide();
      connect(whatsNew_, &QPushButton::clicked, this, [this] {
        if (actions_.openWhatsNew) actions_.openWhatsNew();
      });
      column->addWidget(whatsNew_);
      guidedTour_ = makeRow(QStringLiteral("sidebarGuidedTour"), sidebar_);
      guidedTour_->setCheckable(false);
      connect(guidedTour_, &QPushButton::clicked, this, [this] {
        if (actions_.startMainTour) actions_.startMainTour();
      });
      column->addWidget(guidedTour_);
    }
    column->addWidget(button);
    if (i <= 4) {
      connect(button, &QPushButton::clicked, this, [this, i] { goBranch(i); });
    } else if (i == 5) {
      button->setCheckable(false);
      connect(button, &QPushButton::clicked, this, [this] { openSupport(); });
    } else {
      // Row 6 is settings, whose branch number is 5 because the support row before it has none.
      connect(button, &QPushButton::clicked, this, [this] { goBranch(5); });
    }
  }
  // Each step of the animation sets a fixed width, so the layout gives the content whatever the
  // sidebar leaves free.
  width_ = std::make_unique<SizeAnimation>(loop, std::chrono::milliseconds(kAnimationMs), kCollapsedWidth,
                                           [this](int w) { sidebar_->setFixedWidth(w); });
  sidebar_->setFixedWidth(kCollapsedWidth);
  row->addWidget(sidebar_);

  auto* content = new QWidget(this);
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  stack->addWidget(branches, 1);
  bottomBar_ = new QFrame(content);
  bottomBar_->setObjectName(QStringLiteral("bottomBar"));
  auto* bar = new QHBoxLayout(bottomBar_);
  bar->setContentsMargins(4, 4, 4, 4);
  for (int i = 0; i < 5; ++i) {
    auto* button = makeRow(QStringLiteral("barItem%1").arg(i), bottomBar_);
    if (i <= 3) button->setProperty("tourTarget", QString::fromLatin1(kSidebarTargets[i]));
    barButtons_.push_back(button);
    bar->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, i] {
      if (i <= 3) {
        goBranch(i);
      } else {
        openMoreMenu();
      }
      // A click toggles a checkable button by itself; this puts the marks back in line with
      // branch_. Tapping "More" while on branch 0, for instance, leaves entry 0 selected.
      render();
    });
  }
  stack->addWidget(bottomBar_);
  row->addWidget(content, 1);
  // Shows the chrome that suits the current width. relayout renders only if the layout changed or
  // is not desktop, so the separate render below makes sure that a wide shell has its labels too.
  relayout();
  render();
}

// Defined here because the header only declares SizeAnimation, and unique_ptr needs the complete
// type to delete it.
HomeShell::~HomeShell() = default;

// isHidden reads the widget's own flag, so the answer is right even before the window is shown,
// when isVisible would be false.
bool HomeShell::sidebarShown() const { return !sidebar_->isHidden(); }
bool HomeShell::bottomBarShown() const { return !bottomBar_->isHidden(); }

ModalOverlay* HomeShell::openMoreMenu() {
  // Closes a sheet that is still open before making the next one. more_ is a QPointer, so it
  // becomes null by itself when the overlay is deleted.
  if (more_ != nullptr && !more_->dismissed()) more_->dismiss();
  MoreMenuActions actions;
  actions.goBranch = actions_.goBranch;
  actions.push = actions_.push;
  actions.startMainTour = actions_.startMainTour;
  actions.openWhatsNew = actions_.openWhatsNew;
  // The branch and the unread flag are handed over as they stand at opening.
  more_ = showMoreMenuSheet(this, context_, branch_, unreadWhatsNew_, std::move(actions));
  return more_;
}

ModalOverlay* HomeShell::openSupport() {
  SupportActions actions;
  actions.openExternal = actions_.openExternal;
  actions.push = actions_.push;
  return showSupportDialog(this, context_, std::move(actions));
}

void HomeShell::setWhatsNewUnread(bool unread) {
  unreadWhatsNew_ = unread;
  render();
}

// Does not touch branch_: the selection follows when setCurrentBranch is called. The strategy
// prompt comes after the switch, so the hub has been requested by then.
void HomeShell::goBranch(int branch) {
  actions_.goBranch(branch);
  if (branch == 1 && actions_.promptStrategyTour) actions_.promptStrategyTour();
}

// An empty value means no branch is current, and then no entry is marked in either bar.
void HomeShell::setCurrentBranch(std::optional<int> branch) {
  branch_ = branch;
  render();
}

void HomeShell::applyContext(const ScreenContext& context) {
  context_ = context;
  if (context.style != nullptr) {
    // Uses only the colour's red, green and blue; its own alpha is dropped in favour of the given
    // opacity.
    const auto rgba = [](Argb argb, double opacity) {
      const QColor c = toQColor(argb);
      return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
    };
    const auto& s = *context.style;
    // The seven colours fill %1 to %7 in order, and %5 serves both the checked text and the badge.
    // The hover rule follows the checked one, so a selected row under the pointer takes the hover
    // background. The collapsed selector depends on the property that render sets.
    const QString chrome =
        QStringLiteral("QFrame#navigationSidebar, QFrame#bottomBar { background: %1; }"
                       "QPushButton[role=\"navItem\"], QPushButton[role=\"navHeader\"] { background: transparent;"
                       " border: 1px solid transparent; border-radius: 10px; color: %2; text-align: left; padding: 8px; }"
                       "QPushButton[role=\"navItem\"][collapsed=\"true\"] { text-align: center; }"
                       "QPushButton[role=\"navItem\"]:checked { background: %3; border: 1px solid %4; color: %5; }"
                       "QPushButton[role=\"navItem\"]:hover { background: %6; }"
                       "QLabel#whatsNewBadge { background: %5; border-radius: 3px; }"
                       "QPushButton#connectBroker { background: transparent; border: 1px solid %7; border-radius: 8px;"
                       " color: %2; padding: 8px; }")
            .arg(rgba(s.surfaceContainer, 1.0), rgba(s.onSurfaceVariant, 1.0), rgba(s.primaryContainer, 0.18),
                 rgba(s.primary, 0.5), rgba(s.primary, 1.0), rgba(s.primary, 0.08), rgba(s.borderSecondary, 1.0));
    sidebar_->setStyleSheet(chrome);
    bottomBar_->setStyleSheet(chrome);
    // Selected rows draw their icon in the primary colour, the others in the muted one.
    const QColor muted = toQColor(s.onSurfaceVariant), selected = toQColor(s.primary);
    // The icon carries both colours, so a change of selection needs no new icon; only a new style
    // does.
    for (std::size_t i = 0; i < sidebarRows_.size(); ++i) {
      sidebarRows_[i]->setIcon(makeIcon(kSidebarIcons[i](), muted, selected, kSidebarIconSize));
    }
    whatsNew_->setIcon(makeIcon(whatsNewIcon(), muted, kSidebarIconSize));
    guidedTour_->setIcon(makeIcon(guidedTourIcon(), muted, kSidebarIconSize));
    for (std::size_t i = 0; i < barButtons_.size(); ++i) {
      barButtons_[i]->setIcon(makeIcon(kBarIcons[i](), muted, selected, kSidebarIconSize));
    }
  }
  render();
}

void HomeShell::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  relayout();
}

// Qt can report one pointer move both as enter and as hover enter; updateExpanded ignores the
// repeat. The event is passed on to the base class, so the sidebar still gets it. Outside the
// desktop layout hovering changes nothing.
bool HomeShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sidebar_ && layout_ == ScreenType::desktop) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
      hovered_ = true;
      updateExpanded();
    }
    if (event->type() == QEvent::Leave || event->type() == QEvent::HoverLeave) {
      hovered_ = false;
      updateExpanded();
    }
  }
  return Screen::eventFilter(watched, event);
}

void HomeShell::relayout() {
  const ScreenType next = screenTypeForWidth(width());
  const bool changed = next != layout_;
  layout_ = next;
  sidebar_->setVisible(layout_ != ScreenType::mobile);
  bottomBar_->setVisible(layout_ == ScreenType::mobile);
  // A sidebar that comes back, or a window narrowed to tablet width, starts collapsed.
  if (changed || layout_ != ScreenType::desktop) {
    expanded_ = false;
    hovered_ = false;
    // Jumps instead of animating, since the layout has just changed under the sidebar. Narrowing
    // from 1100 to 900 while hovered, for example, sets it to 80 at once.
    width_->jumpTo(kCollapsedWidth);
    render();
    // A wide window during the main tour expands again.
    updateExpanded();
  }
}

void HomeShell::setMainTourRunning(bool running) {
  // Kept in every layout, so a window widened while the tour runs expands through relayout.
  mainTour_ = running;
  updateExpanded();
}

void HomeShell::updateExpanded() {
  const bool expanded = (hovered_ || mainTour_) && layout_ == ScreenType::desktop;
  // Stops here if nothing changes, so repeated hover events do not restart the animation. While
  // the tour runs, a pointer leaving the sidebar ends here too.
  if (expanded == expanded_) return;
  expanded_ = expanded;
  width_->animateTo(expanded_ ? kExpandedWidth : kCollapsedWidth);
  // Labels switch as the movement starts, not when it ends, and are clipped or uncovered by the
  // changing width.
  render();
}

// Safe to repeat: it derives everything from the fields and changes none of them, so each setter
// can simply call it.
void HomeShell::render() {
  const auto language = context_.language;
  for (std::size_t i = 0; i < sidebarRows_.size(); ++i) {
    const QString label = qs(kSidebarTexts[i]->in(language));
    // Collapsed rows show their icon alone; the label stays in the tooltip.
    sidebarRows_[i]->setText(expanded_ ? sidebarLabel(sidebarRows_[i], label) : QString());
    sidebarRows_[i]->setToolTip(label);
    // Rows 0 to 4 select their own number and row 6 selects 5; support gets -1, which matches no
    // real branch.
    const int selectsBranch = i <= 4 ? static_cast<int>(i) : (i == 6 ? 5 : -1);
    sidebarRows_[i]->setChecked(branch_ && selectsBranch == *branch_);
  }
  for (auto [row, text] : {std::pair{whatsNew_, &navigation_texts::kWhatsNew}, std::pair{guidedTour_, &navigation_texts::kGuidedTour}}) {
    const QString label = qs(text->in(language));
    row->setText(expanded_ ? sidebarLabel(row, label) : QString());
    row->setToolTip(label);
  }
  // Collapsed rows centre their icon.
  for (QPushButton* row : sidebar_->findChildren<QPushButton*>()) {
    // Leaves out the header and the broker button, which have no collapsed look.
    if (row->property("role").toString() != QStringLiteral("navItem")) continue;
    // A property never set reads as false, so the first collapsed render still goes through; rows
    // already in the right state skip the costly restyling.
    if (row->property("collapsed").toBool() == !expanded_) continue;
    row->setProperty("collapsed", !expanded_);
    // Qt does not re-evaluate property selectors when a property changes, so the row must be
    // polished again for its alignment to follow.
    row->style()->unpolish(row);
    row->style()->polish(row);
  }
  whatsNewBadge_->setVisible(unreadWhatsNew_);
  connectBroker_->setText(buttonText(qs(navigation_texts::kConnectBroker.in(language))));
  connectBroker_->setVisible(expanded_);
  // Without a branch the index is -1 and no button is checked; branch 5 maps to 4 and marks
  // "More".
  const int barIndex = branch_ ? navBarIndexFor(*branch_) : -1;
  for (std::size_t i = 0; i < barButtons_.size(); ++i) {
    barButtons_[i]->setText(buttonText(qs(kBarTexts[i]->in(language))));
    barButtons_[i]->setChecked(static_cast<int>(i) == barIndex);
  }
  // Redrawn only if missing or made for another pixel ratio, as after a move from a 1x to a 2x
  // screen.
  if (logo_->pixmap().isNull() || logo_->pixmap().devicePixelRatio() != devicePixelRatioF()) {
    logo_->setPixmap(appLogoPixmap(kLogoSize, devicePixelRatioF()));
  }
  tagline_->setText(qs(navigation_texts::kTagline.in(language)));
  // A button's height ignores its layout: grown here when the tagline wraps (French, Russian),
  // else both lines were cut.
  const int textHeight = headerText_->layout()->totalHeightForWidth(headerText_->width());
  // The 8 covers the header row's top and bottom margins. A text 50 high gives 58; up to 44 the
  // minimum of 52 holds. The text is measured even while hidden, so expanding does not shift the
  // rows below.
  header_->setMinimumHeight(std::max(kLogoSize + 12, textHeight + 8));
  headerText_->setVisible(expanded_);
  header_->setToolTip(qs(navigation_texts::kDashboard.in(language)));
}

}  // namespace zedevid

/*
 * Builds a chart window's header, status line, chart and order ticket, and keeps them in step with
 * one state entry of the container. The controls change no widget directly: they call the entry's
 * notifier, and the listener's onState then redraws from the new state. A second listener follows
 * the building of that state and counts only until a first state is shown. The chart is replaced
 * when its parameters change. The ticket is made at its first opening, then hidden and shown, and
 * dropped with the chart whose prices it reads.
 */
#include "app/window/sub_window_chart_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/errors/exception_text.h"
#include "app/core/l10n/resolution_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/market_data/application/sub_window_chart_providers.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "domain/core/enum_traits.h"

namespace zedevid {
namespace {

constexpr Tr kWorkspaceWindowTitle{"Zedevid - Workspace", "Zedevid - Espace de travail", "Zedevid — рабочее пространство"};
constexpr Tr kChartWindowTitle{"Zedevid - Chart Sub-Window", "Zedevid - Sous-fenêtre graphique", "Zedevid — подокно графика"};
constexpr Tr kSell{"SELL", "VENTE", "ПРОДАТЬ"};
constexpr Tr kBuy{"BUY", "ACHAT", "КУПИТЬ"};
constexpr Tr kLoading{"Loading the market…", "Chargement du marché…", "Загрузка рынка…"};
constexpr Tr kCannotOpen{"This chart cannot open: ", "Ce graphique ne peut pas s'ouvrir : ", "Этот график не открывается: "};
constexpr Tr kForwarded{"Order request sent to main window", "Demande d'ordre envoyée à la fenêtre principale",
                        "Запрос ордера отправлен в главное окно"};
constexpr Tr kNotForwarded{"Failed to forward order to main window: ",
                           "Échec du transfert de l'ordre vers la fenêtre principale : ", "Не удалось переслать ордер в главное окно: "};

// This array and kCandleTypeLabels go together by position: an item's data in the price side box
// is an index into both, so index 2 is CandleType::mid and "MID". A new side has to be added at
// the same place in each.
constexpr CandleType kCandleTypes[] = {CandleType::bid, CandleType::ask, CandleType::mid};
constexpr const char* kCandleTypeLabels[] = {"BID", "ASK", "MID"};
constexpr int kTicketWidth = 320;

// Collects the part of the state that a chart depends on. Fields left out, such as the ticket's
// visibility and direction, give the same params again, and showChart then keeps the chart it has.
ChartParams paramsOf(const SubWindowChartState& state) {
  ChartParams params;
  params.broker = state.broker;
  params.isDemo = state.isDemo;
  params.epic = state.epic;
  params.resolution = state.resolution;
  params.candleType = state.candleType;
  params.indicators = state.indicators;
  return params;
}

// Anything other than SELL counts as a buy, the same split by which renderTexts marks the two
// buttons.
TradeDirection tradeDirectionOf(DealDirection direction) {
  return direction == DealDirection::SELL ? TradeDirection::sell : TradeDirection::buy;
}

}  // namespace

std::string subWindowTitle(bool workspaceWindow, Language language) {
  return (workspaceWindow ? kWorkspaceWindowTitle : kChartWindowTitle).str(language);
}

// Both listeners start at the very end because their callbacks use the widgets, the combo boxes'
// items and the loading text set up before them. The parameters `arguments` and `services` have
// been moved from, so the body works with arguments_ and services_.
SubWindowChartScreen::SubWindowChartScreen(ProviderContainer& container, Json arguments, ChartViewServices services,
                                           QWidget* parent)
    : Screen(parent), container_(container), arguments_(std::move(arguments)), services_(std::move(services)) {
  setObjectName(QStringLiteral("subWindowChartScreen"));
  // The chart draws as the main window's does: the drawing strip beside it.
  services_.drawingToolbar = true;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new QFrame(this);
  // renderTexts selects the header by this name in its style sheet, so the two have to change
  // together.
  header_->setObjectName(QStringLiteral("chartWindowHeader"));
  header_->setFixedHeight(50);
  auto* bar = new QHBoxLayout(header_);
  bar->setContentsMargins(12, 0, 12, 0);
  bar->setSpacing(8);
  title_ = new QLabel(header_);
  title_->setObjectName(QStringLiteral("chartWindowTitle"));
  // onState writes HTML into this label, which is why it escapes the market's name and epic first.
  title_->setTextFormat(Qt::RichText);
  bar->addWidget(title_);
  bar->addStretch(1);
  resolution_ = new QComboBox(header_);
  resolution_->setObjectName(QStringLiteral("chartWindowResolution"));
  // The item's data holds the Resolution's number. Later code goes by that number, not by the
  // text, which renderTexts replaces for the language.
  for (std::size_t i = 0; i < EnumTraits<Resolution>::names.size(); ++i) {
    const auto r = static_cast<Resolution>(i);
    resolution_->addItem(qs(std::string(drawingResolutionCode(r))), static_cast<int>(i));
  }
  bar->addWidget(resolution_);
  candleType_ = new QComboBox(header_);
  candleType_->setObjectName(QStringLiteral("chartWindowCandleType"));
  for (std::size_t i = 0; i < std::size(kCandleTypes); ++i) candleType_->addItem(QString::fromLatin1(kCandleTypeLabels[i]), static_cast<int>(i));
  bar->addWidget(candleType_);
  sell_ = new QPushButton(header_);
  sell_->setObjectName(QStringLiteral("chartWindowSell"));
  buy_ = new QPushButton(header_);
  buy_->setObjectName(QStringLiteral("chartWindowBuy"));
  for (auto* b : {sell_, buy_}) {
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumWidth(80);
    bar->addWidget(b);
  }
  column->addWidget(header_);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("chartWindowStatus"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  column->addWidget(status_);

  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("chartWindowBody"));
  row_ = new QHBoxLayout(body_);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  column->addWidget(body_, 1);

  // Every control changes the window's state; nothing happens while it is not built.
  auto& notifier = container_.notifier(subWindowChartStateProvider);
  // `activated` fires for the user's own choice only. When onState sets the current index from the
  // state, no change comes back here, so there is no loop.
  QObject::connect(resolution_, QOverload<int>::of(&QComboBox::activated), this, [this, &notifier](int index) {
    notifier.setResolution(static_cast<Resolution>(resolution_->itemData(index).toInt()));
  });
  QObject::connect(candleType_, QOverload<int>::of(&QComboBox::activated), this, [this, &notifier](int index) {
    notifier.setCandleType(kCandleTypes[candleType_->itemData(index).toInt()]);
  });
  QObject::connect(sell_, &QPushButton::clicked, this, [&notifier] { notifier.pressTicketButton(DealDirection::SELL); });
  QObject::connect(buy_, &QPushButton::clicked, this, [&notifier] { notifier.pressTicketButton(DealDirection::BUY); });

  header_->hide();
  status_->setText(qs(kLoading.str(context_.language)));
  state_ = container_.listen(
      subWindowChartStateProvider,
      [this](const std::optional<SubWindowChartState>*, const std::optional<SubWindowChartState>& next) { onState(next); }, true);
  // The state is built once from the start arguments: a failure says why instead of a chart.
  init_ = container_.listen(
      subWindowWorkspaceInitProvider(arguments_),
      [this](const AsyncValue<SubWindowChartState>*, const AsyncValue<SubWindowChartState>& value) {
        // An error counts only before the first state. Once a chart is on screen shown_ is set,
        // and the chart stays.
        if (!value.hasError() || shown_) return;
        initError_ = value.errorOrNull();
        status_->setProperty("failure", true);
        status_->show();
        renderTexts();
      },
      true);
}

// The two callbacks capture `this`, so they end before any member is destroyed. A reply to a
// forwarded order can still come later; it finds alive_ expired and stops.
SubWindowChartScreen::~SubWindowChartScreen() {
  init_.close();
  state_.close();
}

// Redraws the whole window from a new state; an empty state changes nothing. shown_ is set before
// renderTexts runs, which reads it to mark the buttons and to stop writing the loading text.
void SubWindowChartScreen::onState(const std::optional<SubWindowChartState>& state) {
  if (!state) return;
  shown_ = state;
  header_->show();
  status_->hide();
  const MarketData& market = state->market;
  const std::string name = market.instrumentName().empty() ? state->epic : market.instrumentName();
  // The epic in parentheses after the instrument's name; once when the market has no other name.
  title_->setText(name == state->epic ? QStringLiteral("<b>%1</b>").arg(qs(name).toHtmlEscaped())
                                      : QStringLiteral("<b>%1</b> <small>(%2)</small>").arg(qs(name).toHtmlEscaped(),
                                                                                          qs(state->epic).toHtmlEscaped()));
  resolution_->setCurrentIndex(resolution_->findData(static_cast<int>(state->resolution)));
  for (int i = 0; i < static_cast<int>(std::size(kCandleTypes)); ++i) {
    if (kCandleTypes[i] == state->candleType) candleType_->setCurrentIndex(i);
  }
  // The chart goes first: when it is replaced it drops the ticket, and showTicket then makes a new
  // one on the new chart's feed.
  showChart(*state);
  showTicket(*state);
  renderTexts();
}

// Keeps the chart while its parameters equal chartKey_. A press on SELL alters only ticket fields,
// so the method returns at once; a change from one period to another gives different params, and
// the view is built again with its own controller.
void SubWindowChartScreen::showChart(const SubWindowChartState& state) {
  const ChartParams params = paramsOf(state);
  if (chart_ != nullptr && chartKey_ == params) return;
  chartKey_ = params;
  if (chart_ != nullptr) {
    row_->removeWidget(chart_);
    delete chart_;
    chart_ = nullptr;
  }
  // The callback is empty on purpose: the subscription only keeps the controller's entry in use,
  // and it moves into the view together with the controller.
  Subscription keepAlive = container_.listen(chartControllerProvider(params),
                                             [](const std::shared_ptr<ChartController>*, const std::shared_ptr<ChartController>&) {});
  auto controller = container_.read(chartControllerProvider(params));
  controller->updateIndicators(state.indicators);
  auto& notifier = container_.notifier(subWindowChartStateProvider);
  // Indicator edits made in the view go back into the window's state, from which paramsOf reads
  // them.
  chart_ = new ChartView(std::move(controller), services_, std::move(keepAlive),
                         [&notifier](std::vector<IndicatorSettings> list) { notifier.setIndicators(std::move(list)); }, body_);
  row_->addWidget(chart_, 1);
  chart_->applyContext(context_);
  // The ticket, when open, reads the new chart's prices.
  if (ticket_ != nullptr) {
    // ticket_ is cleared at once, although the widget goes later, so that showTicket makes a new
    // panel within the same update.
    ticket_->deleteLater();
    ticket_ = nullptr;
  }
}

// Makes the panel at the first opening and afterwards only hides it, shows it and turns its
// direction. Its other inputs, such as the limits and the feed, are read once, when it is made.
void SubWindowChartScreen::showTicket(const SubWindowChartState& state) {
  if (!state.isDealTicketVisible) {
    if (ticket_ != nullptr) ticket_->hide();
    return;
  }
  if (ticket_ == nullptr) {
    DealTicketInputs inputs;
    inputs.broker = state.broker;
    inputs.direction = tradeDirectionOf(state.dealTicketDirection);
    inputs.marketDetail = state.detail;
    inputs.epic = state.epic;
    const DealTicketFigures figures = dealTicketFigures(state);
    inputs.limits = DealTicketLimits::fromDetail(state.broker, &state.detail);
    // The figures worked out for this window replace three of the limits taken from the market's
    // detail, so these lines have to follow fromDetail.
    inputs.limits.minQuantity = figures.minDealSize;
    inputs.limits.quantityStep = figures.minStep;
    inputs.limits.minStopDistance = figures.minStopDistance;
    inputs.feed = chart_ != nullptr ? const_cast<CandlesFeed*>(&chart_->controller().feed()) : nullptr;
    auto& notifier = container_.notifier(subWindowChartStateProvider);
    ticket_ = new DealTicketPanel(
        std::move(inputs), [&notifier] { notifier.hideTicket(); },
        [this, alive = std::weak_ptr<bool>(alive_)](const CreatePositionRequest& request,
                                                   std::function<void(std::optional<DealTicketPanel::Refusal>)> done) {
          forwardChartWindowOrder(container_, request, [this, alive, done](std::exception_ptr error) {
            // Checked before anything else, since `this` may no longer exist when the main window
            // answers.
            if (alive.expired()) return;
            if (!error) {
              notify(kForwarded.str(context_.language), false);
              done(std::nullopt);
              return;
            }
            notify(kNotForwarded.str(context_.language) + getExceptionString(error, context_.language), true);
            // The refusal is passed as a function of the language, so its text can be made again
            // after a change of language.
            done([error](Language l) { return kNotForwarded.str(l) + getExceptionString(error, l); });
          });
        },
        body_);
    ticket_->setObjectName(QStringLiteral("chartWindowTicket"));
    ticket_->setFixedWidth(kTicketWidth);
    // Index 0 puts the ticket before the chart, whose stretch of 1 takes the remaining width.
    row_->insertWidget(0, ticket_);
    ticket_->applyContext(context_);
  }
  ticket_->setDirection(tradeDirectionOf(state.dealTicketDirection));
  ticket_->show();
}

// Uses the status label for a passing notice. The failure property is set before renderTexts,
// which picks the colour from it.
void SubWindowChartScreen::notify(const std::string& text, bool failure) {
  status_->setText(qs(text));
  status_->setProperty("failure", failure);
  status_->show();
  renderTexts();
  // A floating notice: it goes after a few seconds.
  QTimer::singleShot(4000, status_, [status = status_, shown = text] {
    if (status->text() == qs(shown)) status->hide();
  });
}

// Runs after each change of state, notice, theme or language, so it sets texts and colours anew
// and keeps nothing of its own.
void SubWindowChartScreen::renderTexts() {
  const Language l = context_.language;
  sell_->setText(qs(kSell.str(l)));
  buy_->setText(qs(kBuy.str(l)));
  // The periods read as the main window's toolbar reads them ("1 min", "4 h").
  for (int i = 0; i < resolution_->count(); ++i) {
    resolution_->setItemText(i, qs(resolutionText(static_cast<Resolution>(resolution_->itemData(i).toInt()), l)));
  }
  // Until the state is built: loading, or why the chart cannot open.
  if (!shown_) {
    // initError_ holds the error itself, not its text, so the message follows a change of
    // language.
    status_->setText(initError_ ? qs(kCannotOpen.str(l) + getExceptionString(initError_, l)) : qs(kLoading.str(l)));
  }
  const bool ticket = shown_ && shown_->isDealTicketVisible;
  const bool selling = ticket && shown_->dealTicketDirection == DealDirection::SELL;
  const bool buying = ticket && shown_->dealTicketDirection != DealDirection::SELL;
  if (context_.style != nullptr) {
    const AppThemeStyle& s = *context_.style;
    // The border is 2px wide in both cases and only its colour changes, so a button keeps its size
    // when it is marked.
    const QString button = QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 6px; padding: 4px 12px; font-weight: 600; }");
    sell_->setStyleSheet(button.arg(selling ? toQColor(s.error).name() : QStringLiteral("transparent")));
    buy_->setStyleSheet(button.arg(buying ? toQColor(s.success).name() : QStringLiteral("transparent")));
    const bool failure = status_->property("failure").toBool();
    status_->setStyleSheet(QStringLiteral("QLabel { color: %1; padding: 6px; }")
                               .arg(toQColor(failure ? s.error : (shown_ ? s.success : s.onSurfaceVariant)).name()));
    header_->setStyleSheet(QStringLiteral("QFrame#chartWindowHeader { background: %1; border-bottom: 1px solid %2; }")
                               .arg(toQColor(s.surface).name(), toQColor(s.outlineVariant).name()));
  }
}

// The context is stored first, because a chart or ticket made later takes it from context_.
void SubWindowChartScreen::applyContext(const ScreenContext& context) {
  context_ = context;
  if (chart_ != nullptr) chart_->applyContext(context);
  if (ticket_ != nullptr) ticket_->applyContext(context);
  renderTexts();
}

}  // namespace zedevid

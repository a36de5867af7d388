/*
 * Shows the backtester and passes the user's actions to a shared controller that holds the state.
 * A widget's signal calls the controller, whose listener calls render(), and render() rewrites the
 * widgets from that state. rendering_ is set meanwhile, so that edit handlers can tell a refresh
 * from a user's change. One stack holds the setup steps, the loading page and the results;
 * isLoading and the presence of a report choose between them. The free functions turn messages,
 * errors, dates and costs into the user's language.
 */
#include "app/features/backtester/presentation/backtester_screen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/core/errors/exception_text.h"
#include "app/core/widgets/flow_layout.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/backtester/domain/backtester_distributors.h"
#include "app/features/backtester/presentation/backtester_basket_picker.h"
#include "app/features/backtester/presentation/backtester_card_texts.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/backtester/presentation/backtester_progress_bar.h"
#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_texts.h"
#include "domain/analysis/parameter_grid.h"
#include "domain/core/number_text.h"
#include "domain/engine/simulation/backtest_run.h"

namespace zedevid {

namespace bkt = backtester_texts;

// Outside the unnamed namespace: the page stack below, declared in the header, holds one.
// The stock stack asks every page for its height on each layout pass, its widget's item going
// straight to its layout: the hidden setup steps' wrapped labels, measured again whenever a result
// card grew, held the window's loop for longer than a frame. This one answers for the shown page.
class ShownPageLayout final : public QStackedLayout {
 public:
  using QStackedLayout::QStackedLayout;
  // The hint never falls below minimumSize(), because a page with an explicit minimum may hint at
  // less. An empty stack asks for no room at all.
  QSize sizeHint() const override { return shown() ? shown()->sizeHint().expandedTo(minimumSize()) : QSize(0, 0); }
  // expandedTo takes the larger width and the larger height separately: a hint of 300 by 40 and a
  // set minimum of 200 by 60 give 300 by 60.
  QSize minimumSize() const override {
    QWidget* page = shown();
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QSize(0, 0);
  }
  // The answer changes with the shown page, so whoever switches pages must also invalidate the
  // layout, as BacktesterPageStack does.
  bool hasHeightForWidth() const override { return shown() != nullptr && shown()->hasHeightForWidth(); }
  // The value -1 is Qt's way of saying that height does not depend on width. Otherwise the page's
  // answer is raised to the minimum height, so that a wide window cannot squeeze the page below
  // it.
  int heightForWidth(int w) const override {
    QWidget* page = shown();
    if (page == nullptr || !page->hasHeightForWidth()) return -1;
    return std::max(page->heightForWidth(w), minimumSize().height());
  }

 private:
  // Null until the first page is added; each of the size methods above tests for that before using
  // it.
  QWidget* shown() const { return currentWidget(); }
};

class BacktesterPageStack final : public QWidget {
 public:
  // Giving the layout this widget as parent installs it and hands over its ownership, so nothing
  // needs deleting here.
  explicit BacktesterPageStack(QWidget* parent) : QWidget(parent), layout_(new ShownPageLayout(this)) {}
  void addWidget(QWidget* page) { layout_->addWidget(page); }
  // render() calls this on each state change, so the same index must cost nothing and returns at
  // once. On a real change the cached sizes belong to the former page: invalidate() drops them,
  // and updateGeometry() makes the parent's layout ask again.
  void setCurrentIndex(int i) {
    if (i == layout_->currentIndex()) return;
    layout_->setCurrentIndex(i);
    layout_->invalidate();
    updateGeometry();
  }
  int currentIndex() const { return layout_->currentIndex(); }

 private:
  ShownPageLayout* layout_;
};

namespace {

// The page's scroll bar keeps its room while the page fits, and paints nothing then: shown or
// hidden, it changed the page's width, and the whole page was laid out and painted again at the
// other one (a first Monte Carlo result growing the page past the window held the loop past a frame).
class RoomKeepingScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // Equal ends of the range mean that the page fits and there is nothing to scroll. The base
    // class is then not called, and the bar keeps its width but stays blank.
    if (maximum() > minimum()) QScrollBar::paintEvent(e);
  }
};

// The button gets no words here, only the object name by which style sheets and lookups find it.
// render() sets the text, so that a change of language reaches it.
QPushButton* backtesterButton(const char* name, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

QFrame* backtesterPanel(const char* name, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  return frame;
}

// Converted to UTC before the parts are read, so the day does not depend on the zone the time
// carries: 00:30 on 1 March at +02:00 is still the last day of February here.
QDate backtesterDateOf(DateTime t) {
  const DateTime u = t.toUtc();
  return QDate(u.year(), u.month(), u.day());
}
// The way back from a date field gives midnight UTC. A time of day held in the state is lost once
// the user edits either date.
DateTime backtesterDayOf(const QDate& d) { return DateTime::utc(d.year(), d.month(), d.day()); }

// The first ten characters of the ISO form are the date, as in "2024-03-01" out of
// "2024-03-01T00:00:00".
QString backtesterDayText(DateTime t) { return qs(t.toUtc().toIso8601String().substr(0, 10)); }

// A failed run's error in words: the refusals by their kind, anything else by the shared rules.
QString backtesterRunErrorText(const AppExceptionPtr& error, Language l) {
  // dynamic_cast on a null pointer gives null, so an absent error simply passes this branch. The
  // type test comes before the shared rules because only a refusal carries a kind and a subject.
  if (const auto* refused = dynamic_cast<const BacktestRefusedException*>(error.get())) {
    const QString subject = qs(refused->subject());
    // There is no default: each case returns, and a kind without one leaves the switch and gets
    // the shared wording at the end of the function.
    switch (refused->refusal()) {
      case BacktestRefusal::startAfterEnd:
        return qs(bkt::kRefusedStartAfterEnd.in(l));
      case BacktestRefusal::noCandleInRange:
        // The A and B texts are the halves of one sentence around the subject, so that each
        // language can place the name where its grammar wants it.
        return qs(bkt::kRefusedNoCandleA.in(l)) + subject + qs(bkt::kRefusedNoCandleB.in(l));
      case BacktestRefusal::finerTimeframeMissing:
        return qs(bkt::kRefusedFinerA.in(l)) + subject + qs(bkt::kRefusedFinerB.in(l));
      case BacktestRefusal::syntheticSeries:
        return qs(bkt::kRefusedSyntheticA.in(l)) + subject + qs(bkt::kRefusedSyntheticB.in(l));
      case BacktestRefusal::fileResolutionMismatch:
        return qs(bkt::kRefusedFileResolutionA.in(l)) + subject + QStringLiteral(").");
    }
  }
  // In a run, a NotFoundException is worded as too few candles. The type is compared by name, so
  // renaming it would send the error to the general wording below.
  if (error && error->typeName() == "NotFoundException") return qs(bkt::kRefusedFewCandles.in(l));
  return qs(getExceptionString(error.get(), l));
}

// The argument is an error's raw text, which goes through the shared rules before it is shown. An
// index past the end gives an empty string, so a message without a reason ends after its fixed
// words.
QString backtesterWhy(const BacktesterMessage& m, std::size_t at, Language l) {
  return at < m.args.size() ? qs(getExceptionStringOfText(m.args[at], l)) : QString();
}

// Unlike backtesterWhy, this puts the argument in as it stands, which suits counts, market names
// and figures.
QString backtesterArg(const BacktesterMessage& m, std::size_t at) { return at < m.args.size() ? qs(m.args[at]) : QString(); }

}  // namespace

// A message travels as an id with arguments, not as a sentence, so one raised in English is
// reworded at the next render() after a change of language. The position of each argument is
// agreed with whoever creates the message.
QString backtesterMessageText(const BacktesterMessage& m, Language l) {
  using Id = BacktesterMessageId;
  // Each case returns and there is no default. An id added without a case ends at the last line
  // and reads as an unexpected error.
  switch (m.id) {
    case Id::runFailed:
      return qs(bkt::kFailed.in(l)) + backtesterRunErrorText(m.error, l);
    case Id::backtestCompleted:
      return qs(bkt::kMsgCompletedA.in(l)) + backtesterArg(m, 0) + qs(bkt::kMsgCompletedB.in(l));
    case Id::journalExported:
      return qs(bkt::kMsgJournalExported.in(l));
    case Id::journalExportFailed:
      return qs(bkt::kMsgJournalFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::auditExported:
      return qs(bkt::kMsgAuditExported.in(l));
    case Id::auditExportFailed:
      return qs(bkt::kMsgAuditFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::monteCarloFailed:
      return qs(bkt::kMsgMonteCarloFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::walkForwardNeedsCandles:
      return qs(bkt::kMsgWalkForwardNeedsA.in(l)) + backtesterArg(m, 0) + qs(bkt::kMsgWalkForwardNeedsB.in(l));
    case Id::walkForwardFailed:
      return qs(bkt::kMsgWalkForwardFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::optimizationNeedsCandles:
      return qs(bkt::kMsgOptimizationNeeds.in(l));
    case Id::optimizationFailed:
      return qs(bkt::kMsgOptimizationFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::parametersAdopted:
      // The bracket that closes this sentence is added here, so kMsgAdoptedB has to open it in
      // each language.
      return qs(bkt::kMsgAdoptedA.in(l)) + backtesterArg(m, 0) + qs(bkt::kMsgAdoptedB.in(l)) + backtesterArg(m, 1) +
             QStringLiteral(")");
    case Id::crisisFailed:
      return qs(bkt::kMsgCrisisFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::portfolioFailed:
      return qs(bkt::kMsgPortfolioFailed.in(l)) + backtesterWhy(m, 0, l);
    case Id::portfolioAssetFailed:
      // Two arguments with different treatment: the first is the asset and is shown as it is, the
      // second is the reason and goes through the error rules.
      return qs(bkt::kMsgPortfolioFailed.in(l)) + backtesterArg(m, 0) + QStringLiteral(": ") + backtesterWhy(m, 1, l);
    case Id::datasetNotStored:
      // The argument is the whole text here, so this message stays in the language it was made in.
      return backtesterArg(m, 0);
    case Id::backtestCancelled:
      return qs(bkt::kMsgCancelled.in(l));
    case Id::deploymentNeedsRunner:
      // The first argument tells the two deployments apart; anything other than "live", a missing
      // argument included, gets the paper wording.
      return qs((backtesterArg(m, 0) == QStringLiteral("live") ? bkt::kMsgLiveNeedsRunner : bkt::kMsgPaperNeedsRunner).in(l));
  }
  return qs(unexpectedErrorText(l));
}

namespace {

// Up to `digits` decimals, without trailing zeros.
QString backtesterShortNumber(double value, int digits) {
  QString text = QString::number(value, 'f', digits);
  // Zeros are cut only behind a decimal point. Without this test a value printed with no decimals,
  // such as 100, would shrink to 1. With two decimals 2.50 becomes "2.5", and 2.00 loses its zeros
  // and then the bare point, leaving "2".
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  return text;
}

QString backtesterFinancingText(const FinancingRate& rate, Language l) {
  // Shares of value are stored as fractions and shown as percentages: 0.0003 * 100 prints as
  // "0.03". Pips are printed as stored. A kind without a case gives an empty string.
  switch (rate.kind) {
    case FinancingRate::Kind::none:
      return qs(bkt::kHeaderNoFinancing.in(l));
    case FinancingRate::Kind::shareOfValuePerNight:
      return backtesterShortNumber(rate.value * 100.0, 4) + qs(bkt::kHeaderOfValue.in(l));
    case FinancingRate::Kind::shareOfValuePerYear:
      return backtesterShortNumber(rate.value * 100.0, 4) + qs(bkt::kHeaderOfValueYear.in(l));
    case FinancingRate::Kind::pipsPerNight:
      return backtesterShortNumber(rate.value, 4) + qs(bkt::kHeaderPips.in(l));
  }
  return {};
}

// "Costs of Binance: spread 0.1–0.5 pips (1 pip = 1) · financing per night: long 0.03 % of the
// position, short … · commission 0.04 % of the value (the broker's)".
QString backtesterCostsText(const RunCosts& c, Language l) {
  const QString dot = QStringLiteral(" · ");
  const QString broker = qs(displayName(c.broker));
  // French elides "de" before a vowel ("Coûts d'Alpaca").
  QString costsOf = qs(bkt::kHeaderCostsOf.in(l));
  // The empty test has to come first, since front() may not be called on an empty string. Y counts
  // as a vowel here; an accented first letter is not in the list and gets the unelided form.
  if (l == Language::fr && !broker.isEmpty() && QStringLiteral("AEIOUYaeiouy").contains(broker.front())) {
    costsOf = qs(bkt::kHeaderCostsOfElided.in(l));
  }
  QString text = costsOf + broker + QStringLiteral(": ") +
                 qs(bkt::kHeaderSpread.in(l)) + backtesterShortNumber(c.spreadPips.min(), 2) + QStringLiteral("–") +
                 backtesterShortNumber(c.spreadPips.max(), 2) + qs(bkt::kHeaderPips.in(l)) +
                 qs(bkt::kHeaderPipOf.in(l)) + qs(formatDouble(c.pipSize)) + QStringLiteral(")") + dot;
  // When neither side is financed this is said once. If only one side is, both are still listed,
  // each worded by its own kind.
  if (c.financingLong.kind == FinancingRate::Kind::none && c.financingShort.kind == FinancingRate::Kind::none) {
    text += qs(bkt::kHeaderNoFinancing.in(l));
  } else {
    text += qs(bkt::kHeaderFinancing.in(l)) + backtesterFinancingText(c.financingLong, l) +
            qs(bkt::kHeaderShort.in(l)) + backtesterFinancingText(c.financingShort, l);
  }
  // The rate is printed without scaling, unlike the financing shares: for the percent type it is
  // already in percent, so 0.04 reads as 0.04 % of the trade's value.
  text += dot + qs(bkt::kHeaderCommission.in(l)) + backtesterShortNumber(c.commissionRate, 4);
  switch (c.commissionType) {
    case CommissionType::percent:
      text += qs(bkt::kHeaderOfTradeValue.in(l));
      break;
    case CommissionType::perOrder:
      text += qs(bkt::kHeaderPerOrder.in(l));
      break;
    case CommissionType::perContract:
      text += qs(bkt::kHeaderPerContract.in(l));
      break;
  }
  // Says whose commission the figure is, as a strategy may bring its own in place of the broker's.
  text += qs((c.strategyCommission ? bkt::kHeaderStrategyCommission : bkt::kHeaderBrokerCommission).in(l));
  return text;
}

}  // namespace

// Builds the widgets once, mostly without texts, and leaves words and values to render(). The
// order at the end matters: render() touches widgets of all the pages, so the listener may only be
// added when they exist.
BacktesterScreen::BacktesterScreen(std::shared_ptr<BacktesterController> controller, BacktesterRouteParams route,
                                   QWidget* parent)
    : Screen(parent), controller_(std::move(controller)), route_(std::move(route)) {
  setObjectName(QStringLiteral("backtester"));
  auto* outer = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBar(new RoomKeepingScrollBar(Qt::Vertical, scroll));
  // The bar has to be always on for RoomKeepingScrollBar to do its work: with Qt's default policy
  // it would be hidden when the page fits, and the page's width would change after all.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* body = new QWidget(scroll);
  // Grown at its foot (a results card arriving), the page paints only what is new: painted again
  // whole, each arrival repainted the charts above it too.
  body->setAttribute(Qt::WA_StaticContents);
  scroll->setWidget(body);
  outer->addWidget(scroll);
  auto* layout = new QVBoxLayout(body);

  title_ = measuredRoleLabel(TextStyle::headlineMedium, "backtesterTitle", body);
  layout->addWidget(title_);
  messageBar_ = backtesterPanel("backtestMessageBar", body);
  auto* bar = new QHBoxLayout(messageBar_);
  message_ = measuredRoleLabel(TextStyle::bodyMedium, "backtestMessage", messageBar_);
  message_->setWordWrap(true);
  dismiss_ = linkButton("dismissBacktestMessage", messageBar_);
  bar->addWidget(message_, 1);
  bar->addWidget(dismiss_);
  layout->addWidget(messageBar_);

  // The pages are added as setup, loading and results, which makes them 0, 1 and 2. render() picks
  // them by those numbers.
  pages_ = new BacktesterPageStack(body);
  pages_->setAttribute(Qt::WA_StaticContents);
  layout->addWidget(pages_, 1);

  // Setup.
  setup_ = new QWidget(pages_);
  setup_->setObjectName(QStringLiteral("backtesterSetup"));
  auto* setupLayout = new QVBoxLayout(setup_);
  auto* stepRow = new QHBoxLayout();
  // The position of a name is the value of its BacktesterStep, because the click handler casts the
  // index. The steps added to steps_ below and stepTexts in render() follow the same order.
  const char* stepNames[] = {"stepStrategy", "stepData", "stepProperties"};
  for (int i = 0; i < 3; ++i) {
    stepButtons_[i] = backtesterButton(stepNames[i], setup_);
    stepButtons_[i]->setCheckable(true);
    stepRow->addWidget(stepButtons_[i]);
    connect(stepButtons_[i], &QPushButton::clicked, this,
            [this, i] { controller_->setStep(static_cast<BacktesterStep>(i)); });
  }
  setupLayout->addLayout(stepRow);
  // Made before the three build calls, since each step page takes steps_ as its parent.
  steps_ = new BacktesterPageStack(setup_);
  steps_->addWidget(buildStrategyStep());
  steps_->addWidget(buildDataStep());
  steps_->addWidget(buildPropertiesStep());
  setupLayout->addWidget(steps_);
  run_ = primaryButton("runBacktest", setup_);
  run_->setMinimumHeight(54);
  setupLayout->addWidget(run_);
  setupLayout->addStretch(1);
  pages_->addWidget(setup_);

  // Loading.
  auto* loading = new QWidget(pages_);
  loading->setObjectName(QStringLiteral("backtestLoading"));
  auto* loadingLayout = new QVBoxLayout(loading);
  loadingLayout->addStretch(1);
  loadingText_ = roleLabel(TextStyle::titleMedium, QStringLiteral("backtestLoadingText"), loading);
  loadingText_->setAlignment(Qt::AlignCenter);
  loadingText_->setWordWrap(true);
  loadingBar_ = new BacktesterProgressBar(loading);
  loadingBar_->setObjectName(QStringLiteral("backtestLoadingBar"));
  // An empty range is Qt's sign for work of unknown length, which moves without showing a share
  // done.
  loadingBar_->setRange(0, 0);
  cancelRun_ = backtesterButton("cancelBacktest", loading);
  loadingLayout->addWidget(loadingText_);
  loadingLayout->addWidget(loadingBar_);
  loadingLayout->addWidget(cancelRun_, 0, Qt::AlignCenter);
  connect(cancelRun_, &QPushButton::clicked, this, [this] { controller_->cancelBacktest(); });
  loadingLayout->addStretch(1);
  pages_->addWidget(loading);

  // This call also creates kpiGrid_ and resultPages_, which render(), applyContext() and
  // setChartCanvasFactory() use without a null test.
  pages_->addWidget(buildResults());

  connect(dismiss_, &QPushButton::clicked, this, [this] {
    // The bar has two sources, the screen's own refusal and the controller's message, and both
    // must go. The refusal is cleared first, so that a render() set off by the controller's change
    // no longer finds it.
    refusal_.reset();
    controller_->dismissMessages();
  });
  connect(run_, &QPushButton::clicked, this, [this] { run(); });
  // The handler ignores the state it is given, as render() reads the controller's own. It holds a
  // bare pointer to this screen, which is why the destructor has to remove it.
  listener_ = controller_->addListener([this](const BacktesterState&) { render(); });
  // Asked for only once the listener is in place, so that a strategy list arriving later is drawn.
  controller_->refreshStrategies();
  render();
  // The route's values after the first frame, never while one is drawn.
  QTimer::singleShot(0, this, [this] { applyRoute(route_); });
}

// The controller is shared and may outlive the screen; a listener left behind would call render()
// on a destroyed object.
BacktesterScreen::~BacktesterScreen() { controller_->removeListener(listener_); }

QWidget* BacktesterScreen::buildStrategyStep() {
  auto* page = backtesterPanel("strategyStep", steps_);
  auto* l = new QVBoxLayout(page);
  strategyLabel_ = roleLabel(TextStyle::titleSmall, QStringLiteral("strategyLabel"), page);
  strategyPicker_ = new QComboBox(page);
  strategyPicker_->setObjectName(QStringLiteral("strategyPicker"));
  strategyInfo_ = roleLabel(TextStyle::bodySmall, QStringLiteral("strategyInfo"), page);
  l->addWidget(strategyLabel_);
  l->addWidget(strategyPicker_);
  l->addWidget(strategyInfo_);
  // The activated signal comes from a user's choice, not from setCurrentIndex. The strategy's id
  // is read from the entry's data, so the handler does not depend on the list keeping its order.
  connect(strategyPicker_, &QComboBox::activated, this, [this](int index) {
    if (rendering_ || index < 0) return;
    controller_->selectStrategy(toStd(strategyPicker_->itemData(index).toString()));
  });
  return page;
}

// Holds the fields of both data sources on one page. render() shows either the market fields or
// the file section, and the resolution and dates serve both.
QWidget* BacktesterScreen::buildDataStep() {
  auto* page = backtesterPanel("dataStep", steps_);
  auto* l = new QVBoxLayout(page);
  auto* modes = new QHBoxLayout();
  modeLive_ = new QRadioButton(page);
  modeLive_->setObjectName(QStringLiteral("modeLive"));
  modeCsv_ = new QRadioButton(page);
  modeCsv_->setObjectName(QStringLiteral("modeCsv"));
  modes->addWidget(modeLive_);
  modes->addWidget(modeCsv_);
  modes->addStretch(1);
  l->addLayout(modes);
  basketPicker_ = new BacktesterBasketPicker(controller_, page);
  l->addWidget(basketPicker_);

  auto* grid = new QGridLayout();
  symbolLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("symbolLabel"), page);
  epicField_ = new QLineEdit(page);
  epicField_->setObjectName(QStringLiteral("epicField"));
  distributorLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("distributorLabel"), page);
  distributorPicker_ = new QComboBox(page);
  distributorPicker_->setObjectName(QStringLiteral("distributorPicker"));
  // Called here because the picker has just been made; setLinkedBrokers() calls it again when the
  // list of accounts changes.
  fillDistributors();
  resolutionLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("resolutionLabel"), page);
  resolutionPicker_ = new QComboBox(page);
  resolutionPicker_->setObjectName(QStringLiteral("resolutionPicker"));
  // Each entry carries its enum value as data. The handler below and render() both go by that
  // value, so the entries could be reordered without harm.
  for (const Resolution r : enumValues<Resolution>()) resolutionPicker_->addItem(qs(enumName(r)), static_cast<int>(r));
  fromLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("fromLabel"), page);
  startDate_ = new QDateEdit(page);
  startDate_->setObjectName(QStringLiteral("startDate"));
  startDate_->setCalendarPopup(true);
  startDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  toLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("toLabel"), page);
  endDate_ = new QDateEdit(page);
  endDate_->setObjectName(QStringLiteral("endDate"));
  endDate_->setCalendarPopup(true);
  endDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  grid->addWidget(symbolLabel_, 0, 0);
  grid->addWidget(epicField_, 0, 1);
  grid->addWidget(distributorLabel_, 0, 2);
  grid->addWidget(distributorPicker_, 0, 3);
  grid->addWidget(resolutionLabel_, 1, 0);
  grid->addWidget(resolutionPicker_, 1, 1);
  grid->addWidget(fromLabel_, 2, 0);
  grid->addWidget(startDate_, 2, 1);
  grid->addWidget(toLabel_, 2, 2);
  grid->addWidget(endDate_, 2, 3);
  l->addLayout(grid);

  csvSection_ = backtesterPanel("csvSection", page);
  auto* csv = new QVBoxLayout(csvSection_);
  auto* csvRow = new QHBoxLayout();
  openDownloader_ = backtesterButton("openDownloader", csvSection_);
  // Hidden until somebody supplies an opener; render() then ties its visibility to
  // downloaderOpener_.
  openDownloader_->setVisible(false);
  importCsv_ = backtesterButton("importCsvFile", csvSection_);
  exportCandles_ = backtesterButton("exportCandles", csvSection_);
  csvRow->addWidget(openDownloader_);
  csvRow->addWidget(importCsv_);
  csvRow->addWidget(exportCandles_);
  csvRow->addStretch(1);
  csv->addLayout(csvRow);
  datasetInfo_ = roleLabel(TextStyle::bodySmall, QStringLiteral("csvDatasetInfo"), csvSection_);
  csvError_ = roleLabel(TextStyle::errorText, QStringLiteral("csvError"), csvSection_);
  csvError_->setWordWrap(true);
  csv->addWidget(datasetInfo_);
  csv->addWidget(csvError_);
  auto* storedRow = new QHBoxLayout();
  storedLabel_ = roleLabel(TextStyle::labelMuted, QStringLiteral("storedDatasetLabel"), csvSection_);
  storedName_ = new QLineEdit(csvSection_);
  storedName_->setObjectName(QStringLiteral("customDatasetName"));
  loadStored_ = backtesterButton("loadCustomDataset", csvSection_);
  storedRow->addWidget(storedLabel_);
  storedRow->addWidget(storedName_, 1);
  storedRow->addWidget(loadStored_);
  csv->addLayout(storedRow);
  l->addWidget(csvSection_);

  connect(modeLive_, &QRadioButton::toggled, this, [this](bool on) {
    // toggled also fires when render() sets the buttons, and a switch makes it fire for both of
    // them, once off and once on. The rendering_ test drops the first kind, and the on test leaves
    // one call for each switch.
    if (!rendering_ && on) controller_->setDataSourceMode(BacktestDataSourceMode::liveMarket);
  });
  connect(modeCsv_, &QRadioButton::toggled, this, [this](bool on) {
    if (!rendering_ && on) controller_->setDataSourceMode(BacktestDataSourceMode::csvImport);
  });
  connect(epicField_, &QLineEdit::editingFinished, this, [this] {
    // Names are normalised before they reach the controller: " eurusd " is sent as "EURUSD". The
    // signal comes on Enter and on loss of focus, not on each letter.
    if (!rendering_) controller_->setEpic(toStd(epicField_->text().trimmed().toUpper()));
  });
  connect(distributorPicker_, &QComboBox::activated, this, [this](int index) {
    if (rendering_) return;
    if (index < 0 || index >= static_cast<int>(distributors_.size())) return;
    // The index is valid for both lists because fillDistributors() fills the picker and
    // distributors_ together, in one order.
    const MarketDataDistributor& d = distributors_[static_cast<std::size_t>(index)];
    // The exchanges Binance does not list are read through its feed.
    std::optional<SupportedBroker> broker = d.broker();
    // Applies to each source in the free category except Bybit, which keeps its own broker. The
    // chosen source's id is still passed along, so the picker goes on showing it while the broker
    // is Binance.
    if (d.category() == DistributorCategory::freeUnlimited && broker != SupportedBroker::bybit) broker = SupportedBroker::binance;
    controller_->setDistributor(d.id(), broker);
  });
  connect(resolutionPicker_, &QComboBox::activated, this, [this](int index) {
    if (!rendering_) controller_->setResolution(static_cast<Resolution>(resolutionPicker_->itemData(index).toInt()));
  });
  // Both date fields share this handler, as the controller takes the range as a pair: changing one
  // end sends the other again with the value its field shows.
  const auto dates = [this] {
    if (!rendering_) controller_->setDateRange(backtesterDayOf(startDate_->date()), backtesterDayOf(endDate_->date()));
  };
  connect(startDate_, &QDateEdit::editingFinished, this, dates);
  connect(endDate_, &QDateEdit::editingFinished, this, dates);
  connect(importCsv_, &QPushButton::clicked, this, [this] { controller_->pickAndParseCsv(); });
  connect(openDownloader_, &QPushButton::clicked, this, [this] {
    if (!downloaderOpener_) return;
    const BacktesterState& s = controller_->state();
    // The download can end after the screen has gone, so the callback holds neither this nor a
    // strong pointer. If the controller is gone too, lock() fails and the candles are dropped.
    std::weak_ptr<BacktesterController> target = controller_;
    // The strategy is handed over as a pointer into the controller's state, or null while none is
    // loaded. An opener that needs it after the call should keep its own copy.
    downloaderOpener_(this, s.selectedResolution, s.strategyConfig ? &*s.strategyConfig : nullptr, language_,
                      [target](DownloadedBundleResult bundle) {
                        if (auto c = target.lock()) {
                          c->injectDownloadedCandles(bundle.sourceLabel, std::move(bundle.primaryCandles),
                                                     std::move(bundle.candlesByResolution), bundle.primaryResolution,
                                                     bundle.symbol, bundle.exchange);
                        }
                      });
  });
  connect(exportCandles_, &QPushButton::clicked, this, [this] { controller_->exportCurrentCandlesToCsv(); });
  // Trimmed and put in capitals like the market's name, so a dataset is looked up in that one
  // spelling.
  connect(loadStored_, &QPushButton::clicked, this,
          [this] { controller_->loadCustomDataset(toStd(storedName_->text().trimmed().toUpper())); });
  return page;
}

QWidget* BacktesterScreen::buildPropertiesStep() {
  auto* page = backtesterPanel("propertiesStep", steps_);
  auto* grid = new QGridLayout(page);
  const auto label = [page](const char* name) { return roleLabel(TextStyle::labelMuted, QString::fromLatin1(name), page); };
  // These two helpers make the number fields, decimal and whole. Both start at zero, so a negative
  // capital, cost or size cannot be typed; a field that needs another lower limit sets it
  // afterwards.
  const auto number = [page](const char* name, double max, int decimals) {
    auto* box = new QDoubleSpinBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, max);
    box->setDecimals(decimals);
    return box;
  };
  const auto count = [page](const char* name, int max) {
    auto* box = new QSpinBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, max);
    return box;
  };
  capitalLabel_ = label("capitalLabel");
  capital_ = number("initialCapital", 1e12, 2);
  slippageLabel_ = label("slippageLabel");
  slippage_ = count("slippagePips", 10'000);
  commissionLabel_ = label("commissionLabel");
  commission_ = number("commissionPerTrade", 1e6, 2);
  pyramidingLabel_ = label("pyramidingLabel");
  pyramiding_ = count("pyramiding", 100);
  // Narrows the helper's range of 0 to 100 down to 1 to 100: at least one entry must be allowed.
  pyramiding_->setMinimum(1);
  orderSizeLabel_ = label("orderSizeLabel");
  orderSize_ = number("orderSize", 1e9, 2);
  atrLabel_ = label("atrLabel");
  atr_ = number("atrMultiplier", 100, 2);
  policyLabel_ = label("policyLabel");
  policy_ = new QComboBox(page);
  policy_->setObjectName(QStringLiteral("intraBarPolicy"));
  // The entries start blank and get their words in render(). Their positions stand for the values
  // of IntraBarCollisionPolicy, since the handler casts the index, so kPolicies must follow the
  // enum's order.
  for (int i = 0; i < 4; ++i) policy_->addItem(QString(), i);
  adoptedLabel_ = label("adoptedLabel");
  adopted_ = roleLabel(TextStyle::labelMedium, QStringLiteral("adoptedOnProperties"), page);
  adopted_->setWordWrap(true);
  // One pair makes one grid row, in this order. The last pair is shown only when there are adopted
  // parameters, which render() decides.
  QWidget* rows[][2] = {{capitalLabel_, capital_},   {slippageLabel_, slippage_}, {commissionLabel_, commission_},
                        {pyramidingLabel_, pyramiding_}, {orderSizeLabel_, orderSize_}, {atrLabel_, atr_},
                        {policyLabel_, policy_},     {adoptedLabel_, adopted_}};
  int row = 0;
  for (auto& pair : rows) {
    grid->addWidget(pair[0], row, 0);
    grid->addWidget(pair[1], row, 1);
    ++row;
  }
  // Sent when the edit ends rather than at each change, so a half-typed number never reaches the
  // controller. The same holds for the other number fields below.
  connect(capital_, &QDoubleSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setInitialCapital(capital_->value());
  });
  connect(slippage_, &QSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setSlippagePips(slippage_->value());
  });
  connect(commission_, &QDoubleSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setCommissionPerTrade(commission_->value());
  });
  connect(pyramiding_, &QSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setPyramiding(pyramiding_->value());
  });
  connect(orderSize_, &QDoubleSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setOrderSizeOverride(orderSize_->value());
  });
  connect(atr_, &QDoubleSpinBox::editingFinished, this, [this] {
    if (!rendering_) controller_->setAtrMultiplierOverride(atr_->value());
  });
  connect(policy_, &QComboBox::activated, this, [this](int index) {
    if (!rendering_) controller_->setIntraBarCollisionPolicy(static_cast<IntraBarCollisionPolicy>(index));
  });
  return page;
}

// Builds the results page: the header, the action buttons, the tab buttons and the tabs with the
// figures. It is made once and stays hidden until render() finds a report.
QWidget* BacktesterScreen::buildResults() {
  auto* page = new QWidget(pages_);
  page->setObjectName(QStringLiteral("resultsShell"));
  page->setAttribute(Qt::WA_StaticContents);
  auto* l = new QVBoxLayout(page);
  // The actions wrap onto a second line where their words do not fit one (French and Russian at
  // 1280 px made the page scroll sideways).
  auto* actionRow = new QWidget(page);
  auto* head = new FlowLayout(actionRow, 6, 6);
  head->setContentsMargins(0, 0, 0, 0);
  resultsHeader_ = measuredRoleLabel(TextStyle::titleMedium, "resultsHeader", page);
  resultsHeader_->setWordWrap(true);
  runAgain_ = backtesterButton("runAgain", page);
  changeParameters_ = backtesterButton("changeParameters", page);
  paperTrade_ = backtesterButton("paperTrade", page);
  deployLive_ = backtesterButton("deployLive", page);
  newSetup_ = backtesterButton("editSetup", page);
  exportJournal_ = backtesterButton("exportJournal", page);
  exportAudit_ = backtesterButton("exportAudit", page);
  // The header on its own lines (market, costs), the actions under it.
  l->addWidget(resultsHeader_);
  // The order of this list is the order on screen, and the layout wraps it where the width runs
  // out.
  for (QPushButton* b : {runAgain_, changeParameters_, paperTrade_, deployLive_, newSetup_, exportJournal_, exportAudit_}) {
    head->addWidget(b);
  }
  l->addWidget(actionRow);
  connect(runAgain_, &QPushButton::clicked, this, [this] { run(); });
  connect(changeParameters_, &QPushButton::clicked, this, [this] {
    // Without a report render() goes back to the setup page, and the next call opens it at the
    // properties. The button for a new setup further down makes only the first call, so the step
    // stays where it was.
    controller_->resetReport();
    controller_->setStep(BacktesterStep::properties);
  });
  // The runner's deployment asks for the account and its mode itself; both buttons open it.
  const auto deploy = [this](bool live) {
    const auto& strategy = controller_->state().strategyConfig;
    // The runner needs a strategy to deploy, so both are tested. Lacking either, the request goes
    // to the controller, and only there does the difference between paper and live count.
    if (runner_ && strategy) {
      runner_->deployToVps(*strategy);
      return;
    }
    controller_->requestDeployment(live);
  };
  // The lambda is copied into each handler. A reference to it would dangle, as it is local to this
  // method.
  connect(paperTrade_, &QPushButton::clicked, this, [deploy] { deploy(false); });
  connect(deployLive_, &QPushButton::clicked, this, [deploy] { deploy(true); });
  rangeNotice_ = measuredRoleLabel(TextStyle::warningText, "rangeNotice", page);
  l->addWidget(rangeNotice_);
  auto* tabs = new QHBoxLayout();
  // As with the steps, the position of a name is the value of its BacktesterResultsTab.
  // kResultTabs in render() must list its words in the same order.
  const char* tabNames[] = {"tabOverview", "tabChart", "tabMonteCarlo", "tabTrades", "tabRobustness", "tabOptimization"};
  for (int i = 0; i < 6; ++i) {
    resultTabs_[i] = backtesterButton(tabNames[i], page);
    resultTabs_[i]->setCheckable(true);
    tabs->addWidget(resultTabs_[i]);
    connect(resultTabs_[i], &QPushButton::clicked, this,
            [this, i] { controller_->setActiveResultsTab(static_cast<BacktesterResultsTab>(i)); });
  }
  tabs->addStretch(1);
  l->addLayout(tabs);
  kpiGrid_ = new BacktesterKpiGrid(page);
  // The tabs reach the controller only through these functions, so they need not know its type.
  // Each one captures this screen, which owns the tabs as a parent widget and so outlives them.
  BacktesterResultActions actions;
  actions.runMonteCarlo = [this] { controller_->runMonteCarloStressTest(); };
  actions.runWalkForward = [this] { controller_->runWalkForwardAnalysis(); };
  actions.runCrisisTest = [this] { controller_->runCrisisStressTest(); };
  actions.runBasket = [this] { controller_->runPortfolioBacktest(); };
  actions.exportJournal = [this] { controller_->exportTradesJournalToCsv(); };
  actions.runSweep = [this](OptimizationObjective objective) { controller_->runStrategyOptimization(objective); };
  actions.applyCandidate = [this](const OptimizationCandidate& c) { controller_->applyOptimizedParameters(c); };
  actions.selectScenario = [this](const MacroCrisisScenario& sc) { controller_->setSelectedCrisisScenario(sc); };
  actions.currentRun = [this] { return controller_->currentRun(); };
  // The figures' grid is handed to the tabs here, so it must have been made before; the screen
  // keeps its own pointer to fill it from render().
  resultPages_ = new BacktesterResultTabs(kpiGrid_, std::move(actions), page);
  l->addWidget(resultPages_);
  l->addStretch(1);
  connect(newSetup_, &QPushButton::clicked, this, [this] { controller_->resetReport(); });
  connect(exportJournal_, &QPushButton::clicked, this, [this] { controller_->exportTradesJournalToCsv(); });
  connect(exportAudit_, &QPushButton::clicked, this, [this] { controller_->exportBacktestAuditBundleJson(); });
  return page;
}

void BacktesterScreen::setChartCanvasFactory(BacktestChartCanvasFactory factory) {
  resultPages_->setChartCanvasFactory(std::move(factory));
}

void BacktesterScreen::applyContext(const ScreenContext& context) {
  language_ = context.language;
  // The grid needs its language separately: render() passes it data only when the report or
  // currency changes, and a switch of language alone would not reach it.
  kpiGrid_->setLanguage(language_);
  render();
}

void BacktesterScreen::setLinkedBrokers(std::optional<std::vector<BrokerEnvKey>> linked) {
  // An absent list and an empty one are kept apart: fillDistributors() passes null for the first
  // and a pointer to an empty list for the second.
  linkedBrokers_ = std::move(linked);
  fillDistributors();
  // Refilling the picker loses its selection, and render() restores it from the state.
  render();
}

void BacktesterScreen::fillDistributors() {
  distributors_ = accessibleDistributors(linkedBrokers_ ? &*linkedBrokers_ : nullptr);
  // The former value is put back at the end rather than false, so that a call made while the
  // screen is rendering does not switch the guard off too early.
  const bool was = std::exchange(rendering_, true);
  distributorPicker_->clear();
  for (const MarketDataDistributor& d : distributors_) {
    distributorPicker_->addItem(qs(d.name()) + QStringLiteral("  ·  ") + qs(label(d.category())), qs(d.id()));
  }
  rendering_ = was;
}

void BacktesterScreen::setDownloaderOpener(BacktesterDownloaderOpener opener) {
  downloaderOpener_ = std::move(opener);
  render();
}

void BacktesterScreen::applyRoute(const BacktesterRouteParams& route) {
  route_ = route;
  // The same route given twice does nothing the second time. Otherwise a repeated call would
  // overwrite what the user has chosen since the first.
  if (appliedRoute_ && appliedRoute_->strategyId == route.strategyId && appliedRoute_->epic == route.epic &&
      appliedRoute_->resolution == route.resolution) {
    return;
  }
  appliedRoute_ = route;
  if (route.strategyId) {
    // Selecting a strategy can start a fetch of its configuration, so the route's market is put
    // aside. render() applies it once the fetch is over.
    pendingRouteEpic_ = route.epic;
    controller_->selectStrategy(*route.strategyId);
  }
  // No fetch is under way here, so the market can be set at once. What was put aside is cleared
  // first, or render() would set it a second time.
  if (route.epic && !controller_->state().isFetchingConfig) {
    pendingRouteEpic_.reset();
    controller_->setEpic(*route.epic);
  }
  if (route.resolution) controller_->setResolution(*route.resolution);
}

// Words for a click that runBacktest() turned down on the spot. A run that starts and fails later
// arrives as a message and is worded by backtesterRunErrorText().
QString BacktesterScreen::runError(const AppExceptionPtr& error) const {
  if (error && (error->typeName() == "PreconditionException")) return qs(bkt::kRefusedSoon.in(language_));
  if (error && (error->typeName() == "InvalidArgumentException")) return qs(bkt::kRefusedNeeds.in(language_));
  return qs(bkt::kFailed.in(language_)) + qs(getExceptionString(error.get(), language_));
}

// A refusal is kept by the screen itself, not in the controller's state, so no listener announces
// it and render() has to be called here. A run that starts clears the refusal of an earlier click.
void BacktesterScreen::run() {
  const Result<Unit> started = controller_->runBacktest();
  if (!started) {
    refusal_ = runError(started.error());
  } else {
    refusal_.reset();
  }
  render();
}

// Writes the whole state into the widgets and may be called at any time, in any state. It must not
// take values from the fields: those go to the controller through the handlers.
void BacktesterScreen::render() {
  // Set before the first setter, because some of them fire the signals that the edit handlers
  // listen to.
  rendering_ = true;
  const Language l = language_;
  const BacktesterState& s = controller_->state();
  title_->setText(qs(bkt::kBannerTitle.in(l)));
  dismiss_->setText(qs(bkt::kDismiss.in(l)));

  // The message bar: a refused click, else the run's failure or success.
  std::optional<QString> text = refusal_;
  // A refusal wins over the controller's message: it answers the latest click, while the message
  // may stem from an earlier run.
  bool isError = refusal_.has_value();
  // Only by its id: the English text beside it is for the log.
  if (!text && s.message) {
    text = backtesterMessageText(*s.message, l);
    // The words come from the message's id, but the colour depends on whether an errorMessage is
    // set beside it.
    isError = s.errorMessage.has_value();
  }
  messageBar_->setVisible(text.has_value());
  if (text) {
    message_->setText(*text);
    // Setting a style sheet makes Qt style the label again, so it happens only when the message
    // changes between error and success, or when the label has no sheet yet.
    if (message_->property("isError") != QVariant(isError) || message_->styleSheet().isEmpty()) {
      message_->setProperty("isError", isError);
      message_->setStyleSheet(isError ? QStringLiteral("color: #c62828;") : QStringLiteral("color: #2e7d32;"));
    }
  }

  // Loading comes before the report: a second run shows the loading page even while the former
  // report is still there.
  pages_->setCurrentIndex(s.isLoading ? 1 : s.backtestReport ? 2 : 0);

  // Steps.
  const Tr stepTexts[] = {bkt::kStepStrategy, bkt::kStepData, bkt::kStepProperties};
  for (int i = 0; i < 3; ++i) {
    stepButtons_[i]->setText(qs(stepTexts[i].in(l)));
    stepButtons_[i]->setChecked(static_cast<int>(s.step) == i);
  }
  steps_->setCurrentIndex(static_cast<int>(s.step));

  strategyLabel_->setText(qs(bkt::kChooseStrategy.in(l)));
  strategyPicker_->clear();
  int selected = -1;
  for (const StrategyByMarket& strategy : s.strategies) {
    // The count before the entry is added is the index it will get. With two entries in the list,
    // the matching third one gives 2.
    if (s.selectedStrategyId && strategy.id() == *s.selectedStrategyId) selected = strategyPicker_->count();
    strategyPicker_->addItem(qs(strategy.name()), qs(strategy.id()));
  }
  // An index of -1 clears the selection, which is the case when no strategy is chosen or the
  // chosen one is not in the list.
  strategyPicker_->setCurrentIndex(selected);
  // The order of these tests decides the line: a running fetch first, then an empty list, then the
  // loaded strategy. While the list itself is being fetched it is not called empty, and the line
  // stays blank unless a strategy is loaded.
  if (s.isFetchingConfig) {
    strategyInfo_->setText(qs(bkt::kLoadingStrategy.in(l)));
  } else if (s.strategies.empty() && !s.isFetchingStrategies) {
    strategyInfo_->setText(qs(bkt::kNoStrategies.in(l)));
  } else if (s.strategyConfig) {
    std::string info = s.strategyConfig->epic();
    if (!s.strategyConfig->resolutions().empty()) info += " · " + std::string(enumName(s.strategyConfig->resolutions().front()));
    strategyInfo_->setText(qs(info));
  } else {
    strategyInfo_->clear();
  }

  modeLive_->setText(qs(bkt::kLiveMarket.in(l)));
  modeCsv_->setText(qs(bkt::kCsvImport.in(l)));
  modeLive_->setChecked(!s.isCsvMode());
  modeCsv_->setChecked(s.isCsvMode());
  symbolLabel_->setText(qs(bkt::kSymbol.in(l)));
  // A field with the focus is left alone, since a state change during typing would replace the
  // half-written name.
  if (!epicField_->hasFocus()) epicField_->setText(qs(s.epic));
  distributorLabel_->setText(qs(bkt::kDistributor.in(l)));
  // A source that left the list (an account unlinked) stays chosen; the first entry shows.
  distributorPicker_->setCurrentIndex(std::max(0, distributorPicker_->findData(qs(s.distributorId))));
  for (QWidget* w : std::initializer_list<QWidget*>{distributorLabel_, distributorPicker_}) w->setVisible(!s.isCsvMode());
  // In basket mode the basket stands for the single market.
  const bool basketMode = !s.isCsvMode() && s.isMultiAssetMode;
  symbolLabel_->setVisible(!s.isCsvMode() && !basketMode);
  epicField_->setVisible(!s.isCsvMode() && !basketMode);
  // The basket's picker shows for the whole live mode, whether the basket is on or not; only the
  // single market's field makes way for it.
  basketPicker_->setVisible(!s.isCsvMode());
  basketPicker_->render(s, l);
  csvSection_->setVisible(s.isCsvMode());
  resolutionLabel_->setText(qs(bkt::kResolution.in(l)));
  resolutionPicker_->setCurrentIndex(resolutionPicker_->findData(static_cast<int>(s.selectedResolution)));
  fromLabel_->setText(qs(bkt::kFrom.in(l)));
  toLabel_->setText(qs(bkt::kTo.in(l)));
  startDate_->setDate(backtesterDateOf(s.startDate));
  endDate_->setDate(backtesterDateOf(s.endDate));
  importCsv_->setText(qs((s.hasDataset() ? bkt::kChangeFile : bkt::kImportCsv).in(l)));
  importCsv_->setEnabled(!s.isParsingCsv);
  openDownloader_->setVisible(downloaderOpener_ != nullptr);
  openDownloader_->setText(qs((s.hasDataset() ? bkt::kApiProvider : bkt::kDownloadFromProvider).in(l)));
  exportCandles_->setText(qs(bkt::kExportCandles.in(l)));
  exportCandles_->setEnabled(s.hasDataset());
  storedLabel_->setText(qs(bkt::kStoredDataset.in(l)));
  loadStored_->setText(qs(bkt::kLoadDataset.in(l)));
  if (s.isParsingCsv) {
    datasetInfo_->setText(qs(bkt::kParsing.in(l)));
  } else if (s.hasDataset()) {
    // A dataset is taken to bring its candles and both dates with it: hasDataset() must not be
    // true while any of the three is absent, as they are read without a test.
    datasetInfo_->setText(qs(s.csvFileName.value_or("")) + QStringLiteral(" · ") + QString::number(s.csvCandles->size()) +
                          qs(bkt::kDatasetCandles.in(l)) + backtesterDayText(*s.csvStartDate) + QStringLiteral(" → ") +
                          backtesterDayText(*s.csvEndDate));
  } else {
    datasetInfo_->setText(qs(bkt::kNoDataset.in(l)));
  }
  csvError_->setVisible(s.csvError.has_value());
  // Starts with the raw text and is replaced when the kind of problem is known, which can be said
  // in the user's language. The label shows only if csvError is set, so a kind alone would not be
  // seen.
  QString csvProblem = qs(s.csvError.value_or(""));
  if (s.csvProblem) {
    switch (*s.csvProblem) {
      case BacktesterCsvProblem::unreadable:
        csvProblem = qs(bkt::kCsvUnreadable.in(l));
        break;
      case BacktesterCsvProblem::noCandle:
        csvProblem = qs(bkt::kCsvNoCandle.in(l));
        break;
      case BacktesterCsvProblem::datasetNotStored:
        csvProblem = qs(bkt::kCsvNotStored.in(l)) + qs(s.csvProblemSubject);
        break;
    }
  }
  csvError_->setText(csvProblem);

  // Properties: the values the run will use, the strategy's own until the tab overrides them.
  capitalLabel_->setText(qs(bkt::kInitialCapital.in(l)));
  slippageLabel_->setText(qs(bkt::kSlippage.in(l)));
  commissionLabel_->setText(qs(bkt::kCommission.in(l)));
  pyramidingLabel_->setText(qs(bkt::kPyramiding.in(l)));
  policyLabel_->setText(qs(bkt::kIntraBar.in(l)));
  // Null while no strategy is loaded; the fields then show 1.0 and 1.5. The 1.5 also stands in for
  // a loaded strategy that states no multiplier.
  const StrategyProperties* own = s.strategyConfig ? &s.strategyConfig->properties() : nullptr;
  const double ownSize = own != nullptr ? own->defaultOrderSize() : 1.0;
  const double ownAtr = own != nullptr ? own->positionSizingAtrMultiplier().value_or(1.5) : 1.5;
  // The suffix marks a value as the strategy's own and goes away as soon as an override is set.
  orderSizeLabel_->setText(qs(bkt::kOrderSize.in(l)) + (s.orderSizeOverride ? QString() : qs(bkt::kStrategyValue.in(l))));
  atrLabel_->setText(qs(bkt::kAtrMultiplier.in(l)) + (s.atrMultiplierOverride ? QString() : qs(bkt::kStrategyValue.in(l))));
  // The number fields keep what is being typed, as the market's field does. A renewed render()
  // would otherwise reset a field in the middle of an edit.
  if (!capital_->hasFocus()) capital_->setValue(s.initialCapital);
  if (!slippage_->hasFocus()) slippage_->setValue(static_cast<int>(s.slippagePips));
  if (!commission_->hasFocus()) commission_->setValue(s.commissionPerTrade);
  if (!pyramiding_->hasFocus()) pyramiding_->setValue(static_cast<int>(s.pyramiding));
  if (!orderSize_->hasFocus()) orderSize_->setValue(s.orderSizeOverride.value_or(ownSize));
  if (!atr_->hasFocus()) atr_->setValue(s.atrMultiplierOverride.value_or(ownAtr));
  for (int i = 0; i < 4; ++i) policy_->setItemText(i, qs(bkt::kPolicies[i].in(l)));
  policy_->setCurrentIndex(static_cast<int>(s.intraBarCollisionPolicy));
  // What "Apply" on a sweep candidate keeps for the next run's copy of the strategy.
  adoptedLabel_->setText(qs(bkt::kAdoptedParameters.in(l)));
  adopted_->setText(s.parameterOverrides ? qs(backtester_card_texts::wordedParameters(parameterMapLabel(*s.parameterOverrides, ", "), l)) + qs(bkt::kAdoptedNote.in(l))
                                         : QString());
  adoptedLabel_->setVisible(s.parameterOverrides.has_value());
  adopted_->setVisible(s.parameterOverrides.has_value());

  // Run rule: a strategy, a ready data source, no run loading.
  const bool ready = s.isCsvMode() ? s.hasDataset() : basketMode ? !s.basketAssets.empty() : !s.epic.empty();
  run_->setText(qs(bkt::kRun.in(l)));
  // The id alone is not enough: it can be set while the configuration is still being fetched, and
  // the run needs the configuration.
  run_->setEnabled(s.selectedStrategyId.has_value() && s.strategyConfig.has_value() && ready && !s.isLoading);

  // Loading view: names the source.
  QString source;
  // The run's own source comes first if one was recorded. Otherwise it is worked out from the
  // present setup, with words for a missing file or market.
  if (s.loadingSource) {
    source = qs(*s.loadingSource);
  } else if (s.isCsvMode()) {
    source = s.csvFileName ? qs(*s.csvFileName) : qs(bkt::kSourceNoFile.in(l));
  } else {
    source = s.epic.empty() ? qs(bkt::kSourceNoMarket.in(l)) : qs(s.epic);
  }
  loadingText_->setText(qs(bkt::kLoadingTitle.in(l)) + QStringLiteral("\n") + qs(bkt::kLoadingLine.in(l)) + source);

  // Results.
  if (s.runRecord) {
    // The header is built from the record of the run, not from the setup fields, so changing those
    // afterwards does not alter what the results claim to show.
    const BacktestRunRecord& r = *s.runRecord;
    // The range really tested goes before the requested dates, as data may begin later or end
    // sooner than asked.
    const DateTime from = r.testedRange ? r.testedRange->start : r.startDate;
    const DateTime to = r.testedRange ? r.testedRange->end : r.endDate;
    const QString dot = QStringLiteral(" · ");
    QString header = qs(r.strategyName) + dot + qs(r.epic) + dot + qs(displayName(r.broker)) + dot +
                     qs(bkt::kResolutionWords[static_cast<std::size_t>(r.resolution)].in(l)) + dot;
    // A count of zero is left out rather than shown as no candles.
    if (r.testedCandles > 0) header += QString::number(r.testedCandles) + qs(bkt::kHeaderCandles.in(l)) + dot;
    header += backtesterDayText(from) + QStringLiteral(" → ") + backtesterDayText(to);
    if (r.costs) header += QStringLiteral("\n") + backtesterCostsText(*r.costs, l);
    // Each timeframe with gaps adds a line with the candles it has and the number a full bar
    // takes, worded in four parts around the figures.
    for (const IncompleteTimeframe& t : r.incompleteTimeframes) {
      header += QStringLiteral("\n") + qs(bkt::kIncompleteA.in(l)) +
                qs(bkt::kResolutionWords[static_cast<std::size_t>(t.timeframe)].in(l)) + qs(bkt::kIncompleteB.in(l)) +
                QString::number(t.candles) + qs(bkt::kIncompleteC.in(l)) + QString::number(t.candlesPerBar) +
                qs(bkt::kIncompleteD.in(l));
    }
    if (s.backtestReport && s.backtestReport->accountExhaustedAt()) {
      header += QStringLiteral("\n") + qs(bkt::kAccountExhausted.in(l)) +
                backtesterDayText(*s.backtestReport->accountExhaustedAt()) + qs(bkt::kAccountExhaustedTail.in(l));
    }
    resultsHeader_->setText(header);
  }
  rangeNotice_->setVisible(s.rangeNotice.has_value());
  // With both counts known, the notice says how many candles were tested out of how many
  // requested, followed by its own text. Without the requested count the text stands alone.
  if (s.rangeNotice && s.runRecord && s.runRecord->requestedCandles) {
    rangeNotice_->setText(qs(bkt::kCapped.in(l)) + QString::number(s.runRecord->testedCandles) +
                          qs(bkt::kCappedOf.in(l)) + QString::number(*s.runRecord->requestedCandles) +
                          qs(bkt::kCappedCandles.in(l)) + qs(*s.rangeNotice));
  } else {
    rangeNotice_->setText(qs(s.rangeNotice.value_or("")));
  }
  newSetup_->setText(qs(bkt::kNewSetup.in(l)));
  runAgain_->setText(qs(bkt::kRunAgain.in(l)));
  runAgain_->setEnabled(!s.isLoading);
  changeParameters_->setText(qs(bkt::kChangeParameters.in(l)));
  paperTrade_->setText(qs(bkt::kPaperTrade.in(l)));
  deployLive_->setText(qs(bkt::kDeployLive.in(l)));
  cancelRun_->setText(qs(bkt::kCancelRun.in(l)));
  exportJournal_->setText(qs(bkt::kExportJournal.in(l)));
  // The report is tested first, as the trades cannot be read without one.
  exportJournal_->setEnabled(s.backtestReport && !s.backtestReport->trades().empty());
  exportAudit_->setText(qs(bkt::kExportAudit.in(l)));
  for (int i = 0; i < 6; ++i) {
    // "&" would mark a shortcut letter.
    resultTabs_[i]->setText(qs(bkt::kResultTabs[i].in(l)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    resultTabs_[i]->setChecked(static_cast<int>(s.activeResultsTab) == i);
  }
  // The figures are worked out again only for another report: every progress step of an analysis
  // renders the screen.
  const std::string currency = s.runRecord ? s.runRecord->baseCurrency : "USD";
  // The grid's last report is held weakly, so it is not kept alive for this comparison. Once freed
  // it locks to null, the same as no report at all, and kpiHadReport_ tells the two apart: without
  // it, old figures would stay when a freed report is followed by none. kpiShown_ forces the first
  // fill.
  if (!kpiShown_ || kpiReport_.lock() != s.backtestReport || kpiHadReport_ != (s.backtestReport != nullptr) ||
      kpiCurrency_ != currency) {
    kpiGrid_->setReport(s.backtestReport.get(), currency);
    kpiShown_ = true;
    kpiReport_ = s.backtestReport;
    kpiHadReport_ = s.backtestReport != nullptr;
    kpiCurrency_ = currency;
  }
  resultPages_->render(s, l);
  // Cleared before the market is set below, since that call can notify the listener and enter
  // render() again.
  rendering_ = false;
  if (pendingRouteEpic_ && !s.isFetchingConfig) {
    // The pending market is taken out before it is passed on. Were it still set when the
    // controller's change calls render() again, that call would set it once more, and so on
    // without end.
    const std::string epic = *std::exchange(pendingRouteEpic_, std::nullopt);
    controller_->setEpic(epic);
  }
}

}  // namespace zedevid

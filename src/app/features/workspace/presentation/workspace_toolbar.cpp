#include "app/features/workspace/presentation/workspace_toolbar.h"

#include <QComboBox>
#include <QEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/core/l10n/resolution_text.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "app/features/workspace/domain/workspace_toolbar.h"

namespace zedevid {

namespace {

namespace wsc = workspace_texts;

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFixedWidth(1);
  line->setFixedHeight(24);
  return line;
}

}  // namespace

BrokerWorkspaceToolbar::BrokerWorkspaceToolbar(WorkspaceToolbarActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("workspaceToolbar"));
  setFixedHeight(48);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("workspaceToolbarScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  outer->addWidget(scroll);
  scroll_ = scroll;
  auto* strip = new QWidget(scroll);
  strip_ = strip;
  strip->installEventFilter(this);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(8);
  scroll->setWidget(strip);

  back_ = new QPushButton(QStringLiteral("←"), strip);
  back_->setObjectName(QStringLiteral("toolbarBack"));
  back_->setFlat(true);
  row->addWidget(back_);
  row->addWidget(separator(strip));
  market_ = new QPushButton(strip);
  // The workspace's market search once a chart shows (the chart area's own gives way then).
  market_->setObjectName(QStringLiteral("marketSearchButton"));
  row->addWidget(market_);
  row->addWidget(separator(strip));
  resolution_ = new QComboBox(strip);
  resolution_->setObjectName(QStringLiteral("toolbarResolution"));
  for (Resolution r : workspaceToolbarResolutions()) {
    resolution_->addItem(qs(resolutionText(r, context_.language)), static_cast<int>(r));
  }
  row->addWidget(resolution_);
  row->addWidget(separator(strip));
  dateRange_ = new QPushButton(strip);
  dateRange_->setObjectName(QStringLiteral("toolbarDateRange"));
  row->addWidget(dateRange_);
  clearDates_ = new QPushButton(QStringLiteral("✕"), strip);
  clearDates_->setObjectName(QStringLiteral("toolbarClearDateRange"));
  clearDates_->setFlat(true);
  row->addWidget(clearDates_);
  row->addStretch(1);
  riskBanner_ = new QWidget(strip);
  riskBanner_->setObjectName(QStringLiteral("riskBanner"));
  auto* riskRow = new QHBoxLayout(riskBanner_);
  riskRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(riskBanner_);

  // A push button with its menu, so it takes the theme's button look beside DOM, SELL and BUY.
  strategyButton_ = new QPushButton(strip);
  strategyButton_->setObjectName(QStringLiteral("strategyMenuButton"));
  strategyButton_->setMaximumWidth(260);
  menu_ = new QMenu(strategyButton_);
  menu_->setObjectName(QStringLiteral("strategyMenu"));
  strategyButton_->setMenu(menu_);
  row->addWidget(strategyButton_);
  strategyControls_ = new QWidget(strip);
  strategyControls_->setObjectName(QStringLiteral("strategyControls"));
  auto* controlsRow = new QHBoxLayout(strategyControls_);
  controlsRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(strategyControls_);
  row->addSpacing(8);
  runnerChip_ = new QWidget(strip);
  runnerChip_->setObjectName(QStringLiteral("runnerChip"));
  auto* chipRow = new QHBoxLayout(runnerChip_);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(4);
  row->addWidget(runnerChip_);
  trailing_ = new QHBoxLayout();
  trailing_->setSpacing(8);
  row->addLayout(trailing_);

  connect(back_, &QPushButton::clicked, this, [this] {
    if (actions_.back) actions_.back();
  });
  connect(market_, &QPushButton::clicked, this, [this] {
    if (actions_.openMarketSearch) actions_.openMarketSearch();
  });
  connect(resolution_, &QComboBox::activated, this, [this](int index) {
    const QVariant value = resolution_->itemData(index);
    // An empty pick is ignored.
    if (!value.isValid() || !actions_.resolutionChanged) return;
    actions_.resolutionChanged(static_cast<Resolution>(value.toInt()));
  });
  connect(dateRange_, &QPushButton::clicked, this, [this] { pickDateRange(); });
  connect(clearDates_, &QPushButton::clicked, this, [this] {
    if (actions_.dateRangeChanged) actions_.dateRangeChanged(std::nullopt, std::nullopt);
  });
}

void BrokerWorkspaceToolbar::render(const BrokerWorkspaceState& state, const std::optional<std::string>& strategyName,
                                    const std::optional<std::string>& strategyId) {
  state_ = state;
  back_->setVisible(static_cast<bool>(actions_.back));
  strategyName_ = strategyName;
  strategyId_ = strategyId;
  setVisible(state.activeMarket.has_value());
  market_->setText(QStringLiteral("⌕  ") + (state.activeMarket ? qs(state.activeMarket->epic()) : QString()));
  const int index = resolution_->findData(static_cast<int>(state.activeResolution));
  if (index != resolution_->currentIndex()) resolution_->setCurrentIndex(index);
  dateRange_->setText(QStringLiteral("📅  ") + qs(workspaceDateRangeLabel(state.startDate, state.endDate, false)));
  clearDates_->setVisible(state.startDate.has_value() || state.endDate.has_value());
  strategyLabel_ = qs(workspaceStrategyLabel(strategyName, strategyId));
  strategyButton_->setToolTip(strategyLabel_);
  fitStrategyLabel();
  fillMenu();
}

void BrokerWorkspaceToolbar::fitStrategyLabel() {
  const QFontMetrics metrics = strategyButton_->fontMetrics();
  const QString shown = strategyButton_->text();
  const QString full = metrics.elidedText(strategyLabel_, Qt::ElideRight, 200);
  QLayout* row = strip_->layout();
  row->invalidate();
  // What the row needs with the label at its full length, from the button as it is now.
  const int button = std::min(strategyButton_->minimumSizeHint().width(), strategyButton_->maximumWidth());
  const int others = row->minimumSize().width() - button;
  const int chrome = strategyButton_->sizeHint().width() - metrics.horizontalAdvance(shown);
  const int over = others + chrome + metrics.horizontalAdvance(full) - scroll_->viewport()->width();
  QString text = full;
  if (over > 0) {
    // Never below a few letters: past that the row scrolls.
    const int room = std::max(metrics.horizontalAdvance(full) - over, metrics.horizontalAdvance(QStringLiteral("Strat…")));
    text = metrics.elidedText(strategyLabel_, Qt::ElideRight, room);
  }
  // Set only when it changes: a new text asks for another layout, which comes back here.
  if (text != shown) strategyButton_->setText(text);
}

bool BrokerWorkspaceToolbar::eventFilter(QObject* watched, QEvent* event) {
  // A control came, went or changed its text: the label may have room again, or need less.
  if (watched == strip_ && event->type() == QEvent::LayoutRequest) fitStrategyLabel();
  return QWidget::eventFilter(watched, event);
}

void BrokerWorkspaceToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitStrategyLabel();
}

void BrokerWorkspaceToolbar::fillMenu() {
  const Language l = context_.language;
  menu_->clear();
  if (!state_) return;
  auto entry = [this, l](const char* name, const Tr& label, bool active, const std::function<void()>& run) {
    QAction* action = menu_->addAction(qs(label.str(l)));
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setChecked(active);
    // Run once the menu has closed: the change rebuilds this menu.
    QPointer<BrokerWorkspaceToolbar> self(this);
    connect(action, &QAction::triggered, this, [self, run] {
      QTimer::singleShot(0, [self, run] {
        if (self && run) run();
      });
    });
  };
  if (actions_.openStrategySearch) {
    entry("menuSearchStrategy", wsc::kMenuSearchStrategy, false, actions_.openStrategySearch);
    menu_->actions().back()->setCheckable(false);
  }
    entry("menuAiAssistant", wsc::kMenuAiAssistant, state_->isAiAssistantVisible, actions_.toggleAiAssistant);
  entry("menuStrategyBuilder", wsc::kMenuStrategyBuilder, state_->isStrategyBuilderVisible, actions_.toggleStrategyBuilder);
  entry("menuStrategyView", wsc::kMenuStrategyView, state_->isStrategyViewVisible, actions_.toggleStrategyView);
  entry("menuStrategyReport", wsc::kMenuStrategyReport, state_->isStrategyReportVisible, actions_.toggleStrategyReport);
  if (workspaceCanDetachStrategy(strategyId_) && actions_.detachStrategy) {
    entry("menuDetachStrategy", wsc::kMenuDetachStrategy, false, actions_.detachStrategy);
  }
}

void BrokerWorkspaceToolbar::pickDateRange() {
  const Language l = context_.language;
  auto* overlay = new ModalOverlay(window(), ModalOverlay::Placement::centredDialog, 420);
  overlay->setObjectName(QStringLiteral("dateRangeLayer"));
  if (context_.style != nullptr) {
    overlay->panel()->setStyleSheet(QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 16px; }")
                                        .arg(toQColor(context_.style->surface).name()));
  }
  auto* form = new QFormLayout();
  const QDate first(2000, 1, 1);
  const QDate today = QDate::currentDate();
  auto dateEdit = [&](const char* name, const std::optional<DateTime>& value, const QDate& fallback) {
    auto* edit = new QDateEdit(overlay->panel());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDateRange(first, today);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDate(value ? QDate(value->year(), value->month(), value->day()) : fallback);
    return edit;
  };
  // Both ends set: the picker opens on that range; otherwise on the last month.
  const bool ranged = state_ && state_->startDate && state_->endDate;
  auto* from = dateEdit("dateRangeFrom", ranged ? state_->startDate : std::nullopt, today.addMonths(-1));
  auto* to = dateEdit("dateRangeTo", ranged ? state_->endDate : std::nullopt, today);
  form->addRow(qs(wsc::kDateFrom.str(l)), from);
  form->addRow(qs(wsc::kDateTo.str(l)), to);
  overlay->content()->addLayout(form);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(wsc::kToolbarCancel.str(l)), overlay->panel());
  cancel->setObjectName(QStringLiteral("dateRangeCancel"));
  auto* apply = new QPushButton(qs(wsc::kDateApply.str(l)), overlay->panel());
  apply->setObjectName(QStringLiteral("dateRangeApply"));
  buttons->addWidget(cancel);
  buttons->addWidget(apply);
  overlay->content()->addLayout(buttons);
  QPointer<ModalOverlay> layer(overlay);
  connect(cancel, &QPushButton::clicked, overlay, [layer] {
    if (layer) layer->dismiss();
  });
  QPointer<BrokerWorkspaceToolbar> self(this);
  connect(apply, &QPushButton::clicked, overlay, [self, layer, from, to] {
    QDate start = from->date();
    QDate end = to->date();
    if (end < start) std::swap(start, end);
    const DateTime startAt = DateTime::local(start.year(), start.month(), start.day());
    const DateTime endAt = workspacePickedRangeEnd(DateTime::local(end.year(), end.month(), end.day()));
    if (layer) layer->dismiss();
    if (self && self->actions_.dateRangeChanged) self->actions_.dateRangeChanged(startAt, endAt);
  });
  overlay->open();
}

void BrokerWorkspaceToolbar::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  back_->setToolTip(qs(wsc::kToolbarCancel.str(l)));
  clearDates_->setToolTip(qs(wsc::kClearDateRange.str(l)));
  // The periods read as words of the trader's language; their data (the resolution) stays.
  for (int i = 0; i < resolution_->count(); ++i) {
    resolution_->setItemText(i, qs(resolutionText(static_cast<Resolution>(resolution_->itemData(i).toInt()), l)));
  }
  if (context.style != nullptr) {
    const AppThemeStyle& s = *context.style;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(s.surface));
    setPalette(p);
    setStyleSheet(QStringLiteral("QWidget#workspaceToolbar { border-bottom: 1px solid %1; }").arg(toQColor(s.outlineVariant).name()));
  }
  if (state_) render(*state_, strategyName_, strategyId_);
}

}  // namespace zedevid

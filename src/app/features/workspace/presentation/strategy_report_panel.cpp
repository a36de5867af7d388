#include "app/features/workspace/presentation/strategy_report_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_texts.h"

namespace zedevid {

namespace {

namespace wsc = workspace_texts;

QPushButton* headerButton(const char* name, const QString& glyph, QWidget* parent) {
  auto* b = new QPushButton(glyph, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setFixedSize(32, 32);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

StrategyReportWidget::StrategyReportWidget(BottomPanelCommands commands, std::function<void()> onClose,
                                           const ReportFiguresFactory& figures, QWidget* parent)
    : QWidget(parent), commands_(std::move(commands)), onClose_(std::move(onClose)) {
  setObjectName(QStringLiteral("strategyReportPanel"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The header is exactly as tall as a minimised panel.
  auto* header = new QWidget(this);
  header_ = header;
  header->setObjectName(QStringLiteral("strategyReportHeader"));
  header->setFixedHeight(static_cast<int>(kBottomPanelHeaderHeight) - static_cast<int>(kPanelGrabStrip));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 8, 0);
  row->setSpacing(4);
  title_ = roleLabel(TextStyle::titleSmall, "strategyReportTitle", header);
  row->addWidget(title_);
  row->addStretch(1);
  minimize_ = headerButton("strategyReportMinimize", QStringLiteral("—"), header);
  maximize_ = headerButton("strategyReportMaximize", QStringLiteral("□"), header);
  restore_ = headerButton("strategyReportRestore", QStringLiteral("❐"), header);
  close_ = headerButton("strategyReportClose", QStringLiteral("✕"), header);
  for (auto* b : {minimize_, maximize_, restore_, close_}) row->addWidget(b);
  column->addWidget(header);
  empty_ = roleLabel(TextStyle::bodyMedium, "strategyReportEmpty", this);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  column->addWidget(empty_, 1);
  if (figures) figures_ = figures(this);
  if (figures_.widget != nullptr) column->addWidget(figures_.widget, 1);

  connect(minimize_, &QPushButton::clicked, this, [this] {
    if (commands_.onMinimize) commands_.onMinimize();
  });
  connect(maximize_, &QPushButton::clicked, this, [this] {
    if (commands_.onMaximize) commands_.onMaximize();
  });
  connect(restore_, &QPushButton::clicked, this, [this] {
    if (commands_.onRestore) commands_.onRestore();
  });
  connect(close_, &QPushButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  render();
}

void StrategyReportWidget::setHeaderShown(bool shown) { header_->setVisible(shown); }

void StrategyReportWidget::setPanelState(const BottomPanelState& state) {
  panel_ = state;
  render();
}

void StrategyReportWidget::showReport(const std::optional<BacktestReport>& report) {
  // Reports share their trade list, so the same run keeps the same list.
  const bool same = report.has_value() == report_.has_value() &&
                    (!report || (&report->trades() == &report_->trades() && report->initialCapital() == report_->initialCapital()));
  if (same) return;
  report_ = report;
  render();
}

void StrategyReportWidget::applyContext(const ScreenContext& context) {
  context_ = context;
  const Language l = context.language;
  title_->setText(qs(wsc::kReportTitle.str(l)));
  minimize_->setToolTip(qs(wsc::kMinimize.str(l)));
  maximize_->setToolTip(qs(wsc::kMaximize.str(l)));
  restore_->setToolTip(qs(wsc::kRestoreReport.str(l)));
  close_->setToolTip(qs(wsc::kPanelClose.str(l)));
  empty_->setText(qs(wsc::kNoReport.str(l)));
  if (context.style != nullptr) {
    const AppThemeStyle& s = *context.style;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(s.surface));
    setPalette(p);
    const QString buttons = QStringLiteral(
                                "QPushButton { color: %1; background: transparent; border: none; border-radius: 6px; padding: 0; font-size: 15px; }"
                                " QPushButton:hover { background: %2; }")
                                .arg(toQColor(s.onSurfaceVariant).name(), toQColor(s.surfaceContainerHigh).name());
    for (auto* b : {minimize_, maximize_, restore_, close_}) b->setStyleSheet(buttons);
  }
  render();
}

void StrategyReportWidget::render() {
  minimize_->setVisible(!panel_.isMinimized);
  maximize_->setVisible(!panel_.isMaximized);
  restore_->setVisible(panel_.isMinimized || panel_.isMaximized);
  const bool open = !panel_.isMinimized;
  empty_->setVisible(open && !report_);
  if (figures_.widget != nullptr) {
    figures_.widget->setVisible(open && report_.has_value());
    if (figures_.show && open) figures_.show(report_ ? &*report_ : nullptr, context_.language);
  }
}

}  // namespace zedevid

/*
 * Builds a whole tab page in the constructor, which branches once on whether a run was given.
 * Without one, a centred notice is the only content. With one, a bordered card gets a legend
 * strip, then the area below it comes from a chart controller whose chart is handed to the canvas
 * factory. A standard exception from either step is logged and its message takes the chart's
 * place, so the page is still complete.
 */
#include "app/features/backtester/presentation/backtester_chart_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/features/backtester/presentation/backtester_card_texts.h"
#include "domain/engine/simulation/backtest_run.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

namespace ct = backtester_card_texts;

QLabel* chartViewLabel(const QString& text, const QString& style, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setStyleSheet(style);
  return label;
}

// The dot is an 8 px square with a 4 px corner radius, half its side, which makes it a circle.
QWidget* legendItem(const QString& text, const char* colour, QWidget* parent) {
  auto* item = new QWidget(parent);
  item->setObjectName(QStringLiteral("chartLegendItem"));
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* dot = new QFrame(item);
  dot->setFixedSize(8, 8);
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(QString::fromLatin1(colour)));
  row->addWidget(dot);
  row->addWidget(chartViewLabel(text, QStringLiteral("color: #94A3B8; font-size: 11px;"), item, "chartLegendLabel"));
  return item;
}

}  // namespace

BacktesterChartView::BacktesterChartView(std::shared_ptr<const BacktestRun> run, const BacktestChartCanvasFactory& canvas,
                                         Language l, QWidget* parent)
    : QWidget(parent), generation_(run ? run->generation() : 0) {
  setObjectName(QStringLiteral("backtestChartView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (!run) {
    auto* none = chartViewLabel(qs(ct::kNoSimulation.in(l)), QStringLiteral("color: #94A3B8;"), this, "chartNoSimulation");
    none->setAlignment(Qt::AlignCenter);
    none->setFixedHeight(400);
    column->addWidget(none);
    return;
  }
  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("backtestChartCard"));
  // The selector names this one frame because a bare QFrame rule would also put the border on the
  // legend dots and labels inside it; QLabel derives from QFrame.
  frame->setStyleSheet(QStringLiteral("QFrame#backtestChartCard { border: 1px solid #334155; border-radius: 8px; }"));
  auto* l0 = new QVBoxLayout(frame);
  l0->setContentsMargins(0, 0, 0, 0);
  l0->setSpacing(0);
  auto* strip = new QWidget(frame);
  strip->setObjectName(QStringLiteral("chartHeaderStrip"));
  auto* head = new QHBoxLayout(strip);
  head->setContentsMargins(12, 8, 12, 8);
  head->addWidget(chartViewLabel(QStringLiteral("\u2637"), QStringLiteral("color: #3B82F6; font-size: 18px;"), strip, "chartGlyph"));
  head->addWidget(chartViewLabel(qs(ct::kChartHeader.in(l)), QStringLiteral("color: #E2E8F0; font-weight: 700; font-size: 12px;"),
                                 strip, "chartHeader"));
  head->addStretch(1);
  head->addWidget(legendItem(qs(ct::kLegendLong.in(l)), "#0EA5E9", strip));
  head->addWidget(legendItem(qs(ct::kLegendShort.in(l)), "#F97316", strip));
  head->addWidget(legendItem(qs(ct::kLegendExit.in(l)), "#E2E8F0", strip));
  head->addWidget(legendItem(qs(ct::kLegendTp.in(l)), "#10B981", strip));
  head->addWidget(legendItem(qs(ct::kLegendSl.in(l)), "#EF4444", strip));
  l0->addWidget(strip);
  QWidget* area = nullptr;
  try {
    // Moving `run` is fine here: its generation was read in the initialiser list and nothing below
    // uses it again.
    entry_ = std::make_shared<BacktestChartController>(std::move(run), DateTime::now(), l);
    // An empty factory leaves `area` null, so the card ends at its legend strip while `entry_`
    // stays set.
    if (canvas) area = canvas(entry_->chart(), frame);
  } catch (const std::exception& e) {
    AppLog::e(std::string("The backtest chart could not be built: ") + e.what(), "BacktesterController");
    // The factory may throw after `entry_` was assigned, so it is cleared here to keep it null
    // after any failure handled here.
    entry_.reset();
    area = chartViewLabel(QString::fromUtf8(e.what()), QStringLiteral("color: #EF4444;"), frame, "chartError");
    static_cast<QLabel*>(area)->setAlignment(Qt::AlignCenter);
  }
  if (area != nullptr) {
    // The chart and the error text get the same height, so the card doesn't change size with the
    // outcome.
    area->setFixedHeight(520);
    l0->addWidget(area);
  }
  column->addWidget(frame);
}

}  // namespace zedevid

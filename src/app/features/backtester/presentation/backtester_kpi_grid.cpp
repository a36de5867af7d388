/*
 * Six tiles are created once and then only moved or given new text. Two independent paths update
 * them: a resize goes through relayout(), which places the frames in rows, while a new report or
 * language goes through render(), which rewrites the texts from the stored state. The constructor
 * runs both, so the grid is laid out and filled before its first report.
 */
#include "app/features/backtester/presentation/backtester_kpi_grid.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/backtester/presentation/backtester_texts.h"
#include "domain/core/number_text.h"

namespace zedevid {

namespace bkt = backtester_texts;

namespace {

// Tile order is shared by position: these names, the titles, values and subtitles in render() and
// the description texts must all list the figures in the same sequence. The names also serve as
// style sheet selectors.
constexpr const char* kKpiTileNames[] = {"kpiNetProfit", "kpiWinRate", "kpiProfitFactor",
                                      "kpiSharpe",    "kpiMaxDrawdown", "kpiTotalTrades"};
constexpr int kKpiSpacing = 12;

// Adds only the plus; a minus comes from the number itself. With two decimals, 12.5 and `plus`
// true give "+12.50", and -12.5 with false gives "-12.50".
std::string kpiSignedFixed(double v, int decimals, bool plus) {
  return (plus ? "+" : "") + toStringAsFixed(v, decimals);
}

}  // namespace

BacktesterKpiGrid::BacktesterKpiGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("kpiGrid"));
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(kKpiSpacing);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    Tile& t = tiles_[i];
    t.frame = new QFrame(this);
    t.frame->setObjectName(QString::fromLatin1(kKpiTileNames[i]));
    t.frame->setFrameShape(QFrame::StyledPanel);
    // Only the net profit tile is highlighted, whatever the result's sign.
    t.frame->setStyleSheet(i == 0 ? QStringLiteral("#kpiNetProfit { border: 2px solid #22C55E; border-radius: 8px; }")
                                  : QStringLiteral("#%1 { border: 1px solid #334155; border-radius: 8px; }")
                                        .arg(QString::fromLatin1(kKpiTileNames[i])));
    auto* column = new QVBoxLayout(t.frame);
    t.title = measuredRoleLabel(TextStyle::labelMuted, "kpiTitle", t.frame);
    t.value = measuredRoleLabel(TextStyle::headlineSmall, "kpiValue", t.frame);
    t.subtitle = measuredRoleLabel(TextStyle::bodySmall, "kpiSubtitle", t.frame);
    column->addWidget(t.title);
    column->addStretch(1);
    column->addWidget(t.value);
    column->addStretch(1);
    column->addWidget(t.subtitle);
  }
  relayout(width());
  render();
}

// Keeps the state built from the report rather than the pointer, so a later language change can
// draw the figures again without the report.
void BacktesterKpiGrid::setReport(const BacktestReport* report, std::string currency) {
  state_ = BacktesterKpiGridState::fromReport(report);
  currency_ = std::move(currency);
  render();
}

void BacktesterKpiGrid::setLanguage(Language language) {
  language_ = language;
  render();
}

void BacktesterKpiGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout(event->size().width());
}

void BacktesterKpiGrid::relayout(int width) {
  const int columns = kpiGridColumns(width);
  // `columns_` starts at 0, which no real layout uses, so the constructor's call always gets past
  // this check.
  if (columns == columns_) return;
  columns_ = columns;
  // All frames leave the grid before any is placed again, so old and new cells never mix.
  // removeWidget() neither deletes nor hides a frame; it stays a child of this widget.
  for (std::size_t i = 0; i < tiles_.size(); ++i) grid_->removeWidget(tiles_[i].frame);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int index = static_cast<int>(i);
    // Fills row by row: with three columns, index 4 lands in row 1, column 1.
    grid_->addWidget(tiles_[i].frame, index / columns, index % columns);
  }
  // Tiles keep their width-to-height ratio: 1.35 with six columns, 1.5 otherwise.
  const double ratio = columns == 6 ? 1.35 : 1.5;
  // The gaps lie between columns, so there is one fewer than columns. Six columns at width 1200
  // give (1200 - 60) / 6 = 190, and a height of 140 after the ratio. The floor of 60 keeps the
  // height positive when the width is tiny or still unset.
  const int tileWidth = std::max(60, (width - kKpiSpacing * (columns - 1)) / columns);
  for (Tile& t : tiles_) t.frame->setFixedHeight(static_cast<int>(tileWidth / ratio));
}

void BacktesterKpiGrid::render() {
  const Language l = language_;
  const BacktesterKpiGridState& s = state_;
  const Tr titles[] = {bkt::kNetProfit, bkt::kWinRate, bkt::kProfitFactor,
                       bkt::kSharpe,    bkt::kMaxDrawdown, bkt::kTotalTrades};
  // The drawdown's minus is put in front here, so the state is expected to hold it as a positive
  // percentage.
  const std::string values[] = {
      kpiSignedFixed(s.netPnl, 2, s.isProfitable) + " " + currency_,
      toStringAsFixed(s.winRatePercent, 1) + "%",
      s.profitFactorText,
      s.sharpeText,
      "-" + toStringAsFixed(s.maxDrawdownPercent, 1) + "%",
      std::to_string(s.totalTrades),
  };
  const std::string subtitles[] = {
      (s.isProfitable ? "\u25B2 " : "\u25BC ") + kpiSignedFixed(s.netPnlPercent, 1, s.isProfitable) + "%",
      std::to_string(s.winningTrades) + bkt::kWins.str(l) + std::to_string(s.losingTrades) + bkt::kLosses.str(l),
      bkt::kGrossRatio.str(l),
      "Sortino: " + s.sortinoText,
      "Calmar: " + s.calmarText,
      bkt::kAudited.str(l),
  };
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    Tile& t = tiles_[i];
    t.title->setText(qs(titles[i].in(l)));
    t.title->setToolTip(qs(bkt::kDescriptions[i].in(l)));
    t.frame->setToolTip(qs(bkt::kDescriptions[i].in(l)));
    t.value->setText(qs(values[i]));
    t.subtitle->setText(qs(subtitles[i]));
  }
  // Unlike the tile's fixed green border, this line's colour follows the result, together with the
  // arrow chosen above, so it is set again on each render.
  tiles_[0].subtitle->setStyleSheet(s.isProfitable ? QStringLiteral("color: #22C55E; font-weight: bold;")
                                                   : QStringLiteral("color: #EF4444; font-weight: bold;"));
}

}  // namespace zedevid

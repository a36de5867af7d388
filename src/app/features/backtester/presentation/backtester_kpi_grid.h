#pragma once

// The key figures card: six tiles with the headline figures of one report (net profit, win rate,
// profit factor, Sharpe with Sortino, maximum drawdown with Calmar, trades). Read-only; the columns
// follow the width the card is given (2, 3 or 6).

#include <QWidget>
#include <array>

#include "app/core/l10n/language.h"
#include "app/features/backtester/domain/backtester_state.h"

class QFrame;
class QGridLayout;
class QLabel;

namespace zedevid {

class BacktesterKpiGrid : public QWidget {
 public:
  explicit BacktesterKpiGrid(QWidget* parent = nullptr);
  // Null shows the figures of a report without trades.
  void setReport(const BacktestReport* report, std::string currency = "USD");
  void setLanguage(Language language);
  int columns() const { return columns_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Tile {
    QFrame* frame = nullptr;
    QLabel* title = nullptr;
    QLabel* value = nullptr;
    QLabel* subtitle = nullptr;
  };
  void render();
  void relayout(int width);

  std::array<Tile, 6> tiles_;
  QGridLayout* grid_;
  BacktesterKpiGridState state_ = BacktesterKpiGridState::fromReport(nullptr);
  std::string currency_ = "USD";
  Language language_ = Language::en;
  int columns_ = 0;
};

}  // namespace zedevid

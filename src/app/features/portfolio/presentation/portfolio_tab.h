#pragma once

// The portfolio desk ("/portfolio"): one currency group at a time (a pill each), its accounts'
// runner-written figures, key figures, equity curve, the allocation (empty without a positions
// source), the blotter of its deals with their brokers, the live exposure alerts and the audit
// ledger export. The rebalance planner and the stress test stay hidden while no position exists.

#include <QAbstractTableModel>
#include <QDialog>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/core/widgets/screen.h"
#include "app/features/portfolio/application/portfolio_desk_controller.h"
#include "app/features/portfolio/domain/audit_ledger.h"
#include "domain/core/subscription.h"

class QBoxLayout;
class QGridLayout;
class QChartView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace zedevid {

// Cards in rows that wrap: as many columns as cells of the least width fit, up to a most.
class DeskWrapGrid final : public QWidget {
 public:
  DeskWrapGrid(int minCellWidth, int maxColumns, QWidget* parent = nullptr);
  static int columnsFor(int width, int minCellWidth, int maxColumns);
  // Takes the cells; the previous ones leave the screen at once.
  void setCells(std::vector<QWidget*> cells);
  const std::vector<QWidget*>& cells() const { return cells_; }
  // Lays the cells out for a width (the widget's own on every resize).
  void layoutFor(int width);
  int columns() const { return columns_; }
  QGridLayout* grid() const { return grid_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  QGridLayout* grid_;
  std::vector<QWidget*> cells_;
  int minCellWidth_;
  int maxColumns_;
  int columns_ = 1;
};

// The allocation donut: a slice per asset class, or one neutral ring while no position is known.
void showAllocation(QChartView* view, const WeightList& weights, Language language);

// The blotter's rows, formatted only as the view asks for them.
class DeskTradesModel final : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  void reset(std::vector<DeskTrade> rows, std::vector<std::size_t> order);
  const DeskTrade* tradeAt(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void setLanguage(Language language);

 private:
  Language language_ = Language::en;
  std::vector<DeskTrade> rows_;
  std::vector<std::size_t> order_;
};

// The eight lines of a deal's audit record: label and value.
std::vector<std::pair<std::string, std::string>> tradeAuditRows(const DeskTrade& trade, Language language = Language::en);

// The audit record of one blotter row (a double click on it).
QDialog* tradeAuditDialog(const DeskTrade& trade, Language language, QWidget* parent);

class PortfolioAuditExportDialog final : public QDialog {
 public:
  PortfolioAuditExportDialog(AuditLedgerInput input, std::function<DateTime()> now, Language language = Language::en,
                             QWidget* parent = nullptr);
  const AuditBundle& bundle() const { return bundle_; }
  void select(AuditScope scope, AuditFormat format);

 private:
  void generate();

  AuditLedgerInput input_;
  std::function<DateTime()> now_;
  Language language_;
  AuditScope scope_ = AuditScope::fullCompliancePack;
  AuditFormat format_ = AuditFormat::csv;
  AuditBundle bundle_;
  QPlainTextEdit* preview_ = nullptr;
  QLabel* digest_ = nullptr;
  QLabel* fileName_ = nullptr;
};

// The rebalance planner: a target per asset class and the orders that would restore them, staged
// only ("Stage orders (not sent)"): nothing reaches a broker.
class PortfolioRebalanceDialog final : public QDialog {
 public:
  PortfolioRebalanceDialog(WeightList current, double nav, Language language = Language::en, QWidget* parent = nullptr);
  const RebalancePlan& plan() const { return plan_; }
  bool staged() const { return staged_; }
  void setTarget(const std::string& assetClass, double weight);
  void stage();

 private:
  void render();

  WeightList current_;
  WeightList targets_;
  double nav_;
  Language language_;
  RebalancePlan plan_;
  bool staged_ = false;
  QLabel* summary_ = nullptr;
  QLabel* orders_ = nullptr;
  QPushButton* stage_ = nullptr;
};

// The stress test: linear shocks per asset class over the open positions.
class PortfolioStressDialog final : public QDialog {
 public:
  PortfolioStressDialog(std::vector<StressPosition> positions, double nav, Language language = Language::en, QWidget* parent = nullptr);
  const StressResult& result() const { return result_; }
  void setShocks(StressShocks shocks);

 private:
  void render();

  std::vector<StressPosition> positions_;
  double nav_;
  Language language_;
  StressShocks shocks_;
  StressResult result_;
  QLabel* text_ = nullptr;
};

class PortfolioTab final : public Screen {
 public:
  struct Hooks {
    std::function<void()> openBrokers;
    std::function<DateTime()> now;
  };
  PortfolioTab(std::shared_ptr<PortfolioDeskController> controller, Hooks hooks, QWidget* parent = nullptr);
  void applyContext(const ScreenContext& context) override;
  DeskTradesModel* blotterModel() const { return model_; }
  // Opens the audit export of the group on screen (the "Export Audit" button).
  PortfolioAuditExportDialog* openAuditExport();
  // The planners, built only while positions exist (their buttons are hidden otherwise).
  PortfolioRebalanceDialog* openRebalance();
  PortfolioStressDialog* openStress();

 private:
  void render(const PortfolioDeskState& state);
  void renderBlotter();
  void retranslate();
  QString text(const Tr& t) const;
  void pills(QBoxLayout* row, const std::vector<std::pair<std::string, std::string>>& items, const std::string& selected,
             const char* prefix, std::function<void(const std::string&)> pick);

  std::shared_ptr<PortfolioDeskController> controller_;
  Hooks hooks_;
  ScreenContext context_;
  QLabel* sync_ = nullptr;
  QLabel* unsynchronised_ = nullptr;
  QBoxLayout* currencyRow_ = nullptr;
  QBoxLayout* accountRow_ = nullptr;
  QBoxLayout* timeframeRow_ = nullptr;
  DeskWrapGrid* kpis_ = nullptr;
  std::vector<QLabel*> kpiValues_;
  DeskWrapGrid* desks_ = nullptr;
  QPushButton* linkBroker_ = nullptr;
  QChartView* allocationChart_ = nullptr;
  QChartView* chart_ = nullptr;
  QLabel* curveState_ = nullptr;
  QLabel* allocation_ = nullptr;
  QPushButton* rebalance_ = nullptr;
  QPushButton* stress_ = nullptr;
  QPushButton* positionsTab_ = nullptr;
  QPushButton* tradesTab_ = nullptr;
  QStackedWidget* tables_ = nullptr;
  QLabel* metrics_ = nullptr;
  QLineEdit* search_ = nullptr;
  DeskTradesModel* model_ = nullptr;
  QTableView* blotter_ = nullptr;
  QWidget* alerts_ = nullptr;
  QVBoxLayout* alertRows_ = nullptr;
  // The fixed texts, set again when the language changes.
  std::vector<std::pair<QWidget*, Tr>> translated_;
  Tr searchHint_{};
  Subscription changes_;
  Subscription filterChanges_;
};

}  // namespace zedevid
